// Reading the readable data sources: lines, words, key=value pairs, and
// errors that name the file and line so an authoring slip is easy to find.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace datagen {

struct SourceLine {
    std::string text;  // without the comment and surrounding blanks
    int number = 0;    // 1-based line number in the file
};

class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a text file. A '#' at the start of a word begins a comment that runs
// to the end of the line; blank lines are dropped.
std::vector<SourceLine> ReadSourceLines(const std::string& path);

// A file that cannot be read whole, or anything but a regular file (a folder,
// a FIFO, a device), is an error naming the file and the reason.
std::string ReadWholeFile(const std::string& path);
// Replaces path with bytes whole, or leaves it as it was and throws.
void WriteWholeFile(const std::string& path, const std::string& bytes);
void MakeDirectories(const std::string& path);

std::vector<std::string> SplitWords(const std::string& text);

// "name=value" words after the first few; unknown keys are an error so a
// misspelt setting does not pass silently. Numbers are checked against their
// range, which the fallback is not.
class KeyValues {
public:
    KeyValues(const std::vector<std::string>& words, size_t first, const std::string& where);
    double Number(const std::string& key, double fallback, double min, double max) const;
    int Integer(const std::string& key, int fallback, int min, int max) const;
    std::string Text(const std::string& key, const std::string& fallback) const;
    void CheckAllowed(const std::vector<std::string>& allowed) const;

private:
    std::map<std::string, std::string> values_;
    std::string where_;
};

// Text for an error line, with its control bytes shown as \xNN: the line
// stays one line and does nothing to a terminal.
std::string Printable(const std::string& text);
// A piece of a source for an error line: Printable, of at most its first 80
// bytes (a character is not cut), then "..." when there is more.
std::string Quoted(const std::string& text);

[[noreturn]] void Fail(const std::string& path, int line, const std::string& message);
// "path: what: REASON", the reason the system gave for error (an errno).
[[noreturn]] void FailSystem(const std::string& path, const std::string& what, int error);

// A number as written in a source; one that is not finite (nan, inf, or too
// big for a double) is an error, since no setting has a use for it.
double ParseNumber(const std::string& text, const std::string& where);

// A number in [min, max]; name says which setting it is in the message.
double ParseNumberIn(const std::string& text, double min, double max, const std::string& where,
                     const std::string& name);

// A whole number in [min, max], safe to convert to int.
int ParseIntegerIn(const std::string& text, int min, int max, const std::string& where, const std::string& name);

}  // namespace datagen

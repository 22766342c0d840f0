#include "tools/datagen/text_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace datagen {

namespace {

std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

std::string Labelled(const std::string& where, const std::string& name)
{
    return name.empty() ? where : where + " (" + name + ")";
}

// What a file that is not a regular file (nor a folder) is.
const char* WhatItIs(mode_t mode)
{
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "neither a file nor a folder";
}

std::string RangeText(double min, double max)
{
    std::ostringstream out;
    out << min << ".." << max;
    return out.str();
}

}  // namespace

std::string Printable(const std::string& text)
{
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // The C1 controls too, as UTF-8 writes them: some terminals obey them.
        const size_t control = byte < 0x20 || byte == 0x7f ? 1 : byte == 0xc2 && next >= 0x80 && next <= 0x9f ? 2 : 0;
        if (control == 0) {
            shown += text[i];
            continue;
        }
        for (size_t k = 0; k < control; ++k) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[i + k]));
            shown += escaped;
        }
        i += control - 1;
    }
    return shown;
}

std::string Quoted(const std::string& text)
{
    constexpr size_t kLongest = 80;
    if (text.size() <= kLongest) return Printable(text);
    // Back to the start of a UTF-8 character the cut would fall inside.
    size_t cut = kLongest;
    for (int back = 0; back < 3 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80; ++back) --cut;
    return Printable(text.substr(0, cut)) + "...";
}

void Fail(const std::string& path, int line, const std::string& message)
{
    std::ostringstream out;
    out << path;
    if (line > 0) out << ":" << line;
    out << ": " << message;
    throw SourceError(out.str());
}

void FailSystem(const std::string& path, const std::string& what, int error)
{
    throw SourceError(path + ": " + what + ": " + std::strerror(error));
}

std::string ReadWholeFile(const std::string& path)
{
    // Read through the descriptor rather than a stream: a stream opens a
    // folder, reads nothing from it and reports no error, and it hides a read
    // that fails partway as an early end of file. Only a regular file is read:
    // a FIFO would hold the build up for a writer, and a device such as
    // /dev/zero never ends. O_NONBLOCK lets the open of a FIFO return, so
    // that it can be named.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) FailSystem(path, "cannot open", errno);
    auto fail = [&](const std::string& reason) {
        close(fd);  // read only: nothing can be lost at the close
        throw SourceError(path + ": cannot read: " + reason);
    };
    struct stat st;
    if (fstat(fd, &st) != 0) fail(std::strerror(errno));
    // A folder as the system names it, as a read of it would.
    if (S_ISDIR(st.st_mode)) fail(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode)) fail(std::string("it is ") + WhatItIs(st.st_mode) + ", not a regular file");
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) fail(std::strerror(errno));
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            fail(std::strerror(errno));
        }
        bytes.append(buffer, size_t(got));
    }
    close(fd);
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // Written beside its final name and renamed over it only when whole: a
    // full disk then leaves no cut file where the game looks, and the file of
    // a former run stays as it was.
    std::string partial = path + ".partial-XXXXXX";
    const int fd = mkstemp(partial.data());
    if (fd < 0) FailSystem(path, "cannot write", errno);
    auto fail = [&](int error, bool open) {
        if (open) close(fd);
        unlink(partial.c_str());
        FailSystem(path, "cannot write", error);
    };
    // mkstemp makes the file for its owner alone; the data files are for
    // anyone the umask allows, as a plain create would make them.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) fail(errno, true);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            fail(errno, true);
        }
        done += size_t(wrote);
    }
    if (close(fd) != 0) fail(errno, false);
    if (std::rename(partial.c_str(), path.c_str()) != 0) fail(errno, false);
}

void MakeDirectories(const std::string& path)
{
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
                FailSystem(partial, "cannot create folder", errno);
            }
        }
        if (i < path.size()) partial += path[i];
    }
}

std::vector<SourceLine> ReadSourceLines(const std::string& path)
{
    std::istringstream in(ReadWholeFile(path));
    std::vector<SourceLine> lines;
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // A comment starts with a '#' at the start of a word, so "g#4" stays a note.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
                raw.erase(i);
                break;
            }
        }
        std::string text = Trim(raw);
        if (!text.empty()) lines.push_back({text, number});
    }
    return lines;
}

std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

double ParseNumber(const std::string& text, const std::string& where)
{
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') throw SourceError(where + ": not a number: " + Quoted(text));
    // strtod reads "nan" and "inf", and gives inf for a number too big for a
    // double; NaN would also slip through every range check after this.
    if (!std::isfinite(value)) throw SourceError(where + ": not a finite number: " + Quoted(text));
    return value;
}

double ParseNumberIn(const std::string& text, double min, double max, const std::string& where, const std::string& name)
{
    const std::string label = Labelled(where, name);
    const double value = ParseNumber(text, label);
    if (value < min || value > max)
        throw SourceError(label + ": " + Quoted(text) + " is outside " + RangeText(min, max));
    return value;
}

int ParseIntegerIn(const std::string& text, int min, int max, const std::string& where, const std::string& name)
{
    const std::string label = Labelled(where, name);
    const double value = ParseNumber(text, label);
    // Checked before the conversion: int() of a double out of its range is undefined.
    if (value < min || value > max || value != std::floor(value)) {
        throw SourceError(label + ": " + Quoted(text) + " is not a whole number in " + RangeText(min, max));
    }
    return int(value);
}

KeyValues::KeyValues(const std::vector<std::string>& words, size_t first, const std::string& where) : where_(where)
{
    for (size_t i = first; i < words.size(); ++i) {
        size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            throw SourceError(where + ": expected key=value, got " + Quoted(words[i]));
        }
        values_[words[i].substr(0, eq)] = words[i].substr(eq + 1);
    }
}

double KeyValues::Number(const std::string& key, double fallback, double min, double max) const
{
    auto it = values_.find(key);
    return it == values_.end() ? fallback : ParseNumberIn(it->second, min, max, where_, key);
}

int KeyValues::Integer(const std::string& key, int fallback, int min, int max) const
{
    auto it = values_.find(key);
    return it == values_.end() ? fallback : ParseIntegerIn(it->second, min, max, where_, key);
}

std::string KeyValues::Text(const std::string& key, const std::string& fallback) const
{
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void KeyValues::CheckAllowed(const std::vector<std::string>& allowed) const
{
    for (const auto& [key, value] : values_) {
        bool known = false;
        for (const auto& name : allowed) known = known || name == key;
        if (!known) throw SourceError(where_ + ": unknown setting " + Quoted(key));
    }
}

}  // namespace datagen

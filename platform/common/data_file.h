// Data files, opened only when they are regular files: a FIFO or a device in
// the game folder would block the game for good on its first read. The kit
// remembers, per file, why its last load failed, and names the file from
// that, not from a second look that could tell something else.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kitcore {

// A file named the game's way ("sound\\x.ogg"), open for reading, or nullptr
// with the reason noted for it. What loads is read from this same open file.
std::FILE* OpenDataFile(const char* file);

// Reads the whole of an open data file, which it closes: "" when it got
// every byte, else why not. A file of more than `largest` bytes is not read
// at all: it is more than any `kind` ("picture") the game can use.
std::string ReadWholeFile(std::FILE* stream, long long largest, const char* kind, std::vector<unsigned char>& bytes);

// Why the last load of a file failed, for the line that names it. The note
// is forgotten when the file loads or has been named, so that only files
// waiting to be named are kept.
void NoteUnusable(const char* file, const std::string& reason);
void NoteReadError(const char* file, int error);  // the system's errno
void ForgetNote(const char* file);

struct FileNote {
    bool noted = false;    // a load of it has failed
    bool missing = false;  // it is not there at all
    std::string reason;    // else why it cannot be read
};
FileNote NoteFor(const char* file);

// True the first time a file is asked about, for lines said once per file.
bool FirstTimeNamed(const char* file);

// Back to start-up: nothing noted, nothing named yet.
void ForgetFileNotes();

}  // namespace kitcore

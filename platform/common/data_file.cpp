/*
 * Opens and reads the game's data files and keeps one note per local path on why a file could not
 * be used. OpenDataFile opens without blocking and rejects anything but a regular file. It then
 * restores blocking reads and wraps the descriptor in a stdio stream; each failure records a note
 * and returns null. ReadWholeFile reads a stream to its end under a size cap, closes it, and
 * returns an empty string on success or else the reason. The notes and the set of names already
 * reported live in one function-local object that ForgetFileNotes replaces.
 */
#include "platform/common/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "platform/common/graphics.h"

namespace kitcore {

namespace {

struct DataFiles {
    std::map<std::string, FileNote> notes;  // by local path
    std::set<std::string> named;
};

DataFiles& D()
{
    static DataFiles d;
    return d;
}

const char* WhatItIs(mode_t mode)
{
    if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
    if (S_ISCHR(mode)) return "it is a character device, not a regular file";
    if (S_ISBLK(mode)) return "it is a block device, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

}  // namespace

std::FILE* OpenDataFile(const char* file)
{
    const std::string local = LocalPath(file);
    // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
    const int fd = open(local.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file gets a note of its own, with the second flag set and no reason, unlike
        // the notes NoteUnusable writes.
        if (errno == ENOENT)
            D().notes[local] = FileNote{true, true, ""};
        else
            NoteReadError(file, errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        NoteReadError(file, errno);
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        // A folder reads as the system says it does.
        if (S_ISDIR(st.st_mode))
            NoteReadError(file, EISDIR);
        else
            NoteUnusable(file, WhatItIs(st.st_mode));
        close(fd);
        return nullptr;
    }
    // A regular file: reads block as usual from here on.
    const int flags = fcntl(fd, F_GETFL);
    // Only O_NONBLOCK is cleared and the other flags are kept; a failure here also closes the
    // descriptor.
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        NoteReadError(file, errno);
        close(fd);
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "r");
    // On success the stream owns fd; only when fdopen fails is the descriptor closed here.
    if (stream == nullptr) {
        NoteReadError(file, errno);
        close(fd);
    }
    return stream;
}

std::string ReadWholeFile(std::FILE* stream, long long largest, const char* kind, std::vector<unsigned char>& bytes)
{
    struct stat st;
    if (fstat(fileno(stream), &st) != 0) {
        const int error = errno;
        std::fclose(stream);
        return std::strerror(error);
    }
    const auto tooLarge = [kind](long long size) {
        return "it is " + std::to_string(size) + " bytes, more than any " + kind + " the game can use";
    };
    // A file already over the cap is refused before any byte is read.
    if (st.st_size > largest) {
        std::fclose(stream);
        return tooLarge(st.st_size);
    }
    // One byte past the cap tells a file that grew since from one that ends.
    const size_t cap = static_cast<size_t>(largest) + 1;
    // The buffer is one byte past the reported size, so the read ends on a short read, not a full
    // buffer. Example: largest 100 and size 40 start at 41 bytes; if the file grows, the buffer
    // becomes 82, then 101, and stops there.
    bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    int error = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() >= cap) break;
            bytes.resize(std::min(bytes.size() * 2, cap));
        }
        got += std::fread(bytes.data() + got, 1, bytes.size() - got, stream);
        if (std::ferror(stream)) {
            error = errno;
            break;
        }
        if (std::feof(stream)) break;
    }
    const bool closed = std::fclose(stream) == 0;
    if (error == 0 && !closed) error = errno;
    if (error != 0) return std::strerror(error);
    // More than largest bytes read means the file grew past the cap while it was being read.
    if (got > static_cast<size_t>(largest)) return tooLarge(static_cast<long long>(got));
    bytes.resize(got);
    return {};
}

void NoteUnusable(const char* file, const std::string& reason)
{
    D().notes[LocalPath(file)] = FileNote{true, false, reason};
}

void NoteReadError(const char* file, int error)
{
    NoteUnusable(file, std::strerror(error));
}

void ForgetNote(const char* file)
{
    D().notes.erase(LocalPath(file));
}

FileNote NoteFor(const char* file)
{
    const auto found = D().notes.find(LocalPath(file));
    return found == D().notes.end() ? FileNote{} : found->second;
}

bool FirstTimeNamed(const char* file)
{
    // True only on the first call for a path; later calls find the path already in the set.
    return D().named.insert(LocalPath(file)).second;
}

void ForgetFileNotes()
{
    D() = DataFiles{};
}

}  // namespace kitcore

// Global-namespace entry point that forwards to the kitcore version.
std::FILE* OpenDataFile(const char* file)
{
    return kitcore::OpenDataFile(file);
}

#include "platform/common/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        NoteReadError(file, errno);
        close(fd);
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "r");
    if (stream == nullptr) {
        NoteReadError(file, errno);
        close(fd);
    }
    return stream;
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
    return D().named.insert(LocalPath(file)).second;
}

void ForgetFileNotes()
{
    D() = DataFiles{};
}

}  // namespace kitcore

std::FILE* OpenDataFile(const char* file)
{
    return kitcore::OpenDataFile(file);
}

// A scratch working folder for one test, under TMPDIR, left and removed again
// at the end; whole-file reads and writes; and the data as generated.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "build_paths.h"

// The whole of a file, or "" when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file of the game's data as generated, which no player edits: the tests
// play with the default settings whatever the game folder holds.
inline std::string ReadGameFile(const std::string& name)
{
    return ReadFile(std::filesystem::path(QUORVANE_DATA_DIR) / name);
}

// Writes `bytes` beside `file` and renames it into place once whole, so that
// a write that fails leaves whatever was there: "" or the system's reason.
inline std::string WriteFileWhole(const std::filesystem::path& file, const std::string& bytes)
{
    // A name of our own with O_EXCL rather than mkstemp, so that the file gets
    // the usual permissions (0666 less the umask), not 0600.
    std::filesystem::path part;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        part = file.parent_path() /
               ("." + file.filename().string() + "." + std::to_string(getpid()) + "-" + std::to_string(attempt));
        fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) return std::strerror(errno);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) break;
        done += static_cast<size_t>(wrote);
    }
    int why = done < bytes.size() ? errno : 0;
    if (close(fd) != 0 && why == 0) why = errno;
    if (why == 0 && std::rename(part.c_str(), file.c_str()) != 0) why = errno;
    if (why == 0) return "";
    unlink(part.c_str());
    return std::strerror(why);
}

class ScratchDir {
public:
    // Throws when the folder cannot be made or entered: the test stops
    // there, rather than going on in the current folder.
    ScratchDir() : previous(std::filesystem::current_path())
    {
        const char* tmpdir = std::getenv("TMPDIR");
        const std::string parent = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
        std::string name = parent + "/quorvane-test-XXXXXX";
        if (mkdtemp(name.data()) == nullptr) {
            throw std::runtime_error("cannot make a scratch folder under " + parent + ": " + std::strerror(errno));
        }
        std::error_code failed;
        std::filesystem::current_path(name, failed);
        if (failed) {
            std::error_code ignored;
            std::filesystem::remove_all(name, ignored);
            throw std::runtime_error("cannot enter the scratch folder " + name + ": " + failed.message());
        }
        path = name;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path; }
    // Writes a file (and the folders above it); its full path. Throws when
    // the file cannot be written whole.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path file = path / name;
        std::filesystem::create_directories(file.parent_path());
        const std::string why = WriteFileWhole(file, bytes);
        if (!why.empty()) throw std::runtime_error("cannot write " + file.string() + ": " + why);
        return file.string();
    }
    void CopyGameFile(const std::string& name) const
    {
        std::filesystem::copy_file(std::filesystem::path(QUORVANE_DATA_DIR) / name, path / name);
    }

private:
    std::filesystem::path previous;
    std::filesystem::path path;
};

// A FIFO in place of a data file, with a writer that holds it open for a
// while: code that opens and reads it anyway gets the bytes, and the end once
// the writer lets go, instead of waiting for ever. A test of such code then
// fails rather than hangs; code that refuses the FIFO never waits at all.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

class FifoWithWriter {
public:
    // Opened as a writer of its own at once (read and write, so that the
    // open does not wait), with the bytes already in it; let go after
    // `holdMs`, or when the test is done with it.
    explicit FifoWithWriter(const std::filesystem::path& path, const std::string& bytes = "", int holdMs = 1500)
    {
        if (mkfifo(path.c_str(), 0644) != 0 || pipe(stop) != 0) return;
        fd = open(path.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0) return;
        if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return;
        letGo = std::thread([this, holdMs] {
            pollfd wake{stop[0], POLLIN, 0};
            poll(&wake, 1, holdMs);
            close(fd);
            fd = -1;
        });
    }
    ~FifoWithWriter()
    {
        if (letGo.joinable()) {
            // Wakes it at once; were that to fail, it lets go after its hold.
            const char done = 1;
            const ssize_t ignored = write(stop[1], &done, 1);
            (void)ignored;
            letGo.join();
        }
        if (fd >= 0) close(fd);
        for (int end : stop)
            if (end >= 0) close(end);
    }
    FifoWithWriter(const FifoWithWriter&) = delete;
    FifoWithWriter& operator=(const FifoWithWriter&) = delete;

    bool Made() const { return letGo.joinable(); }

private:
    int fd = -1;
    int stop[2] = {-1, -1};
    std::thread letGo;
};

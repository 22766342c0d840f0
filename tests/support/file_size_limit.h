// A full disk for the length of a scope: files written meanwhile may grow to
// a few bytes only, and a write past that fails with EFBIG instead of
// killing the process.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <stdexcept>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &previous) != 0) throw std::runtime_error("cannot read the file-size limit");
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        previousHandler = signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            signal(SIGXFSZ, previousHandler);
            throw std::runtime_error("cannot set the file-size limit");
        }
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous{};
    sighandler_t previousHandler = SIG_DFL;
};

// Runs the headless runner as a user would, from the built game folder, in
// the data as generated, and keeps what it said.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "build_paths.h"
#include "support/scratch_dir.h"

struct RunnerRun {
    int status = -1;  // exit status; -1 when it did not exit, 124 when it had to be stopped
    std::string out;
    std::string err;
};

// How the runner is started, beyond its arguments.
struct RunnerSetup {
    std::string stdoutTo;                  // a file for stdout (e.g. /dev/full) instead of one in the scratch folder
    rlim_t fileSizeLimit = RLIM_INFINITY;  // bytes any file it writes may reach; SIGXFSZ is ignored
    std::vector<std::string> env = {};     // "NAME=VALUE" set for it, over the tests' own environment
};

// Bounded in time: an argument list that plays for ever must fail, not stall
// the tests. No shell stands between: any byte of an argument reaches the
// runner as it is. Its output goes through files in the scratch folder.
inline RunnerRun RunRunner(const ScratchDir& scratch, const std::vector<std::string>& args,
                           const RunnerSetup& setup = {})
{
    RunnerRun run;
    const std::string program = std::string(QUORVANE_GAME_DIR) + "/quorvane-headless";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Made before the fork: the child only execs.
    std::vector<std::string> envStrings = setup.env;
    for (char** var = environ; *var != nullptr; ++var) {
        const std::string entry = *var;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : setup.env) replaced |= given.rfind(name, 0) == 0;
        if (!replaced) envStrings.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : envStrings) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::filesystem::path out =
        setup.stdoutTo.empty() ? scratch.Path() / "out.txt" : std::filesystem::path(setup.stdoutTo);
    const std::filesystem::path err = scratch.Path() / "err.txt";
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // The child tells why exec failed through this pipe; a successful exec
    // closes it.
    int execReport[2] = {-1, -1};
    if (outFd < 0 || errFd < 0 || pipe2(execReport, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot set up the runner's output: " << std::strerror(errno);
        for (int fd : {outFd, errFd, execReport[0], execReport[1]})
            if (fd >= 0) close(fd);
        return run;
    }

    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to the exec.
        bool ready =
            chdir(QUORVANE_DATA_DIR) == 0 && dup2(outFd, STDOUT_FILENO) >= 0 && dup2(errFd, STDERR_FILENO) >= 0;
        if (ready && setup.fileSizeLimit != RLIM_INFINITY) {
            // An ignored signal stays ignored across the exec: a write past
            // the limit then fails with EFBIG, as on a full disk.
            rlimit limit{};
            ready = signal(SIGXFSZ, SIG_IGN) != SIG_ERR && getrlimit(RLIMIT_FSIZE, &limit) == 0;
            limit.rlim_cur = setup.fileSizeLimit;
            ready = ready && setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
        if (ready) execve(program.c_str(), argv.data(), envp.data());
        const int why = errno;
        // Should even this fail, the test still sees the 127.
        [[maybe_unused]] const ssize_t told = write(execReport[1], &why, sizeof why);
        _exit(127);
    }
    const int forkError = errno;
    close(outFd);
    close(errFd);
    close(execReport[1]);
    if (pid < 0) {
        close(execReport[0]);
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(forkError);
        return run;
    }
    int why = 0;
    const ssize_t told = read(execReport[0], &why, sizeof why);
    close(execReport[0]);

    // (<chrono> does not build with the tests' Shift-JIS literals.)
    auto seconds = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
    };
    const double deadline = seconds() + 20;
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && seconds() < deadline) {
        const timespec pause{0, 2'000'000};
        nanosleep(&pause, nullptr);
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        run.status = 124;
    } else if (told == sizeof why) {
        ADD_FAILURE() << "cannot run " << program << ": " << std::strerror(why);
    } else if (done == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    if (setup.stdoutTo.empty()) run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

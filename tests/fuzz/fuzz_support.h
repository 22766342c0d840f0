// Runs a configuration reader on bytes written to its file in a scratch folder.
#pragma once

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fuzzsupport {

inline std::string& ScratchFolder()
{
    static std::string folder;
    return folder;
}

// libFuzzer ends a timed run through exit(), so the folder goes with it.
inline void RemoveScratchFolder()
{
    std::error_code ignored;
    if (!ScratchFolder().empty()) std::filesystem::remove_all(ScratchFolder(), ignored);
}

// One line with the system's reason, and exit status 1: no crash for libFuzzer
// to report and write out.
[[noreturn]] inline void Stop(const std::string& what, int why)
{
    std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, what.c_str(), std::strerror(why));
    std::exit(1);
}

// What an interrupt removes, kept where a signal handler may read it: the
// folder's name counts only once it is whole.
inline char FolderToRemove[4096];
inline volatile sig_atomic_t HaveFolderToRemove = 0;
inline const char* volatile InputToRemove = nullptr;

// libFuzzer's own handler for SIGINT and SIGTERM ends the run with _Exit,
// past every atexit, and leaves the folder behind. This one removes the
// input and the folder, then lets the signal end the process, as it would
// any program.
inline void RemoveOnInterrupt(int sig, siginfo_t*, void*)
{
    const char* input = InputToRemove;
    if (input != nullptr) unlink(input);
    if (HaveFolderToRemove) rmdir(FolderToRemove);
    raise(sig);  // taken once the handler returns, with the default action
}

// libFuzzer leaves a handler it finds in place.
inline void HandleInterrupts()
{
    struct sigaction action {};
    action.sa_sigaction = RemoveOnInterrupt;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    for (int sig : {SIGINT, SIGTERM}) {
        if (sigaction(sig, &action, nullptr) != 0) Stop(std::string("cannot handle ") + strsignal(sig), errno);
    }
}

// Under TMPDIR, else /tmp, as the other tests' scratch folders.
inline void EnterScratchFolder()
{
    std::string& folder = ScratchFolder();
    if (!folder.empty()) return;
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string parent = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    std::string path = parent + "/quorvane-fuzz-XXXXXX";
    if (path.size() >= sizeof FolderToRemove) Stop("cannot make a scratch folder in " + parent, ENAMETOOLONG);
    // Before the folder is made, so that no interrupt falls between the two.
    HandleInterrupts();
    if (mkdtemp(path.data()) == nullptr) Stop("cannot make a scratch folder in " + parent, errno);
    path.copy(FolderToRemove, path.size());
    HaveFolderToRemove = 1;
    if (chdir(path.c_str()) != 0) {
        const int why = errno;
        HaveFolderToRemove = 0;
        rmdir(path.c_str());
        Stop("cannot enter the scratch folder " + path, why);
    }
    folder = path;
    std::atexit(RemoveScratchFolder);
}

// `name` lives as long as the program: an interrupt may remove it any time.
inline void WriteFile(const char* name, const uint8_t* data, size_t size)
{
    InputToRemove = name;
    FILE* file = std::fopen(name, "wb");
    if (file == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    // A short input waits in the buffer until the close.
    if (std::fclose(file) != 0) std::abort();
}

}  // namespace fuzzsupport

// libFuzzer calls this once, before the first input and while stderr is still
// open (-close_fd_mask=2 closes it later), so the scratch folder is made
// here: a stop inside an input would be taken for a crash.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::EnterScratchFolder();
    return 0;
}

// The tests' scratch folder: a folder that cannot be made, or a file in it
// that cannot be written, stops the test there; it never goes on in the
// current folder or with a cut file.
#include "support/scratch_dir.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/file_size_limit.h"

namespace {

constexpr int CannotDropPrivileges = 77;

// What making a scratch folder did with TMPDIR set to `tmpdir`: "threw: WHY"
// or "went on in FOLDER". It runs in a child process, which can drop root's
// privileges for a folder root could write in anyway.
std::string MakeScratchUnder(const std::string& tmpdir, bool unprivileged, bool& skipped)
{
    skipped = false;
    int report[2];
    if (pipe(report) != 0) return std::string("no pipe: ") + std::strerror(errno);
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        auto say = [&](const std::string& text, int status) {
            if (write(report[1], text.data(), text.size()) < 0) status = 1;
            _exit(status);
        };
        if (unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
             setresuid(65534, 65534, 65534) != 0)) {
            say(std::strerror(errno), CannotDropPrivileges);
        }
        setenv("TMPDIR", tmpdir.c_str(), 1);
        try {
            ScratchDir scratch;
            say("went on in " + std::filesystem::current_path().string(), 0);
        } catch (const std::exception& e) {
            say(std::string("threw: ") + e.what(), 0);
        }
    }
    close(report[1]);
    std::string said;
    char buffer[512];
    ssize_t got;
    while ((got = read(report[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<size_t>(got));
    close(report[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return "no child";
    if (WIFEXITED(status) && WEXITSTATUS(status) == CannotDropPrivileges) {
        skipped = true;
        return "cannot run as nobody: " + said;
    }
    return said;
}

class ScratchDirTest : public ::testing::Test {
protected:
    ScratchDir scratch;
};

TEST_F(ScratchDirTest, FolderThatCannotBeMadeStopsTheTestWithTheReason)
{
    // Reachable by the unprivileged child, but the folder "locked" is not
    // writable to it.
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0) << std::strerror(errno);
    scratch.Write("a_file", "");
    std::filesystem::create_directory(scratch.Path() / "locked");
    ASSERT_EQ(chmod((scratch.Path() / "locked").c_str(), 0555), 0) << std::strerror(errno);
    const struct {
        const char* name;  // in the scratch folder
        bool unprivileged;
        const char* why;
    } cases[] = {
        {"gone", false, "No such file or directory"},
        {"a_file", false, "Not a directory"},
        {"locked", true, "Permission denied"},
    };
    std::string skips;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tmpdir = (scratch.Path() / c.name).string();
        bool skipped = false;
        const std::string said = MakeScratchUnder(tmpdir, c.unprivileged, skipped);
        if (skipped) {
            skips += std::string(c.name) + " (" + said + ") ";
            continue;
        }
        EXPECT_EQ(said, "threw: cannot make a scratch folder under " + tmpdir + ": " + c.why);
    }
    if (!skips.empty()) GTEST_SKIP() << "not checked: " << skips;
}

TEST_F(ScratchDirTest, WriteThatFailsStopsTheTestAndLeavesNoFile)
{
    std::string why;
    {
        // Five bytes wait in a stream's buffer and fail only when it is
        // flushed at the close.
        FileSizeLimit full(0);
        try {
            scratch.Write("a.txt", "short");
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    EXPECT_EQ(why, "cannot write " + (scratch.Path() / "a.txt").string() + ": File too large");
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));
}

}  // namespace

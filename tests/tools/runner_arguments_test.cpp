// The headless runner's command line: a value it cannot honour is a usage
// error at once (one line naming the option and what it takes, then the
// usage, exit 2), never a run that hangs, wraps to another seed or ends in
// silence.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "build_paths.h"
#include "support/runner.h"
#include "support/scratch_dir.h"
#include "tools/replay.h"

namespace {

std::string Joined(const std::vector<std::string>& args)
{
    std::string joined;
    for (const std::string& arg : args) joined += (joined.empty() ? "" : " ") + arg;
    return joined;
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

class RunnerArgumentsTest : public ::testing::Test {
protected:
    std::string In(const std::string& name) const { return (scratch.Path() / name).string(); }
    ScratchDir scratch;
};

TEST_F(RunnerArgumentsTest, ValueItCannotHonourIsAUsageErrorNamingTheOption)
{
    const std::string shot = In("x.png");
    const std::string timeline = scratch.Write("t.txt", "1 X\n");
    const std::string hugeFrame = "1 X\n99999999999999999999 X\n";
    const std::string huge = scratch.Write("huge.txt", hugeFrame);
    // A comment one byte past the longest line taken.
    const std::string overlong = scratch.Write("overlong.txt", "1 X\n#" + std::string(1 << 20, 'a') + "\n5 Esc\n");
    const std::string folder = In("a_folder");
    std::filesystem::create_directory(folder);
    // A timeline from a pipe, as from `--input <(...)`: the runner inherits
    // its reading end.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_EQ(write(pipeEnds[1], hugeFrame.data(), hugeFrame.size()), static_cast<ssize_t>(hugeFrame.size()));
    close(pipeEnds[1]);
    const std::string fromPipe = "/dev/fd/" + std::to_string(pipeEnds[0]);
    const struct {
        std::vector<std::string> args;
        std::string line;  // the first line, after the program's name
    } cases[] = {
        // --rng plays no frame, so nothing that needs frames can go with it.
        {{"--rng", "2", "--seed", "1", "--shot", "1:" + shot}, "--shot cannot go with --rng, which plays no frame"},
        {{"--rng", "2", "--frames", "5"}, "--frames cannot go with --rng, which plays no frame"},
        {{"--trace", "--rng", "2"}, "--trace cannot go with --rng, which plays no frame"},
        {{"--rng", "2", "--pixels"}, "--pixels cannot go with --rng, which plays no frame"},
        {{"--rng", "2", "--input", timeline}, "--input cannot go with --rng, which plays no frame"},
        {{"--rng", "2", "--random-keys", "3"}, "--random-keys cannot go with --rng, which plays no frame"},
        // Counts.
        {{"--frames", "-5"}, "--frames takes a count from 0, not '-5'"},
        {{"--frames", "99999999999999999999"}, "--frames takes a count from 0, not '99999999999999999999'"},
        {{"--frames", "12x"}, "--frames takes a count from 0, not '12x'"},
        {{"--frames", ""}, "--frames takes a count from 0, not ''"},
        {{"--seed", "1", "--frames"}, "--frames takes a count from 0"},
        {{"--rng", "-3"}, "--rng takes a count from 0, not '-3'"},
        // Seeds.
        {{"--seed", "4294967296"}, "--seed takes a seed from 0 to 4294967295, not '4294967296'"},
        {{"--seed", "-1"}, "--seed takes a seed from 0 to 4294967295, not '-1'"},
        {{"--seed", "1.5"}, "--seed takes a seed from 0 to 4294967295, not '1.5'"},
        {{"--random-keys", "4294967296"}, "--random-keys takes a seed from 0 to 4294967295, not '4294967296'"},
        {{"--random-keys", "-1"}, "--random-keys takes a seed from 0 to 4294967295, not '-1'"},
        // Pictures.
        {{"--shot", "1:"}, "--shot takes FRAME:FILE.png, with a frame from 1 and a file name, not '1:'"},
        {{"--shot", "0:" + shot},
         "--shot takes FRAME:FILE.png, with a frame from 1 and a file name, not '0:" + shot + "'"},
        {{"--shot", "-2:" + shot},
         "--shot takes FRAME:FILE.png, with a frame from 1 and a file name, not '-2:" + shot + "'"},
        {{"--shot", shot}, "--shot takes FRAME:FILE.png, with a frame from 1 and a file name, not '" + shot + "'"},
        {{"--shot", ":" + shot},
         "--shot takes FRAME:FILE.png, with a frame from 1 and a file name, not ':" + shot + "'"},
        {{"--bogus"}, "unknown option --bogus"},
        // Timelines: a file that cannot be read, or a frame no count holds.
        {{"--seed", "1", "--frames", "1", "--input", In("none.txt")},
         "cannot read " + In("none.txt") + ": No such file or directory"},
        {{"--seed", "1", "--frames", "1", "--input", folder}, "cannot read " + folder + ": Is a directory"},
        {{"--seed", "1", "--frames", "1", "--input", huge}, huge + ": frame number on line 2 is too large for a count"},
        {{"--seed", "1", "--frames", "1", "--input", fromPipe},
         fromPipe + ": frame number on line 2 is too large for a count"},
        {{"--seed", "1", "--frames", "1", "--input", overlong}, overlong + ": line 2 is longer than 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const RunnerRun run = RunRunner(scratch, c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(FirstLine(run.err), "quorvane-headless: " + c.line);
        EXPECT_EQ(run.err.find("\nusage: quorvane-headless "), FirstLine(run.err).size()) << run.err;
        EXPECT_EQ(run.out, "");  // no random numbers, no trace
        EXPECT_FALSE(std::filesystem::exists(shot));
    }
    close(pipeEnds[0]);
}

namespace {

// Gives its text, then fails as a disk would.
class FailingAfter : public std::streambuf {
public:
    explicit FailingAfter(std::string text) : text(std::move(text))
    {
        setg(this->text.data(), this->text.data(), this->text.data() + this->text.size());
    }

protected:
    int_type underflow() override { throw std::ios_base::failure("Input/output error"); }

private:
    std::string text;
};

}  // namespace

// A timeline whose read stops short is never taken for a shorter one, and a
// line cut off by the failure is not read as a line.
TEST(TimelineReadTest, ReadThatStopsShortIsAnError)
{
    const struct {
        const char* name;
        std::string text;  // before the failure
        std::string error;
    } cases[] = {
        {"between lines", "1 X\n2\n", "the read failed at line 3"},
        {"inside a line", "1 X\n2 Es", "the read failed at line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FailingAfter source(c.text);
        std::istream in(&source);
        Timeline timeline;
        std::string error;
        EXPECT_FALSE(ParseTimeline(in, timeline, error));
        EXPECT_EQ(error, c.error);
    }
}

// Output that does not reach stdout whole fails the run with the reason, so
// that a script never takes a cut trace for a whole one; a long run stops at
// the first write that fails.
TEST_F(RunnerArgumentsTest, OutputThatCannotBeWrittenFailsTheRun)
{
    const struct {
        std::vector<std::string> args;
        std::string line;  // on stderr, after the program's name
    } cases[] = {
        // Small enough to wait in the buffer until the last flush.
        {{"--seed", "1", "--frames", "50", "--trace"}, "cannot write the trace to stdout: No space left on device"},
        {{"--seed", "1", "--frames", "100000000", "--trace"},
         "cannot write the trace to stdout: No space left on device"},
        {{"--seed", "5", "--rng", "5"}, "cannot write the random numbers to stdout: No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const RunnerRun run = RunRunner(scratch, c.args, RunnerSetup{.stdoutTo = "/dev/full"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "quorvane-headless: " + c.line + "\n");
    }
}

// The edges of each range still run, as they always did.
TEST_F(RunnerArgumentsTest, EdgesOfEachRangeStillRun)
{
    const std::string shot = In("a.png");
    const struct {
        std::vector<std::string> args;
        size_t lines;  // on stdout
    } cases[] = {
        {{"--seed", "4294967295", "--frames", "0", "--trace"}, 1},  // just the end line
        {{"--seed", "0", "--rng", "3"}, 3},
        {{"--seed", "1", "--rng", "0"}, 0},
        {{"--random-keys", "4294967295", "--seed", "1", "--frames", "2"}, 0},
        {{"--seed", "1", "--frames", "+2", "--shot", "1:" + shot}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const RunnerRun run = RunRunner(scratch, c.args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(static_cast<size_t>(std::count(run.out.begin(), run.out.end(), '\n')), c.lines) << run.out;
    }
    EXPECT_TRUE(std::filesystem::exists(shot));
}

// Without a font that has Japanese characters every text is blank or a row
// of boxes: the run says so once, in one line naming the package that has
// the game's font, and plays on.
TEST_F(RunnerArgumentsTest, NoJapaneseFontIsSaidOnceAndThePlayGoesOn)
{
    const std::string said =
        "quorvane-headless: no Japanese font was found, so the texts will be blank or boxes; the game's font is "
        "IPA Mincho, from the Debian package fonts-ipafont-mincho\n";
    // Fontconfig's own settings, each with a cache of its own in the scratch
    // folder.
    auto config = [&](const std::string& name, const std::string& fonts) {
        return scratch.Write(name, "<?xml version=\"1.0\"?>\n<fontconfig>" + fonts + "<cachedir>" +
                                       In(name + ".cache") + "</cachedir></fontconfig>\n");
    };
    const struct {
        const char* name;
        std::string fontconfigFile;  // empty: the machine's own
        std::string err;
    } cases[] = {
        {"the machine's fonts", "", ""},
        {"no font at all", config("none.conf", ""), said},
        {"Latin letters only", config("latin.conf", "<dir>/usr/share/fonts/truetype/dejavu</dir>"), said},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunnerSetup setup;
        if (!c.fontconfigFile.empty()) setup.env = {"FONTCONFIG_FILE=" + c.fontconfigFile};
        // Into the battle, where the texts are Japanese.
        const RunnerRun run =
            RunRunner(scratch,
                      {"--seed", "2", "--frames", "150", "--input",
                       QUORVANE_SOURCE_DIR "/tests/playthroughs/NormalGameReachesTheEnding.txt", "--trace", "--pixels"},
                      setup);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        EXPECT_NE(run.out.find("\nend frame 150 scene 2 "), std::string::npos) << "the run did not play on";
    }
}

}  // namespace

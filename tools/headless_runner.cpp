// Runs the real game on the test backend: a seed, a button timeline, a frame
// budget, an event trace and screenshots. It never paces frames.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "frame/sfmt.h"
#include "tools/replay.h"

namespace {

[[noreturn]] void Usage(const std::string& why)
{
    std::fprintf(stderr,
                 "quorvane-headless: %s\n"
                 "usage: quorvane-headless [--seed N] [--input FILE] [--frames N] [--trace]\n"
                 "                         [--rng N] [--shot FRAME:FILE.png]... [--pixels]\n"
                 "                         [--random-keys SEED]\n",
                 why.c_str());
    std::exit(2);
}

// What each option with a value takes, for its usage line.
constexpr const char* Count = "a count from 0";
constexpr const char* Seed = "a seed from 0 to 4294967295";
constexpr const char* Shot = "FRAME:FILE.png, with a frame from 1 and a file name";

[[noreturn]] void BadValue(const std::string& option, const char* takes, const std::string& given)
{
    Usage(option + " takes " + takes + ", not '" + given + "'");
}

// A whole decimal number from `low` to `high`, or false: a sign that puts
// it out of range, a number too long to hold and trailing text all fail.
bool ParseInRange(const std::string& text, long long low, long long high, long long& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return *end == '\0' && errno == 0 && value >= low && value <= high;
}

long long NumberArgument(const std::string& option, const std::string& text, long long low, long long high,
                         const char* takes)
{
    long long value = 0;
    if (!ParseInRange(text, low, high, value)) BadValue(option, takes, text);
    return value;
}

// Output that did not reach stdout whole: the run stops at once, so that
// nobody takes a cut trace for a whole one.
[[noreturn]] void CannotWrite(const char* what)
{
    const int why = errno;
    std::fprintf(stderr, "quorvane-headless: cannot write %s to stdout: %s\n", what, std::strerror(why));
    std::exit(1);
}

constexpr long long MaxCount = std::numeric_limits<long>::max();
constexpr long long MaxSeed = std::numeric_limits<uint32_t>::max();

}  // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a save then fails with its reason and leaves the
    // earlier picture, instead of the process dying beside a partial file.
    std::signal(SIGXFSZ, SIG_IGN);
    ReplayOptions options;
    long rng = -1;
    // The first option given that only means something when frames are
    // played; --rng plays none.
    std::string frameOption;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&](const char* takes) -> std::string {
            if (i + 1 >= argc) Usage(arg + " takes " + takes);
            return argv[++i];
        };
        if (arg != "--seed" && arg != "--rng" && frameOption.empty()) frameOption = arg;
        if (arg == "--seed") {
            options.seedGiven = true;
            options.seed = static_cast<uint32_t>(NumberArgument(arg, next(Seed), 0, MaxSeed, Seed));
        } else if (arg == "--input") {
            std::string error;
            if (!ReadTimelineFile(next("a timeline file"), options.timeline, error)) Usage(error);
        } else if (arg == "--frames") {
            options.frames = static_cast<long>(NumberArgument(arg, next(Count), 0, MaxCount, Count));
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--rng") {
            rng = static_cast<long>(NumberArgument(arg, next(Count), 0, MaxCount, Count));
        } else if (arg == "--pixels") {
            options.pixels = true;
        } else if (arg == "--random-keys") {
            options.randomKeys = true;
            options.randomKeysSeed = static_cast<uint32_t>(NumberArgument(arg, next(Seed), 0, MaxSeed, Seed));
        } else if (arg == "--shot") {
            const std::string shot = next(Shot);
            const auto colon = shot.find(':');
            long long frame = 0;
            if (colon == std::string::npos || colon + 1 == shot.size() ||
                !ParseInRange(shot.substr(0, colon), 1, MaxCount, frame)) {
                BadValue(arg, Shot, shot);
            }
            options.shots[static_cast<long>(frame)].push_back(shot.substr(colon + 1));
        } else {
            Usage("unknown option " + arg);
        }
    }

    if (rng >= 0) {
        if (!frameOption.empty()) Usage(frameOption + " cannot go with --rng, which plays no frame");
        SfmtSeed(options.seedGiven ? options.seed : static_cast<uint32_t>(std::time(nullptr)));
        for (long i = 0; i < rng; ++i) {
            if (std::printf("%u\n", SfmtNext32()) < 0) CannotWrite("the random numbers");
        }
        if (std::fflush(stdout) != 0) CannotWrite("the random numbers");
        return 0;
    }

    const ReplayResult result = RunReplay(options, [](const std::string& line) {
        if (std::puts(line.c_str()) == EOF) CannotWrite("the trace");
    });
    // Only the trace goes to stdout; its last lines wait in the buffer.
    if (std::fflush(stdout) != 0) CannotWrite("the trace");
    for (const std::string& failed : result.failedShots) {
        std::fprintf(stderr, "quorvane-headless: cannot save %s\n", failed.c_str());
    }
    return result.exitCode;
}

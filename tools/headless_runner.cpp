// Runs the real game on the test backend: a seed, a button timeline, a frame
// budget, an event trace and screenshots. It never paces frames.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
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

long ParseNumber(const std::string& text, const std::string& what)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') Usage(what);
    return value;
}

}  // namespace

int main(int argc, char** argv)
{
    ReplayOptions options;
    long rng = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&](const char* what) -> std::string {
            if (i + 1 >= argc) Usage(what);
            return argv[++i];
        };
        if (arg == "--seed") {
            options.seedGiven = true;
            options.seed = static_cast<uint32_t>(ParseNumber(next("--seed needs a number"), "--seed needs a number"));
        } else if (arg == "--input") {
            const std::string path = next("--input needs a file");
            std::ifstream in(path);
            if (!in) Usage("cannot read " + path);
            std::string error;
            if (!ParseTimeline(in, options.timeline, error)) Usage(path + ": " + error);
        } else if (arg == "--frames") {
            options.frames = ParseNumber(next("--frames needs a number"), "--frames needs a number");
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--rng") {
            rng = ParseNumber(next("--rng needs a number"), "--rng needs a number");
        } else if (arg == "--pixels") {
            options.pixels = true;
        } else if (arg == "--random-keys") {
            options.randomKeys = true;
            options.randomKeysSeed =
                static_cast<uint32_t>(ParseNumber(next("--random-keys needs a seed"), "--random-keys needs a seed"));
        } else if (arg == "--shot") {
            const std::string shot = next("--shot needs FRAME:FILE.png");
            const auto colon = shot.find(':');
            if (colon == std::string::npos) Usage("--shot needs FRAME:FILE.png");
            options.shots[ParseNumber(shot.substr(0, colon), "--shot needs FRAME:FILE.png")].push_back(
                shot.substr(colon + 1));
        } else {
            Usage("unknown option " + arg);
        }
    }

    if (rng >= 0) {
        SfmtSeed(options.seedGiven ? options.seed : static_cast<uint32_t>(std::time(nullptr)));
        for (long i = 0; i < rng; ++i) std::printf("%u\n", SfmtNext32());
        return 0;
    }

    const ReplayResult result = RunReplay(options, [](const std::string& line) { std::puts(line.c_str()); });
    std::fflush(stdout);
    for (const std::string& failed : result.failedShots) {
        std::fprintf(stderr, "quorvane-headless: cannot save %s\n", failed.c_str());
    }
    return result.exitCode;
}

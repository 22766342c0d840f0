// Runs the real game on the test backend: a seed, a button timeline, a frame
// budget, an event trace and screenshots. Tests, screenshots and benchmarks
// all go through it; it never paces frames.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frame/main_loop.h"
#include "frame/message_log.h"
#include "frame/sfmt.h"
#include "frame/sound.h"
#include "platform/test_backend.h"

namespace {

struct Options {
    bool seedGiven = false;
    uint32_t seed = 0;
    std::string inputFile;
    long frames = -1;
    bool trace = false;
    long rng = -1;
    bool pixels = false;
    bool randomKeys = false;
    uint32_t randomKeysSeed = 0;
    std::map<long, std::vector<std::string>> shots;
};

const std::map<std::string, int> KeyNames = {
    {"Left", 203}, {"Right", 205}, {"Up", 200}, {"Down", 208}, {"Z", 44},
    {"X", 45},     {"C", 46},      {"A", 30},   {"D", 32},     {"Esc", 1},
};

[[noreturn]] void Usage(const char* why)
{
    std::fprintf(stderr,
                 "quorvane-headless: %s\n"
                 "usage: quorvane-headless [--seed N] [--input FILE] [--frames N] [--trace]\n"
                 "                         [--rng N] [--shot FRAME:FILE.png]... [--pixels]\n"
                 "                         [--random-keys SEED]\n",
                 why);
    std::exit(2);
}

long ParseNumber(const char* text, const char* what)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') Usage(what);
    return value;
}

Options ParseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) Usage(what);
            return argv[++i];
        };
        if (arg == "--seed") {
            o.seedGiven = true;
            o.seed = static_cast<uint32_t>(std::strtoul(next("--seed needs a number"), nullptr, 10));
        } else if (arg == "--input") {
            o.inputFile = next("--input needs a file");
        } else if (arg == "--frames") {
            o.frames = ParseNumber(next("--frames needs a number"), "--frames needs a number");
        } else if (arg == "--trace") {
            o.trace = true;
        } else if (arg == "--rng") {
            o.rng = ParseNumber(next("--rng needs a number"), "--rng needs a number");
        } else if (arg == "--random-keys") {
            o.randomKeys = true;
            o.randomKeysSeed = static_cast<uint32_t>(std::strtoul(next("--random-keys needs a seed"), nullptr, 10));
        } else if (arg == "--pixels") {
            o.pixels = true;
        } else if (arg == "--shot") {
            const std::string spec = next("--shot needs FRAME:FILE.png");
            const auto colon = spec.find(':');
            if (colon == std::string::npos) Usage("--shot needs FRAME:FILE.png");
            const long frame = ParseNumber(spec.substr(0, colon).c_str(), "--shot needs FRAME:FILE.png");
            o.shots[frame].push_back(spec.substr(colon + 1));
        } else {
            Usage(("unknown option " + arg).c_str());
        }
    }
    return o;
}

// Keys held from a frame on; a line with no key lets everything go.
std::map<long, std::vector<int>> ReadTimeline(const std::string& path)
{
    std::map<long, std::vector<int>> timeline;
    std::ifstream in(path);
    if (!in) Usage(("cannot read " + path).c_str());
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        char* end = nullptr;
        const long frame = std::strtol(word.c_str(), &end, 10);
        if (*end != '\0' || frame < 1) {
            Usage(("bad frame number in " + path + " line " + std::to_string(lineNumber)).c_str());
        }
        std::vector<int>& keys = timeline[frame];
        keys.clear();
        while (words >> word) {
            const auto key = KeyNames.find(word);
            if (key == KeyNames.end()) {
                Usage(("unknown key " + word + " in " + path + " line " + std::to_string(lineNumber)).c_str());
            }
            keys.push_back(key->second);
        }
    }
    return timeline;
}

// Soak input: a key set that changes now and then, from its own generator so
// that the game's random sequence is untouched.
class RandomKeys {
public:
    explicit RandomKeys(uint32_t seed) : state(seed * 2654435761u + 1) {}
    void Step()
    {
        if (Next() % 8 != 0) return;   // keep the keys for a while
        testkit::ReleaseAllKeys();
        static const int codes[] = {203, 205, 200, 208, 44, 45, 46, 30, 32};
        for (int code : codes) {
            // D and A are rare, or games would rarely get far.
            const uint32_t odds = (code == 32 || code == 30) ? 200 : 4;
            if (Next() % odds == 0) testkit::SetKeyDown(code, true);
        }
    }

private:
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint32_t state;
};

long CurrentFrame = 0;
bool Tracing = false;

int SoundIdOfHandle(long long handle)
{
    for (int id = 0; id < SoundIdCount; ++id) {
        if (SoundHandles[id] == handle) return id;
    }
    return -1;
}

// Prints the sound and music calls recorded since the last flush.
void FlushCalls()
{
    if (!Tracing) return;
    for (const testkit::Call& call : testkit::Calls()) {
        if (call.op == "PlaySoundHandle" && !call.args.empty()) {
            std::printf("%ld sound %d\n", CurrentFrame, SoundIdOfHandle(call.args[0]));
        } else if (call.op == "PlayMusicFile") {
            std::printf("%ld music %s\n", CurrentFrame, call.text.c_str());
        } else if (call.op == "StopCurrentMusic") {
            std::printf("%ld music stop\n", CurrentFrame);
        }
    }
    testkit::ClearCalls();
}

void TraceMessage(int colour, const char* text)
{
    FlushCalls();
    std::printf("%ld msg %d %s\n", CurrentFrame, colour, testkit::SjisToUtf8(text).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);

    if (options.rng >= 0) {
        SfmtSeed(options.seedGiven ? options.seed : static_cast<uint32_t>(std::time(nullptr)));
        for (long i = 0; i < options.rng; ++i) std::printf("%u\n", SfmtNext32());
        return 0;
    }

    std::map<long, std::vector<int>> timeline;
    if (!options.inputFile.empty()) timeline = ReadTimeline(options.inputFile);

    testkit::Reset();
    testkit::SetClockAutoStep(0);
    testkit::SetPixels(options.pixels);
    Tracing = options.trace;
    testkit::SetRecording(Tracing);
    if (Tracing) MessagePushHook = &TraceMessage;

    UseFixedSeed = options.seedGiven;
    FixedSeed = options.seed;

    if (StartUp() == -1) return 255;
    testkit::ClearCalls();

    RandomKeys randomKeys(options.randomKeysSeed);
    int lastScene = Scene;
    bool quit = false;
    while (!quit && (options.frames < 0 || CurrentFrame < options.frames)) {
        ++CurrentFrame;
        const auto keys = timeline.find(CurrentFrame);
        if (keys != timeline.end()) {
            testkit::ReleaseAllKeys();
            for (int code : keys->second) testkit::SetKeyDown(code, true);
        }
        if (options.randomKeys) randomKeys.Step();
        const auto shot = options.shots.find(CurrentFrame);
        const bool shotFrame = shot != options.shots.end();
        if (shotFrame && !options.pixels) testkit::SetPixels(true);

        const uint64_t drawsBefore = SfmtDrawCount;
        testkit::AdvanceClock(20);
        quit = RunLoopPass();
        if (quit) {
            --CurrentFrame;   // Escape ends the pass before a frame is drawn
            break;
        }

        FlushCalls();
        if (Tracing) {
            if (Scene != lastScene) std::printf("%ld scene %d\n", CurrentFrame, Scene);
            const uint64_t draws = SfmtDrawCount - drawsBefore;
            if (draws != 0) std::printf("%ld draws %llu\n", CurrentFrame, static_cast<unsigned long long>(draws));
        }
        lastScene = Scene;

        if (shotFrame) {
            for (const std::string& file : shot->second) {
                if (!testkit::SavePng(file.c_str())) std::fprintf(stderr, "quorvane-headless: cannot save %s\n", file.c_str());
            }
            if (!options.pixels) testkit::SetPixels(false);
        }
    }
    if (Tracing) std::printf("end frame %ld scene %d framecount %d\n", CurrentFrame, Scene, FrameCount);
    std::fflush(stdout);
    return 0;
}

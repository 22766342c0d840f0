// What each frame costs in the headless runner's loop, and how busy the
// screen is: live effects, message lines in use, flashes. The build's
// quorvane-frame-cost target (not built by default); headless_fps.sh runs
// it in the game folder.
//
//   frame_cost [--seed N] [--input FILE | --random-keys SEED] [--frames N]
//              [--pixels] [--top K]
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/effects.h"
#include "frame/message_log.h"
#include "game/battle/battle_draw.h"
#include "tools/replay.h"

namespace {

using Clock = std::chrono::steady_clock;

// One frame's record: its number, the microseconds from its start to the next frame's start (or to
// the end of the run), and the effect count, lines in use and flash state read when it closed.
struct FrameSample {
    long frame;
    double us;
    int effects;
    int lines;
    bool flash;
};

// A slot counts only when both its used and its alive flags are nonzero.
int LiveEffects()
{
    int n = 0;
    for (const Effect& e : EffectPool) n += (e.used != 0 && e.alive != 0) ? 1 : 0;
    return n;
}

int LinesInUse()
{
    int n = 0;
    for (const MessageLine& line : MessageLog) n += line.used != 0 ? 1 : 0;
    return n;
}

// Prints the reason and the usage line to stderr, then exits with status 2.
[[noreturn]] void Usage(const char* why)
{
    std::fprintf(stderr,
                 "frame_cost: %s\nusage: frame_cost [--seed N] [--input FILE | --random-keys SEED] "
                 "[--frames N] [--pixels] [--top K]\n",
                 why);
    std::exit(2);
}

// The figures are all it makes: any that do not reach stdout fail the run,
// with the reason of the first write that failed.
int WriteError = 0;

// Only the first failing write sets WriteError, so the report names the first reason, not the
// last.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (std::vprintf(format, args) < 0 && WriteError == 0) WriteError = errno;
    va_end(args);
}

}  // namespace

int main(int argc, char** argv)
{
    ReplayOptions options;
    int top = 5;
    // A value that is not a number makes std::stoul, stol or stoi throw, and nothing here catches
    // it.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) Usage("missing value");
            return argv[++i];
        };
        if (arg == "--seed") {
            options.seedGiven = true;
            options.seed = static_cast<uint32_t>(std::stoul(next()));
        } else if (arg == "--input") {
            std::string error;
            if (!ReadTimelineFile(next(), options.timeline, error)) Usage(error.c_str());
        } else if (arg == "--random-keys") {
            options.randomKeys = true;
            options.randomKeysSeed = static_cast<uint32_t>(std::stoul(next()));
        } else if (arg == "--frames") {
            options.frames = std::stol(next());
        } else if (arg == "--pixels") {
            options.pixels = true;
        } else if (arg == "--top") {
            top = std::stoi(next());
        } else {
            Usage(("unknown option " + arg).c_str());
        }
    }
    // Any negative frame count ends in Usage.
    if (options.frames < 0) Usage("--frames is needed");

    // Reserved up front so that keeping the figures costs nothing per frame.
    std::vector<FrameSample> samples;
    samples.reserve(static_cast<size_t>(options.frames) + 1);
    Clock::time_point last{};
    // The time is read before the effects and lines are counted, and last is taken again
    // afterwards, so the counting is charged to neither frame.
    auto close = [&](long frame) {
        const Clock::time_point now = Clock::now();
        samples.push_back({frame, std::chrono::duration<double, std::micro>(now - last).count(), LiveEffects(),
                           LinesInUse(), FlashTimer > 0});
        last = Clock::now();  // the counting above is not the frame's
    };
    // Frame 1 only starts the clock; each later frame closes the one before it. For frames 1 to 3,
    // the call for 2 closes 1, the call for 3 closes 2, and the close after RunReplay closes 3.
    options.beforeFrame = [&](long frame) {
        if (frame > 1)
            close(frame - 1);
        else
            last = Clock::now();
    };

    // The replay's text output is thrown away; only the timings matter.
    const ReplayResult result = RunReplay(options, [](const std::string&) {});
    if (result.exitCode != 0) {
        std::fprintf(stderr, "frame_cost: the game did not start (run it in the game folder)\n");
        return 1;
    }
    if (result.frames > 0) close(result.frames);
    // With no frames recorded it fails with status 1 and prints nothing.
    if (samples.empty()) return 1;

    double total = 0;
    for (const FrameSample& s : samples) total += s.us;
    std::vector<double> sorted;
    for (const FrameSample& s : samples) sorted.push_back(s.us);
    std::sort(sorted.begin(), sorted.end());
    // The index is p times the count, truncated and clamped to the last sample. With 10 samples,
    // 0.5 picks index 5, the sixth smallest, and 0.99 picks index 9, the largest.
    auto pct = [&](double p) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * sorted.size()))]; };

    // max_element keeps the first of equal peaks, so the earliest frame that reached the peak is
    // reported.
    const auto peakEffects = std::max_element(samples.begin(), samples.end(),
                                              [](const auto& a, const auto& b) { return a.effects < b.effects; });
    const auto peakLines = std::max_element(samples.begin(), samples.end(),
                                            [](const auto& a, const auto& b) { return a.lines < b.lines; });
    long flash = 0;
    for (const FrameSample& s : samples) flash += s.flash ? 1 : 0;

    // For example, 1000 frames in 2,000,000 us come out as 500 frames/s, ten times the 50.
    Print("frames %zu, loop time %.1f ms, %.0f frames/s (%.0fx the 50 the game needs)\n", samples.size(), total / 1000,
          samples.size() / (total / 1e6), samples.size() / (total / 1e6) / 50);
    Print("frame time us: mean %.1f, median %.1f, p99 %.1f, max %.1f (budget 20000)\n", total / samples.size(),
          pct(0.5), pct(0.99), sorted.back());
    Print("live effects: peak %d at frame %ld\n", peakEffects->effects, peakEffects->frame);
    Print("message lines in use: peak %d of %d at frame %ld; frames with a flash: %ld\n", peakLines->lines,
          MessageLineCount, peakLines->frame, flash);

    // The copy is sorted slowest first; a top of zero or below lists no frames.
    std::vector<FrameSample> slowest = samples;
    std::sort(slowest.begin(), slowest.end(), [](const auto& a, const auto& b) { return a.us > b.us; });
    Print("slowest frames:");
    for (int i = 0; i < top && i < static_cast<int>(slowest.size()); ++i) {
        Print(" %ld (%.0f us, %d effects, %d lines)", slowest[i].frame, slowest[i].us, slowest[i].effects,
              slowest[i].lines);
    }
    Print("\n");
    // Output still waiting in the buffer can fail only when it is flushed, so a failure here
    // counts as well.
    if (std::fflush(stdout) != 0 && WriteError == 0) WriteError = errno;
    if (WriteError != 0) {
        std::fprintf(stderr, "frame_cost: cannot write the figures to stdout: %s\n", std::strerror(WriteError));
        return 1;
    }
    return 0;
}

// A seed and a button timeline played through the real game on the test
// backend, with an event trace. The headless runner and the playthrough
// tests share it.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <string>
#include <vector>

// Keys held from a frame on (scan codes); an empty list lets all go.
using Timeline = std::map<long, std::vector<int>>;

// Reads "FRAME KEY..." lines; false with a message on a bad line, a line
// longer than 1 MiB, a read that fails (the stream's bad bit) or memory that
// runs out: a timeline is read whole or not at all.
bool ParseTimeline(std::istream& in, Timeline& timeline, std::string& error);
// Reads a timeline file (a pipe too) line by line and parses it; false with
// a message naming the file and the system's reason or the bad line.
bool ReadTimelineFile(const std::string& path, Timeline& timeline, std::string& error);
// Scan code of a timeline key name (Left Right Up Down Z X C A D Esc), or 0.
int KeyCodeOf(const std::string& name);

struct ReplayOptions {
    bool seedGiven = false;
    uint32_t seed = 0;
    Timeline timeline;
    long frames = -1;  // stop after this many drawn frames; -1 never
    bool trace = false;
    bool pixels = false;
    bool randomKeys = false;  // soak input from its own generator
    uint32_t randomKeysSeed = 0;
    std::map<long, std::vector<std::string>> shots;  // frame -> PNG files
    // Called before each frame's pass, after the timeline's keys are set;
    // a test's player can press keys here from what it sees.
    std::function<void(long frame)> beforeFrame;
};

struct ReplayResult {
    int exitCode = 0;  // 0; 1 when a picture was not saved; 255 when start-up failed
    long frames = 0;   // frames drawn
    // "FILE: why" for each picture not saved. The run still plays every
    // frame, so that its trace stays whole and all of them are named at once.
    std::vector<std::string> failedShots;
};

// Trace lines go to `emit` without a newline, e.g. "48 msg 11 Let's Rock!".
// Every frame ends with "FRAME output HASH", a hash of all it drew and
// played, so that a change anywhere on the screen shows at its frame.
ReplayResult RunReplay(const ReplayOptions& options, const std::function<void(const std::string&)>& emit);

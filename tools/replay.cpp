#include "tools/replay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

#include "frame/buttons.h"
#include "frame/main_loop.h"
#include "frame/message_log.h"
#include "frame/sfmt.h"
#include "frame/sound.h"
#include "game/game.h"
#include "platform/kit.h"
#include "platform/test_backend.h"

namespace {

const std::map<std::string, int> KeyNames = {
    {"Left", KeyLeft}, {"Right", KeyRight}, {"Up", KeyUp}, {"Down", KeyDown}, {"Z", KeyZ},
    {"X", KeyX},       {"C", KeyC},         {"A", KeyA},   {"D", KeyD},       {"Esc", KeyEscape},
};

// Soak input: a key set that changes now and then, from its own generator so
// that the game's random sequence is untouched.
class RandomKeys {
public:
    explicit RandomKeys(uint32_t seed) : state(seed * 2654435761u + 1) {}
    void Step()
    {
        if (idle > 0) {
            --idle;
            return;
        }
        if (Next() % 8 != 0) return;  // keep the keys for a while
        testkit::ReleaseAllKeys();
        // Now and then nobody plays for a long while, so that the clock
        // runs out too.
        if (Next() % 400 == 0) {
            idle = 6000;
            return;
        }
        for (int code : KeyCodes) {
            // D and A are rare, or games would rarely get far.
            const uint32_t odds = code == KeyD ? 1000 : code == KeyA ? 200 : 4;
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
    int idle = 0;
};

// The trace needs the frame number and the sink from inside the message hook.
struct TraceContext {
    long frame = 0;
    const std::function<void(const std::string&)>* emit = nullptr;
    uint64_t output = 0;  // hash of the frame's drawing and sound calls so far
};
TraceContext Context;

constexpr uint64_t OutputHashStart = 14695981039346656037ull;  // FNV-1a, 64 bits

void HashBytes(uint64_t& hash, const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
}

// Polls and pure queries leave nothing on the screen or in the speakers;
// everything else a frame asks of the kit is its output.
bool IsOutputCall(const std::string& op)
{
    return op != "ProcessMessage" && op != "GetMilliseconds" && op != "IsKeyDown" && op != "GetPadBits" &&
           op != "MakeColor" && op != "GetTextWidth";
}

void HashCall(uint64_t& hash, const testkit::Call& call)
{
    HashBytes(hash, call.op.data(), call.op.size() + 1);
    for (long long arg : call.args) HashBytes(hash, &arg, sizeof arg);
    for (double real : call.reals) HashBytes(hash, &real, sizeof real);
    HashBytes(hash, call.text.data(), call.text.size() + 1);
}

std::string At(const std::string& event)
{
    return std::to_string(Context.frame) + " " + event;
}

// Hashes the calls recorded since the last flush and emits their music lines.
void FlushCalls()
{
    if (Context.emit == nullptr) return;
    for (const testkit::Call& call : testkit::Calls()) {
        if (IsOutputCall(call.op)) HashCall(Context.output, call);
        if (call.op == "PlayMusicFile") {
            (*Context.emit)(At("music " + call.text));
        } else if (call.op == "StopCurrentMusic") {
            (*Context.emit)(At("music stop"));
        }
    }
    testkit::ClearCalls();
}

void TraceMessage(int color, const char* text)
{
    FlushCalls();
    (*Context.emit)(At("msg " + std::to_string(color) + " " + testkit::SjisToUtf8(text)));
}

// Told by the game before its call reaches the kit, so the line takes the
// call's place among the others.
void TraceSound(int id)
{
    FlushCalls();
    (*Context.emit)(At("sound " + std::to_string(id)));
}

}  // namespace

int KeyCodeOf(const std::string& name)
{
    const auto key = KeyNames.find(name);
    return key == KeyNames.end() ? 0 : key->second;
}

namespace {

// The longest timeline line taken: a line is held whole while it is read,
// so that a file of any size is read in about this much memory.
constexpr size_t LongestTimelineLine = size_t{1} << 20;

enum class LineRead { Line, End, TooLong, Failed };

// One line, without its newline.
LineRead ReadLine(std::istream& in, std::string& line)
{
    line.clear();
    char c = 0;
    while (in.get(c)) {
        if (c == '\n') return LineRead::Line;
        if (line.size() == LongestTimelineLine) return LineRead::TooLong;
        line.push_back(c);
    }
    // A read that fails sets the bad bit; the end of the stream only the others.
    if (in.bad()) return LineRead::Failed;
    return line.empty() ? LineRead::End : LineRead::Line;
}

bool ParseTimelineLine(std::string& line, long lineNumber, Timeline& timeline, std::string& error)
{
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) return true;
    char* end = nullptr;
    errno = 0;
    const long frame = std::strtol(word.c_str(), &end, 10);
    if (*end == '\0' && errno == ERANGE && frame > 0) {
        error = "frame number on line " + std::to_string(lineNumber) + " is too large for a count";
        return false;
    }
    if (*end != '\0' || frame < 1) {
        error = "bad frame number on line " + std::to_string(lineNumber);
        return false;
    }
    std::vector<int>& keys = timeline[frame];
    keys.clear();
    while (words >> word) {
        const int code = KeyCodeOf(word);
        if (code == 0) {
            error = "unknown key " + word + " on line " + std::to_string(lineNumber);
            return false;
        }
        keys.push_back(code);
    }
    return true;
}

// A file's bytes for a stream, a buffer at a time. A read that fails keeps
// its reason and throws, which the stream turns into its bad bit: on its own
// a stream takes a failed read for the end of the file.
class FileReader : public std::streambuf {
public:
    explicit FileReader(int fd) : fd(fd) {}
    int failure = 0;  // errno of the read that failed

protected:
    int_type underflow() override
    {
        ssize_t got = 0;
        do got = read(fd, buffer, sizeof buffer);
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            failure = errno;
            throw std::ios_base::failure(std::strerror(failure));
        }
        if (got == 0) return traits_type::eof();
        setg(buffer, buffer, buffer + got);
        return traits_type::to_int_type(buffer[0]);
    }

private:
    int fd;
    char buffer[4096];
};

}  // namespace

bool ParseTimeline(std::istream& in, Timeline& timeline, std::string& error)
{
    long lineNumber = 1;
    try {
        std::string line;
        for (;; ++lineNumber) {
            const LineRead read = ReadLine(in, line);
            if (read == LineRead::End) return true;
            if (read == LineRead::Failed) {
                error = "the read failed at line " + std::to_string(lineNumber);
                return false;
            }
            if (read == LineRead::TooLong) {
                error = "line " + std::to_string(lineNumber) + " is longer than 1 MiB";
                return false;
            }
            if (!ParseTimelineLine(line, lineNumber, timeline, error)) return false;
        }
    } catch (const std::bad_alloc&) {
        error = "cannot hold line " + std::to_string(lineNumber) + ": " + std::strerror(ENOMEM);
        return false;
    }
}

bool ReadTimelineFile(const std::string& path, Timeline& timeline, std::string& error)
{
    // Read a buffer at a time, not copied whole first. Through the
    // descriptor: a stream of its own would open a folder, and keep no
    // reason for a read that fails.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    FileReader reader(fd);
    std::istream in(&reader);
    const bool parsed = ParseTimeline(in, timeline, error);
    close(fd);  // read only: nothing can be lost at the close
    if (parsed) return true;
    error = reader.failure != 0 ? "cannot read " + path + ": " + std::strerror(reader.failure) : path + ": " + error;
    return false;
}

ReplayResult RunReplay(const ReplayOptions& options, const std::function<void(const std::string&)>& emit)
{
    ReplayResult result;
    testkit::Reset();
    testkit::SetClockAutoStep(0);
    testkit::SetPixels(options.pixels);
    testkit::SetRecording(options.trace);
    Context = TraceContext{};
    Context.output = OutputHashStart;
    if (options.trace) {
        Context.emit = &emit;
        MessagePushHook = &TraceMessage;
        SoundPlayHook = &TraceSound;
    }

    UseFixedSeed = options.seedGiven;
    FixedSeed = options.seed;
    ConnectGame();

    if (StartUp() == -1) {
        MessagePushHook = nullptr;
        SoundPlayHook = nullptr;
        result.exitCode = 255;
        return result;
    }
    testkit::ClearCalls();

    RandomKeys randomKeys(options.randomKeysSeed);
    int lastScene = Scene;
    long& frame = Context.frame;
    while (options.frames < 0 || frame < options.frames) {
        ++frame;
        const auto keys = options.timeline.find(frame);
        if (keys != options.timeline.end()) {
            testkit::ReleaseAllKeys();
            for (int code : keys->second) testkit::SetKeyDown(code, true);
        }
        if (options.randomKeys) randomKeys.Step();
        if (options.beforeFrame) options.beforeFrame(frame);
        const auto shot = options.shots.find(frame);
        const bool shotFrame = shot != options.shots.end();
        if (shotFrame && !options.pixels) testkit::SetPixels(true);

        const uint64_t drawsBefore = SfmtDrawCount;
        testkit::AdvanceClock(20);  // one frame drawn and flipped per pass
        if (RunLoopPass()) {
            --frame;  // Escape ends the pass before its frame is drawn
            break;
        }

        if (options.trace) {
            FlushCalls();
            char output[40];
            std::snprintf(output, sizeof output, "output %016llx", static_cast<unsigned long long>(Context.output));
            emit(At(output));
            Context.output = OutputHashStart;
            if (Scene != lastScene) emit(At("scene " + std::to_string(Scene)));
            const uint64_t draws = SfmtDrawCount - drawsBefore;
            if (draws != 0) emit(At("draws " + std::to_string(draws)));
        }
        lastScene = Scene;

        if (shotFrame) {
            for (const std::string& file : shot->second) {
                errno = 0;
                if (testkit::SavePng(file.c_str())) continue;
                // A failed open or write leaves its reason in errno; a refusal
                // from the PNG library leaves none.
                const int why = errno;
                result.failedShots.push_back(file + ": " + (why != 0 ? std::strerror(why) : "cannot write the PNG"));
            }
            if (!options.pixels) testkit::SetPixels(false);
        }
    }
    result.frames = frame;
    // Shots after the last frame drawn (or before the first) were never taken.
    for (const auto& [shotFrame, files] : options.shots) {
        if (shotFrame >= 1 && shotFrame <= frame) continue;
        for (const std::string& file : files) {
            result.failedShots.push_back(file + ": frame " + std::to_string(shotFrame) +
                                         " was not drawn (the run ended at frame " + std::to_string(frame) + ")");
        }
    }
    if (!result.failedShots.empty()) result.exitCode = 1;
    if (options.trace) {
        emit("end frame " + std::to_string(frame) + " scene " + std::to_string(Scene) + " framecount " +
             std::to_string(FrameCount));
    }
    MessagePushHook = nullptr;
    SoundPlayHook = nullptr;
    return result;
}

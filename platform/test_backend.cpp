// The kit without a window or a sound device: scripted input, a clock that
// moves only when told, every call written down, and real pixels on request.
#include "platform/test_backend.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/common/data_file.h"
#include "platform/common/frame_pacer.h"
#include "platform/common/graphics.h"
#include "platform/common/music_file.h"
#include "platform/common/png_save.h"
#include "platform/common/sjis.h"
#include "platform/common/sound_file.h"
#include "platform/common/text.h"
#include "platform/kit.h"

namespace {

// All of the backend's state in one object, so that Reset can put every field back to its default
// with one assignment; the kit functions read and change it, and the testkit functions script it.
struct TestState {
    bool startFails = false;
    bool windowClosed = false;
    std::array<bool, 256> keys{};
    int padBits = 0;
    // Milliseconds that move only through MoveClock or SetClock: GetMilliseconds adds autoStep
    // after each read, ClearDrawTarget adds frameCost and FlipScreen adds flipCost.
    int clock = 0;
    int autoStep = 0;
    int frameCost = 0;
    int flipCost = 0;
    // When on, ProcessMessage moves the clock by the wait the pacer asks for, standing in for a
    // sleep.
    bool pacedSleeps = false;
    kitcore::FramePacer pacer;
    // On by default, so each kit call appends a Call to the log until SetRecording(false).
    bool recording = true;
    // Off by default: draw calls are then only recorded, and FlipScreen keeps no frame, so PixelAt
    // reads 0 and SavePng writes black.
    bool pixels = false;
    int flips = 0;
    kitcore::Image lastFrame;
    std::vector<testkit::Call> calls;
    std::vector<bool> soundFreed;  // by handle - 1, one for each sound loaded
};

// A function-local static is built on first use, so every call shares one state whatever order
// static objects in other files start in.
TestState& S()
{
    static TestState s;
    return s;
}

// Appends one entry stamped with the clock as it stood before the call moved it; integers go in
// args, doubles in reals, and strings, already turned to UTF-8 by the caller, in text.
void Record(const char* op, std::initializer_list<long long> args, std::initializer_list<double> reals = {},
            std::string text = {})
{
    testkit::Call& c = S().calls.emplace_back();
    c.op = op;
    c.clock = S().clock;
    c.args.assign(args);
    c.reals.assign(reals);
    c.text = std::move(text);
}

bool Recording()
{
    return S().recording;
}

void MoveClock(int ms)
{
    // The sum is taken as unsigned so that a clock near the top of int wraps around rather than
    // overflowing a signed int.
    S().clock = static_cast<int>(static_cast<unsigned>(S().clock) + static_cast<unsigned>(ms));
}

// A sound file is accepted when it opens and looks like Ogg or WAV; else
// the reason is noted, as a decoder's would be.
bool LooksLikeSound(const char* path)
{
    std::FILE* stream = kitcore::OpenDataFile(path);
    if (stream == nullptr) return false;
    unsigned char head[12] = {};
    const size_t n = std::fread(head, 1, sizeof head, stream);
    const bool failed = std::ferror(stream) != 0;
    // errno is taken before fclose, which may change it.
    const int error = errno;
    std::fclose(stream);
    if (failed) {
        kitcore::NoteReadError(path, error);
        return false;
    }
    // Only the bytes actually read are judged, so a file shorter than the 12-byte head is judged
    // on what it holds.
    if (kitcore::SoundFormatOf(head, n) != kitcore::SoundFormat::None) {
        // A note left for this path by an earlier failed load is dropped once it loads.
        kitcore::ForgetNote(path);
        return true;
    }
    kitcore::NoteUnusable(path, kitcore::NotASound);
    return false;
}

// A handle names a sound from its load until it is freed.
bool SoundLoaded(int handle)
{
    const auto& freed = S().soundFreed;
    // Handles are 1-based positions in soundFreed, so 0, negatives, handles never issued and freed
    // ones all fail; after two loads and freeing handle 1, only 2 is loaded.
    return handle > 0 && static_cast<size_t>(handle) <= freed.size() && !freed[handle - 1];
}

}  // namespace

// --- the kit -----------------------------------------------------------------

int StartLibrary()
{
    if (Recording()) Record("StartLibrary", {});
    // The call is recorded even when SetStartFails makes it fail.
    if (S().startFails) return -1;
    kitcore::BackBufferImage();
    return 0;
}

int EndLibrary()
{
    if (Recording()) Record("EndLibrary", {});
    return 0;
}

int ProcessMessage()
{
    if (Recording()) Record("ProcessMessage", {});
    // The pacer always watches, so that paced sleeps may be turned on at any time.
    const int wait = S().pacer.Poll(S().clock);
    if (S().pacedSleeps) MoveClock(wait);
    // -1 for as long as SetWindowClosed(true) holds.
    return S().windowClosed ? -1 : 0;
}

int ChangeWindowMode(int windowed)
{
    if (Recording()) Record("ChangeWindowMode", {windowed});
    return 0;
}

int SetWindowScale(double scale)
{
    if (Recording()) Record("SetWindowScale", {}, {scale});
    return 0;
}

int SetScreenMode(int width, int height, int colorBits, int refreshRate)
{
    if (Recording()) Record("SetScreenMode", {width, height, colorBits, refreshRate});
    // This size is also what SavePng's black image takes when no frame has been kept.
    kitcore::SetScreenSize(width, height);
    return 0;
}

int SetWindowTitle(const char* title)
{
    if (Recording()) Record("SetWindowTitle", {}, {}, testkit::SjisToUtf8(title));
    return 0;
}

int SetLogFileFlag(int on)
{
    if (Recording()) Record("SetLogFileFlag", {on});
    return 0;
}

int GetMilliseconds()
{
    if (Recording()) Record("GetMilliseconds", {});
    const int now = S().clock;
    // The time is returned from before the step, so with autoStep 16 and the clock at 100,
    // successive reads give 100, 116, 132.
    MoveClock(S().autoStep);
    S().pacer.OnClockRead(now);
    return now;
}

int IsKeyDown(int scanCode)
{
    if (Recording()) Record("IsKeyDown", {scanCode});
    // Out-of-range scan codes read as up rather than indexing past the array.
    return scanCode >= 0 && scanCode < 256 && S().keys[scanCode] ? 1 : 0;
}

int GetPadBits(int pad)
{
    if (Recording()) Record("GetPadBits", {pad});
    // Only pad 1 has scripted bits; every other pad reads 0.
    return pad == 1 ? S().padBits : 0;
}

unsigned int MakeColor(int red, int green, int blue)
{
    if (Recording()) Record("MakeColor", {red, green, blue});
    // Each component keeps only its low 8 bits, so 256 packs as 0.
    return kitcore::Pack565(red & 255, green & 255, blue & 255);
}

int SetBlendMode(int mode, int factor)
{
    if (Recording()) Record("SetBlendMode", {mode, factor});
    kitcore::SetBlend(mode, factor);
    return 0;
}

int SetDrawableGraphFlag(int flag)
{
    if (Recording()) Record("SetDrawableGraphFlag", {flag});
    kitcore::SetDrawableFlag(flag);
    return 0;
}

int CreateBlankGraph(int width, int height)
{
    if (Recording()) Record("CreateBlankGraph", {width, height});
    return kitcore::CreateBlank(width, height);
}

int SetDrawTarget(int graph)
{
    if (Recording()) Record("SetDrawTarget", {graph});
    return kitcore::SelectTarget(graph);
}

int ClearDrawTarget()
{
    if (Recording()) Record("ClearDrawTarget", {});
    // The pacer is told and frameCost is spent whether or not pixels are on.
    if (S().pixels) kitcore::ClearTarget();
    S().pacer.OnDraw();
    MoveClock(S().frameCost);
    return 0;
}

int FlipScreen()
{
    if (Recording()) Record("FlipScreen", {});
    ++S().flips;
    // The back buffer is copied here for PixelAt and SavePng to read.
    if (S().pixels) S().lastFrame = kitcore::BackBufferImage();
    S().pacer.OnFlip();
    MoveClock(S().flipCost);
    return 0;
}

int SetTransparentColor(int red, int green, int blue)
{
    if (Recording()) Record("SetTransparentColor", {red, green, blue});
    kitcore::SetTransparentKey(red, green, blue);
    return 0;
}

int LoadGraphFile(const char* file)
{
    if (Recording()) Record("LoadGraphFile", {}, {}, testkit::SjisToUtf8(file));
    return kitcore::LoadImage(file);
}

int LoadDivGraphFile(const char* file, int count, int across, int down, int width, int height, int* handles)
{
    if (Recording()) Record("LoadDivGraphFile", {count, across, down, width, height}, {}, testkit::SjisToUtf8(file));
    return kitcore::LoadTiles(file, count, across, down, width, height, handles);
}

int DrawGraphAt(int x, int y, int graph, int transparent)
{
    if (Recording()) Record("DrawGraphAt", {x, y, graph, transparent});
    if (S().pixels) kitcore::DrawAt(x, y, graph, transparent);
    return 0;
}

int DrawGraphStretched(int x1, int y1, int x2, int y2, int graph, int transparent)
{
    if (Recording()) Record("DrawGraphStretched", {x1, y1, x2, y2, graph, transparent});
    if (S().pixels) kitcore::DrawStretched(x1, y1, x2, y2, graph, transparent);
    return 0;
}

int DrawGraphRotated(int x, int y, double scale, double angle, int graph, int transparent, int mirrored)
{
    if (Recording()) Record("DrawGraphRotated", {x, y, graph, transparent, mirrored}, {scale, angle});
    if (S().pixels) kitcore::DrawRotated(x, y, scale, angle, graph, transparent, mirrored);
    return 0;
}

int DrawRectBox(int x1, int y1, int x2, int y2, unsigned int color, int fill)
{
    if (Recording()) Record("DrawRectBox", {x1, y1, x2, y2, color, fill});
    if (S().pixels) kitcore::DrawBox(x1, y1, x2, y2, color, fill);
    return 0;
}

int DrawDot(int x, int y, unsigned int color)
{
    if (Recording()) Record("DrawDot", {x, y, color});
    if (S().pixels) kitcore::DrawPoint(x, y, color);
    return 0;
}

int SetDefaultFontFace(const char* face, int charset)
{
    if (Recording()) Record("SetDefaultFontFace", {charset}, {}, testkit::SjisToUtf8(face));
    kitcore::SetFontFace(face);
    return 0;
}

int SetDefaultFontSize(int size)
{
    if (Recording()) Record("SetDefaultFontSize", {size});
    kitcore::SetFontSize(size);
    return 0;
}

int SetDefaultFontThickness(int thickness)
{
    if (Recording()) Record("SetDefaultFontThickness", {thickness});
    kitcore::SetFontThickness(thickness);
    return 0;
}

int DrawTextAt(int x, int y, const char* text, unsigned int color, unsigned int edgeColor)
{
    if (Recording()) Record("DrawTextAt", {x, y, color, edgeColor}, {}, kitcore::TextUtf8(text));
    if (S().pixels) {
        if (kitcore::Image* dst = kitcore::Target()) kitcore::DrawText(*dst, x, y, text, static_cast<uint16_t>(color));
    }
    return 0;
}

int GetTextWidth(const char* text, int lengthInBytes)
{
    if (Recording()) {
        // strnlen stops at the terminator or at lengthInBytes, whichever comes first, so the
        // recorded text never runs past either; a null text or a count of 0 or less records an
        // empty string.
        const size_t n = text && lengthInBytes > 0 ? strnlen(text, lengthInBytes) : 0;
        Record("GetTextWidth", {lengthInBytes}, {}, kitcore::SjisToUtf8(text, n));
    }
    return kitcore::TextWidth(text, lengthInBytes);
}

int LoadSoundFile(const char* path, int buffers)
{
    if (Recording()) Record("LoadSoundFile", {buffers}, {}, testkit::SjisToUtf8(path));
    // Refused loads are still recorded, but they take no handle.
    if (path == nullptr || !LooksLikeSound(path)) return -1;
    S().soundFreed.push_back(false);
    // The handle is the new count, so the first load after Reset gets 1.
    return static_cast<int>(S().soundFreed.size());
}

int PlaySoundHandle(int handle, int playType, int fromStart)
{
    if (Recording()) Record("PlaySoundHandle", {handle, playType, fromStart});
    return SoundLoaded(handle) ? 0 : -1;
}

int DeleteSoundHandle(int handle)
{
    if (Recording()) Record("DeleteSoundHandle", {handle});
    if (!SoundLoaded(handle)) return -1;
    // The slot is kept rather than removed, so a handle is never issued twice and a second delete
    // of it returns -1.
    S().soundFreed[handle - 1] = true;
    return 0;
}

int PlayMusicFile(const char* file, int playType)
{
    if (Recording()) Record("PlayMusicFile", {playType}, {}, testkit::SjisToUtf8(file));
    if (file == nullptr) return -1;
    // Named as the window's kit names it; there is no decoder to refuse it.
    std::FILE* stream = kitcore::OpenMusicFile(file);
    if (stream == nullptr) return -1;
    // Only whether the file opens is checked.
    std::fclose(stream);
    return 0;
}

int StopCurrentMusic()
{
    if (Recording()) Record("StopCurrentMusic", {});
    return 0;
}

// --- control -----------------------------------------------------------------

namespace testkit {

// The call log is emptied but its capacity kept, by swapping it out around the reassignment of the
// state; then the graphics, font settings and file notes kept outside TestState are reset as well.
void Reset()
{
    TestState& s = S();
    std::vector<Call> keep;
    keep.swap(s.calls);  // reuse the capacity
    keep.clear();
    // Recording goes back on, the clock to 0, and sound handles start again from 1.
    s = TestState{};
    s.calls.swap(keep);
    kitcore::ResetGraphics();
    kitcore::ResetFontSettings();
    kitcore::ForgetFileNotes();
}

void SetKeyDown(int scanCode, bool down)
{
    // Scan codes outside 0 to 255 are ignored, as IsKeyDown ignores them.
    if (scanCode >= 0 && scanCode < 256) S().keys[scanCode] = down;
}

void ReleaseAllKeys()
{
    S().keys.fill(false);
}
void SetPadBits(int bits)
{
    S().padBits = bits;
}

void SetClock(int ms)
{
    // Unlike MoveClock this sets the clock outright, and it wraps nothing.
    S().clock = ms;
}
void AdvanceClock(int ms)
{
    MoveClock(ms);
}
void SetClockAutoStep(int ms)
{
    S().autoStep = ms;
}
int Clock()
{
    return S().clock;
}
void SetFrameCost(int ms)
{
    S().frameCost = ms;
}
void SetFlipCost(int ms)
{
    S().flipCost = ms;
}
void SetPacedSleeps(bool on)
{
    S().pacedSleeps = on;
}

void SetStartFails(bool fails)
{
    S().startFails = fails;
}
void SetWindowClosed(bool closed)
{
    S().windowClosed = closed;
}

// A reference to the live log: later kit calls change what it shows.
const std::vector<Call>& Calls()
{
    return S().calls;
}
void ClearCalls()
{
    S().calls.clear();
}
void SetRecording(bool on)
{
    S().recording = on;
}

// Copies of the matching entries, in the order they were made.
std::vector<Call> CallsNamed(const std::string& op)
{
    std::vector<Call> out;
    for (const Call& c : S().calls)
        if (c.op == op) out.push_back(c);
    return out;
}

void SetPixels(bool on)
{
    S().pixels = on;
}

bool SavePng(const char* path)
{
    const kitcore::Image& f = S().lastFrame;
    // A frame has width only after a FlipScreen with pixels on.
    if (f.width > 0) return kitcore::SavePngFile(path, f);
    kitcore::Image black;
    black.width = kitcore::ScreenWidth();
    black.height = kitcore::ScreenHeight();
    // Zero pixels at the current screen size stand for a screen never flipped.
    black.px.assign(static_cast<size_t>(black.width) * black.height, 0);
    return kitcore::SavePngFile(path, black);
}

unsigned int PixelAt(int x, int y)
{
    const kitcore::Image& f = S().lastFrame;
    // Outside the kept frame, or before any frame is kept, the answer is 0.
    if (x < 0 || y < 0 || x >= f.width || y >= f.height) return 0;
    return f.px[static_cast<size_t>(y) * f.width + x];
}

int FlipCount()
{
    return S().flips;
}

bool ImageSize(int handle, int& width, int& height)
{
    const kitcore::Image* image = kitcore::FindImage(handle);
    if (image == nullptr) return false;
    width = image->width;
    height = image->height;
    return true;
}

std::string SjisToUtf8(const char* sjis)
{
    // A null string gives an empty one.
    return sjis ? kitcore::SjisToUtf8(sjis, std::strlen(sjis)) : std::string();
}

}  // namespace testkit

// The kit on a real window: SDL2 for the window and input, SDL_mixer for
// sound, the monotonic clock for time. All drawing happens in software on the
// RGB565 back buffer, which a flip uploads and scales (nearest) to the window.
#include "platform/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <time.h>

#include <array>
#include <cerrno>  // EINTR
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/data_file.h"
#include "platform/common/frame_pacer.h"
#include "platform/common/graphics.h"
#include "platform/common/music_file.h"
#include "platform/common/report.h"
#include "platform/common/sjis.h"
#include "platform/common/text.h"
#include "platform/kit.h"
#include "platform/sdl_sound_effect.h"

namespace {

constexpr int SoundBuffers = 3;
// A refusal the mixer did not explain.
constexpr const char* MixerGaveNoReason = "the mixer gave no reason";

struct Sound {
    Mix_Chunk* chunk = nullptr;  // null when running silent or freed
    bool freed = false;          // the handle names nothing now
    int buffers = SoundBuffers;
    std::array<int, SoundBuffers> channel{-1, -1, -1};
    std::array<unsigned, SoundBuffers> startedAt{};
};

// One flip, for the benchmarks' flip log: the kit's milliseconds and the
// wall clock's microseconds.
struct FlipStamp {
    int ms;
    long long wallUs;
};

// Everything the backend keeps. EndLibrary puts all of it back to these
// start-up values, so that a second start begins as the first did.
struct SdlState {
    bool started = false;
    bool closed = false;
    double scale = 1.0;
    std::string title;
    int64_t epochNs = -1;  // the kit's clock starts at its first reading
    SDL_Window* window = nullptr;
    std::vector<Uint32> palette;  // RGB565 to the window's format, made at the first flip
    Uint32 paletteFormat = 0;     // SDL_PIXELFORMAT_UNKNOWN: none yet
    std::vector<int> columns;     // back-buffer column of each window column
    bool audio = false;
    sdlkit::MixerFormat mixer;  // what the device opened as
    std::vector<Sound> sounds;  // handle = index + 1
    unsigned playCounter = 0;
    Mix_Music* music = nullptr;
    SDL_Joystick* pad = nullptr;
    bool presentPending = false;  // flipped, not yet shown
    kitcore::FramePacer pacer;
    const char* flipLogPath = nullptr;
    std::vector<FlipStamp> flipLog;
};

SdlState& S()
{
    static SdlState s;
    return s;
}

// DirectInput scan codes (the index) to SDL's.
SDL_Scancode ScanCodeFor(int di)
{
    static const std::array<SDL_Scancode, 256> table = [] {
        std::array<SDL_Scancode, 256> t{};
        t.fill(SDL_SCANCODE_UNKNOWN);
        t[1] = SDL_SCANCODE_ESCAPE;
        const SDL_Scancode digits[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5,
                                       SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_0};
        for (int i = 0; i < 10; ++i) t[2 + i] = digits[i];
        t[12] = SDL_SCANCODE_MINUS;
        t[13] = SDL_SCANCODE_EQUALS;
        t[14] = SDL_SCANCODE_BACKSPACE;
        t[15] = SDL_SCANCODE_TAB;
        const char* row1 = "QWERTYUIOP";
        for (int i = 0; i < 10; ++i) t[16 + i] = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (row1[i] - 'A'));
        t[26] = SDL_SCANCODE_LEFTBRACKET;
        t[27] = SDL_SCANCODE_RIGHTBRACKET;
        t[28] = SDL_SCANCODE_RETURN;
        t[29] = SDL_SCANCODE_LCTRL;
        const char* row2 = "ASDFGHJKL";
        for (int i = 0; i < 9; ++i) t[30 + i] = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (row2[i] - 'A'));
        t[39] = SDL_SCANCODE_SEMICOLON;
        t[40] = SDL_SCANCODE_APOSTROPHE;
        t[41] = SDL_SCANCODE_GRAVE;
        t[42] = SDL_SCANCODE_LSHIFT;
        t[43] = SDL_SCANCODE_BACKSLASH;
        const char* row3 = "ZXCVBNM";
        for (int i = 0; i < 7; ++i) t[44 + i] = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (row3[i] - 'A'));
        t[51] = SDL_SCANCODE_COMMA;
        t[52] = SDL_SCANCODE_PERIOD;
        t[53] = SDL_SCANCODE_SLASH;
        t[54] = SDL_SCANCODE_RSHIFT;
        t[55] = SDL_SCANCODE_KP_MULTIPLY;
        t[56] = SDL_SCANCODE_LALT;
        t[57] = SDL_SCANCODE_SPACE;
        t[58] = SDL_SCANCODE_CAPSLOCK;
        for (int i = 0; i < 10; ++i) t[59 + i] = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i);
        t[87] = SDL_SCANCODE_F11;
        t[88] = SDL_SCANCODE_F12;
        t[156] = SDL_SCANCODE_KP_ENTER;
        t[157] = SDL_SCANCODE_RCTRL;
        t[184] = SDL_SCANCODE_RALT;
        t[199] = SDL_SCANCODE_HOME;
        t[200] = SDL_SCANCODE_UP;
        t[201] = SDL_SCANCODE_PAGEUP;
        t[203] = SDL_SCANCODE_LEFT;
        t[205] = SDL_SCANCODE_RIGHT;
        t[207] = SDL_SCANCODE_END;
        t[208] = SDL_SCANCODE_DOWN;
        t[209] = SDL_SCANCODE_PAGEDOWN;
        t[210] = SDL_SCANCODE_INSERT;
        t[211] = SDL_SCANCODE_DELETE;
        return t;
    }();
    return di >= 0 && di < 256 ? table[di] : SDL_SCANCODE_UNKNOWN;
}

void FitWindow()
{
    SdlState& s = S();
    if (s.window == nullptr) return;
    const int w = static_cast<int>(kitcore::ScreenWidth() * s.scale + 0.5);
    const int h = static_cast<int>(kitcore::ScreenHeight() * s.scale + 0.5);
    SDL_SetWindowSize(s.window, w, h);
}

void OpenPad(int index)
{
    if (S().pad == nullptr && index < SDL_NumJoysticks()) S().pad = SDL_JoystickOpen(index);
}

// Without a sound device the game plays on in silence, and says so once.
void StartAudio()
{
    SdlState& s = S();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        kitcore::Report("no sound device could be opened (%s); the game plays without sound", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        kitcore::Report("no sound device could be opened (%s); the game plays without sound", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(32);
    Uint16 format = 0;
    Mix_QuerySpec(&s.mixer.frequency, &format, &s.mixer.channels);
    s.audio = true;
}

// The kit's clock: CLOCK_MONOTONIC from the kit's own epoch, so that a sleep
// can end exactly where a millisecond begins.
constexpr int64_t NsPerMs = 1000000;

int64_t MonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t EpochNs()
{
    SdlState& s = S();
    if (s.epochNs < 0) s.epochNs = MonotonicNs();
    return s.epochNs;
}

// Milliseconds since the epoch; GetMilliseconds wraps them to 32 bits.
int64_t KitMs()
{
    return (MonotonicNs() - EpochNs()) / NsPerMs;
}

// Sleeps until the kit's clock reaches `ms`: an absolute sleep, so that
// neither the time spent getting here nor a signal makes it late.
void SleepUntilKitMs(int64_t ms)
{
    const int64_t at = EpochNs() + ms * NsPerMs;
    timespec ts;
    ts.tv_sec = static_cast<time_t>(at / 1000000000);
    ts.tv_nsec = static_cast<long>(at % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// Benchmarks only: when QUORVANE_FLIP_LOG names a file, every flip's
// GetMilliseconds and wall-clock microseconds are kept and written out at
// EndLibrary, so the file I/O never lands between two flips. Nothing is
// allocated unless asked for.
constexpr size_t FlipLogCapacity = 180000;  // an hour at 50 flips a second

void StartFlipLog()
{
    SdlState& s = S();
    s.flipLogPath = std::getenv("QUORVANE_FLIP_LOG");
    // All of it at once: growing it later would stall a frame.
    if (s.flipLogPath != nullptr) s.flipLog.reserve(FlipLogCapacity);
}

void StampFlip()
{
    SdlState& s = S();
    if (s.flipLogPath == nullptr || s.flipLog.size() >= FlipLogCapacity) return;
    const auto wall = std::chrono::system_clock::now().time_since_epoch();
    s.flipLog.push_back(
        {static_cast<int>(KitMs()), std::chrono::duration_cast<std::chrono::microseconds>(wall).count()});
}

// A log cut short would give the benchmark wrong figures, so a write that
// fails anywhere, the last flush and the close included, is said.
void WriteFlipLog()
{
    const SdlState& s = S();
    if (s.flipLogPath == nullptr) return;
    FILE* fp = std::fopen(s.flipLogPath, "a");
    bool ok = fp != nullptr;
    for (size_t i = 0; ok && i < s.flipLog.size(); ++i)
        ok = std::fprintf(fp, "%d %lld\n", s.flipLog[i].ms, s.flipLog[i].wallUs) >= 0;
    if (ok) ok = std::fflush(fp) == 0;
    int error = errno;
    if (fp != nullptr && std::fclose(fp) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) kitcore::Report("cannot write the flip log %s: %s", s.flipLogPath, std::strerror(error));
}

Sound* FindSound(int handle)
{
    auto& sounds = S().sounds;
    if (handle <= 0 || handle > static_cast<int>(sounds.size())) return nullptr;
    return &sounds[handle - 1];
}

// One line for the player when there is no window to be had.
int NoDisplay()
{
    const char* display = SDL_getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        kitcore::Report("no display could be opened (DISPLAY is not set)");
    else
        kitcore::Report("no display could be opened (DISPLAY=%s)", display);
    return -1;
}

}  // namespace

int StartLibrary()
{
    SdlState& s = S();
    if (s.started) return 0;
    // Without a Wayland display, its probe only prints its own complaint
    // before failing; a driver named by the user is left alone.
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && (wayland == nullptr || *wayland == '\0'))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return NoDisplay();
    // Without a display SDL falls back to a driver that shows nothing; that
    // is no window, unless someone asked for it by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (driver == nullptr || ((std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
                              (wanted == nullptr || std::strcmp(wanted, driver) != 0))) {
        SDL_Quit();
        return NoDisplay();
    }
    // The window's own framebuffer (X11 shared memory), not one behind a GL
    // renderer: on a software GL that costs several times the CPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const int w = static_cast<int>(kitcore::ScreenWidth() * s.scale + 0.5);
    const int h = static_cast<int>(kitcore::ScreenHeight() * s.scale + 0.5);
    const std::string title = kitcore::SjisToUtf8(s.title.c_str(), s.title.size());
    s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
    if (s.window == nullptr || SDL_GetWindowSurface(s.window) == nullptr) {
        kitcore::Report("no window could be opened: %s", SDL_GetError());
        if (s.window) SDL_DestroyWindow(s.window);
        s.window = nullptr;
        SDL_Quit();
        return -1;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    StartAudio();  // no sound device: the game runs silent
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) OpenPad(0);
    kitcore::Clear(kitcore::BackBufferImage());
    StartFlipLog();
    s.started = true;
    s.closed = false;
    return 0;
}

int EndLibrary()
{
    SdlState& s = S();
    if (s.started) {
        WriteFlipLog();
        if (s.audio) {
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
            if (s.music) Mix_FreeMusic(s.music);
            for (Sound& snd : s.sounds)
                if (snd.chunk) Mix_FreeChunk(snd.chunk);
            Mix_CloseAudio();
            Mix_Quit();
        }
        if (s.pad) SDL_JoystickClose(s.pad);
        if (s.window) SDL_DestroyWindow(s.window);
        IMG_Quit();
        SDL_Quit();
    }
    // Images, the screen, the font and every setting go back to start-up
    // too, as do the files already noted and named: a start after this one
    // begins as the first did.
    kitcore::ResetGraphics();
    kitcore::CloseFont();
    kitcore::ForgetFileNotes();
    s = SdlState{};
    return 0;
}

int ProcessMessage()
{
    SdlState& s = S();
    // The flip only took the picture; showing it happens here, after the
    // game has noted its flip time.
    if (s.presentPending) {
        SDL_UpdateWindowSurface(s.window);
        s.presentPending = false;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            s.closed = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) s.closed = true;
            break;
        case SDL_JOYDEVICEADDED:
            OpenPad(e.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            if (s.pad && SDL_JoystickInstanceID(s.pad) == e.jdevice.which) {
                SDL_JoystickClose(s.pad);
                s.pad = nullptr;
                if (SDL_NumJoysticks() > 0) OpenPad(0);
            }
            break;
        default:
            break;
        }
    }
    // The game polls in a tight loop while a drawn frame waits for its flip;
    // sleep through that wait, to the millisecond in which the flip is due.
    const int64_t now = KitMs();
    const int wait = s.pacer.Poll(static_cast<int>(now));
    if (wait > 0) SleepUntilKitMs(now + wait);
    return s.closed ? -1 : 0;
}

int ChangeWindowMode(int)
{
    return 0;
}  // always a window

int SetWindowScale(double scale)
{
    if (!(scale > 0.0)) return -1;
    S().scale = scale;
    FitWindow();
    return 0;
}

int SetScreenMode(int width, int height, int, int)
{
    if (width <= 0 || height <= 0) return -1;
    kitcore::SetScreenSize(width, height);
    if (S().started) {
        FitWindow();
    }
    return 0;
}

int SetWindowTitle(const char* title)
{
    S().title = title ? title : "";
    if (S().window) {
        const std::string t = kitcore::SjisToUtf8(S().title.c_str(), S().title.size());
        SDL_SetWindowTitle(S().window, t.c_str());
    }
    return 0;
}

int SetLogFileFlag(int)
{
    return 0;
}  // never writes a log

int GetMilliseconds()
{
    const int ms = static_cast<int>(KitMs());  // wraps like a 32-bit counter
    S().pacer.OnClockRead(ms);
    return ms;
}

int IsKeyDown(int scanCode)
{
    const SDL_Scancode sc = ScanCodeFor(scanCode);
    if (sc == SDL_SCANCODE_UNKNOWN) return 0;
    int n = 0;
    const Uint8* keys = SDL_GetKeyboardState(&n);
    return sc < n && keys[sc] ? 1 : 0;
}

int GetPadBits(int pad)
{
    SDL_Joystick* j = S().pad;
    if (pad != 1 || j == nullptr) return 0;
    constexpr int Tilt = 16384;  // half way counts as pressed
    int bits = 0;
    if (SDL_JoystickNumAxes(j) >= 2) {
        const int ax = SDL_JoystickGetAxis(j, 0), ay = SDL_JoystickGetAxis(j, 1);
        if (ay > Tilt) bits |= PadDown;
        if (ax < -Tilt) bits |= PadLeft;
        if (ax > Tilt) bits |= PadRight;
        if (ay < -Tilt) bits |= PadUp;
    }
    if (SDL_JoystickNumHats(j) >= 1) {
        const Uint8 hat = SDL_JoystickGetHat(j, 0);
        if (hat & SDL_HAT_DOWN) bits |= PadDown;
        if (hat & SDL_HAT_LEFT) bits |= PadLeft;
        if (hat & SDL_HAT_RIGHT) bits |= PadRight;
        if (hat & SDL_HAT_UP) bits |= PadUp;
    }
    // Buttons 1, 2, 3, 4 and 6 of the pad.
    static const int buttons[][2] = {
        {0, PadButton1}, {1, PadButton2}, {2, PadButton3}, {3, PadButton4}, {5, PadButton6}};
    const int count = SDL_JoystickNumButtons(j);
    for (const auto& b : buttons)
        if (b[0] < count && SDL_JoystickGetButton(j, b[0])) bits |= b[1];
    return bits;
}

unsigned int MakeColor(int red, int green, int blue)
{
    return kitcore::Pack565(red & 255, green & 255, blue & 255);
}

int SetBlendMode(int mode, int factor)
{
    kitcore::SetBlend(mode, factor);
    return 0;
}

int SetDrawableGraphFlag(int flag)
{
    kitcore::SetDrawableFlag(flag);
    return 0;
}

int CreateBlankGraph(int width, int height)
{
    return kitcore::CreateBlank(width, height);
}

int SetDrawTarget(int graph)
{
    return kitcore::SelectTarget(graph);
}

int ClearDrawTarget()
{
    kitcore::ClearTarget();
    S().pacer.OnDraw();
    return 0;
}

int FlipScreen()
{
    SdlState& s = S();
    if (!s.started) return -1;
    StampFlip();
    s.pacer.OnFlip();
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (surface == nullptr) return -1;
    const kitcore::Image& back = kitcore::BackBufferImage();
    if (surface->format->BytesPerPixel != 4) {
        // Uncommon window formats: let SDL convert and scale (nearest pixel).
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint16_t*>(back.px.data()), back.width, back.height, 16, back.width * 2, SDL_PIXELFORMAT_RGB565);
        if (frame == nullptr) return -1;
        SDL_BlitScaled(frame, nullptr, surface, nullptr);
        SDL_FreeSurface(frame);
        s.presentPending = true;
        return 0;
    }
    // RGB565 to the window's own format, once per format.
    if (s.paletteFormat != surface->format->format) {
        s.palette.resize(65536);
        for (int c = 0; c < 65536; ++c) {
            const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
            s.palette[c] = SDL_MapRGB(surface->format, (r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
        }
        s.paletteFormat = surface->format->format;
    }
    // Nearest-pixel scaling to the window.
    s.columns.resize(static_cast<size_t>(surface->w));
    for (int x = 0; x < surface->w; ++x) s.columns[x] = x * back.width / surface->w;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        const uint16_t* src = &back.px[static_cast<size_t>(y * back.height / surface->h) * back.width];
        Uint32* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) dst[x] = s.palette[src[s.columns[x]]];
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    s.presentPending = true;  // shown by the next ProcessMessage
    return 0;
}

int SetTransparentColor(int red, int green, int blue)
{
    kitcore::SetTransparentKey(red, green, blue);
    return 0;
}

int LoadGraphFile(const char* file)
{
    return kitcore::LoadImage(file);
}

int LoadDivGraphFile(const char* file, int count, int across, int down, int width, int height, int* handles)
{
    return kitcore::LoadTiles(file, count, across, down, width, height, handles);
}

int DrawGraphAt(int x, int y, int graph, int transparent)
{
    kitcore::DrawAt(x, y, graph, transparent);
    return 0;
}

int DrawGraphStretched(int x1, int y1, int x2, int y2, int graph, int transparent)
{
    kitcore::DrawStretched(x1, y1, x2, y2, graph, transparent);
    return 0;
}

int DrawGraphRotated(int x, int y, double scale, double angle, int graph, int transparent, int mirrored)
{
    kitcore::DrawRotated(x, y, scale, angle, graph, transparent, mirrored);
    return 0;
}

int DrawRectBox(int x1, int y1, int x2, int y2, unsigned int color, int fill)
{
    kitcore::DrawBox(x1, y1, x2, y2, color, fill);
    return 0;
}

int DrawDot(int x, int y, unsigned int color)
{
    kitcore::DrawPoint(x, y, color);
    return 0;
}

int SetDefaultFontFace(const char* face, int)
{
    kitcore::SetFontFace(face);
    return 0;
}

int SetDefaultFontSize(int size)
{
    kitcore::SetFontSize(size);
    return 0;
}

int SetDefaultFontThickness(int thickness)
{
    kitcore::SetFontThickness(thickness);
    return 0;
}

int DrawTextAt(int x, int y, const char* text, unsigned int color, unsigned int)
{
    if (kitcore::Image* dst = kitcore::Target()) kitcore::DrawText(*dst, x, y, text, static_cast<uint16_t>(color));
    return 0;
}

int GetTextWidth(const char* text, int lengthInBytes)
{
    return kitcore::TextWidth(text, lengthInBytes);
}

// An SDL stream over a file the kit opened, which closes it with itself.
SDL_RWops* StreamOver(std::FILE* stream)
{
    SDL_RWops* rw = SDL_RWFromFP(stream, SDL_TRUE);
    if (rw == nullptr) std::fclose(stream);
    return rw;
}

int LoadSoundFile(const char* path, int buffers)
{
    if (path == nullptr) return -1;
    std::FILE* stream = kitcore::OpenDataFile(path);
    if (stream == nullptr) return -1;
    Sound snd;
    snd.buffers = buffers >= 1 && buffers <= SoundBuffers ? buffers : SoundBuffers;
    if (S().audio) {
        // The mixer keeps a sound decoded whole: it is checked first, then
        // decoded and converted, so that the mixer gets only samples.
        std::vector<unsigned char> bytes;
        std::string problem = kitcore::ReadWholeFile(stream, sdlkit::LargestSoundFile, "sound effect", bytes);
        if (problem.empty()) problem = sdlkit::ReadySoundForMixer(bytes, S().mixer);
        if (!problem.empty()) {
            kitcore::NoteUnusable(path, problem);
            return -1;
        }
        SDL_ClearError();
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        snd.chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (snd.chunk == nullptr) {
            kitcore::NoteUnusable(path, kitcore::SdlSays(MixerGaveNoReason));
            return -1;
        }
    } else {
        // Silent: a readable file still gets its handle so the game runs on.
        std::fclose(stream);
    }
    kitcore::ForgetNote(path);
    S().sounds.push_back(snd);
    return static_cast<int>(S().sounds.size());
}

int PlaySoundHandle(int handle, int playType, int)
{
    Sound* snd = FindSound(handle);
    if (snd == nullptr || snd->freed) return -1;
    if (snd->chunk == nullptr) return 0;
    const int loops = playType == PlayLoop ? -1 : 0;
    // A free buffer of this sound, else the one that started longest ago.
    int slot = -1;
    for (int i = 0; i < snd->buffers; ++i) {
        const int ch = snd->channel[i];
        if (ch < 0 || !Mix_Playing(ch) || Mix_GetChunk(ch) != snd->chunk) {
            slot = i;
            break;
        }
    }
    int channel = -1;
    if (slot < 0) {
        slot = 0;
        for (int i = 1; i < snd->buffers; ++i)
            if (snd->startedAt[i] < snd->startedAt[slot]) slot = i;
        channel = snd->channel[slot];
        Mix_HaltChannel(channel);
    }
    const int ch = Mix_PlayChannel(channel, snd->chunk, loops);
    if (ch < 0) return -1;
    snd->channel[slot] = ch;
    snd->startedAt[slot] = ++S().playCounter;
    return 0;
}

int DeleteSoundHandle(int handle)
{
    Sound* snd = FindSound(handle);
    if (snd == nullptr || snd->freed) return -1;
    // The mixer stops the chunk's plays before it frees it.
    if (snd->chunk != nullptr) Mix_FreeChunk(snd->chunk);
    snd->chunk = nullptr;
    snd->freed = true;
    return 0;
}

int PlayMusicFile(const char* file, int playType)
{
    SdlState& s = S();
    if (!s.audio || file == nullptr) return -1;
    Mix_HaltMusic();
    if (s.music) Mix_FreeMusic(s.music);
    s.music = nullptr;
    // A file that cannot play counts as missing: silence, and one line, once
    // per file. The mixer streams from the file the look was taken at.
    std::FILE* stream = kitcore::OpenMusicFile(file);
    if (stream == nullptr) return -1;
    SDL_ClearError();
    SDL_RWops* rw = StreamOver(stream);
    // As MP3 whatever its first bytes: its decoder skips junk before the
    // first frame, which the mixer's own guess at the format does not.
    if (rw != nullptr) s.music = Mix_LoadMUSType_RW(rw, MUS_MP3, 1);
    if (s.music == nullptr) {
        kitcore::ReportRefusedMusic(file, kitcore::SdlSays(MixerGaveNoReason).c_str());
        return -1;
    }
    return Mix_PlayMusic(s.music, playType == PlayLoop ? -1 : 0) == 0 ? 0 : -1;
}

int StopCurrentMusic()
{
    if (S().audio) Mix_HaltMusic();
    return 0;
}

bool sdlkit::GetShownWindow(ShownWindow& window)
{
    SDL_Window* w = S().window;
    if (w == nullptr) return false;
    window.title = SDL_GetWindowTitle(w);
    SDL_GetWindowSize(w, &window.width, &window.height);
    return true;
}

long long sdlkit::DecodedSoundBytes()
{
    long long bytes = 0;
    for (const Sound& snd : S().sounds)
        if (snd.chunk != nullptr) bytes += snd.chunk->alen;
    return bytes;
}

// Control of the test backend: scripted input, a fake clock, recorded calls
// and optional real pixels. Linked only into tests and the headless runner.
#pragma once

#include <string>
#include <vector>

namespace testkit {

// One recorded kit call. `op` is the operation's name ("DrawTextAt",
// "PlaySoundHandle", ...); `args` its integer arguments in order (doubles are
// recorded in `reals`); `text` a text or file argument converted to UTF-8;
// `clock` the fake clock when the call was made.
struct Call {
    std::string op;
    int clock = 0;
    std::vector<long long> args;
    std::vector<double> reals;
    std::string text;
};

// Back to the state of a fresh process: no images, sounds, keys, calls;
// clock 0; start succeeds; window open; pixels off.
void Reset();

// Input for the following polls.
void SetKeyDown(int scanCode, bool down);
void ReleaseAllKeys();
void SetPadBits(int bits);

// Clock. GetMilliseconds returns the current time, then adds the auto step.
void SetClock(int ms);
void AdvanceClock(int ms);
void SetClockAutoStep(int ms);
int Clock();  // the time now; unlike GetMilliseconds, not a read the kit sees
// Time spent inside the kit: each ClearDrawTarget (so, each frame's update
// and draw) and each FlipScreen moves the clock on by this much.
void SetFrameCost(int ms);
void SetFlipCost(int ms);
// Off by default. When on, ProcessMessage sleeps as the real window's does,
// by moving the clock: only while a drawn frame waits for its flip.
void SetPacedSleeps(bool on);

// Failure injection and window state.
void SetStartFails(bool fails);
void SetWindowClosed(bool closed);

// Recording.
const std::vector<Call>& Calls();
void ClearCalls();
void SetRecording(bool on);  // on after Reset
std::vector<Call> CallsNamed(const std::string& op);

// Real pixels: off by default. When on, every draw touches an off-screen
// RGB565 frame, with the same drawing code as the window.
void SetPixels(bool on);
bool SavePng(const char* path);      // the last flipped frame, 320x240 (or the screen size)
unsigned int PixelAt(int x, int y);  // RGB565 of the last flipped frame
int FlipCount();
// The size of an image, loaded or made; false for a handle that is none.
bool ImageSize(int handle, int& width, int& height);

// Shift-JIS to UTF-8, as the kit reads texts.
std::string SjisToUtf8(const char* sjis);

}  // namespace testkit

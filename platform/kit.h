// The game's one window onto the platform: window, drawing, text, images,
// sound, input, the clock and the lines it says to the player on stderr.
// Only platform/ implements these; the game calls nothing else outside the
// C++ standard library.
#pragma once

#include <cstdio>

// Start and end, window messages.
int StartLibrary();  // -1 on failure
int EndLibrary();
int ProcessMessage();  // 0 while the game may go on

// Window and screen.
int ChangeWindowMode(int windowed);
int SetWindowScale(double scale);
int SetScreenMode(int width, int height, int colorBits, int refreshRate);
int SetWindowTitle(const char* title);
int SetLogFileFlag(int on);

// DirectInput scan codes of the keys the game reads.
enum ScanCode {
    KeyEscape = 1,
    KeyA = 30,
    KeyD = 32,
    KeyZ = 44,
    KeyX = 45,
    KeyC = 46,
    KeyUp = 200,
    KeyLeft = 203,
    KeyRight = 205,
    KeyDown = 208,
};

// Clock and input.
int GetMilliseconds();
int IsKeyDown(int scanCode);  // a ScanCode
int GetPadBits(int pad);      // PadBits of the first joypad, 0 without one

// The first joypad's bits: its directions and buttons 1, 2, 3, 4 and 6.
enum PadBit {
    PadDown = 0x1,
    PadLeft = 0x2,
    PadRight = 0x4,
    PadUp = 0x8,
    PadButton1 = 0x10,
    PadButton2 = 0x20,
    PadButton3 = 0x40,
    PadButton4 = 0x80,
    PadButton6 = 0x200,
};

// Colors and blending. A color value is an RGB565 pixel.
enum BlendMode {
    BlendNormal = 0,
    BlendAlpha = 1,  // by the factor, 0-255
    BlendAdd = 2,    // the source scaled by the factor
};
unsigned int MakeColor(int red, int green, int blue);
int SetBlendMode(int mode, int factor);  // a BlendMode

// Draw targets. -2 is the back buffer.
constexpr int BackBuffer = -2;
int SetDrawableGraphFlag(int flag);
int CreateBlankGraph(int width, int height);
int SetDrawTarget(int graph);
int ClearDrawTarget();
int FlipScreen();

// Images. Handles are positive; -1 reports a failed load; 0 is never an image.
int SetTransparentColor(int red, int green, int blue);
int LoadGraphFile(const char* file);
int LoadDivGraphFile(const char* file, int count, int across, int down, int width, int height, int* handles);
int DrawGraphAt(int x, int y, int graph, int transparent);
int DrawGraphStretched(int x1, int y1, int x2, int y2, int graph, int transparent);
int DrawGraphRotated(int x, int y, double scale, double angle, int graph, int transparent, int mirrored);
int DrawRectBox(int x1, int y1, int x2, int y2, unsigned int color, int fill);  // x1<=x<x2, y1<=y<y2
int DrawDot(int x, int y, unsigned int color);

// The default font and Shift-JIS text.
int SetDefaultFontFace(const char* face, int charset);
int SetDefaultFontSize(int size);
int SetDefaultFontThickness(int thickness);
int DrawTextAt(int x, int y, const char* text, unsigned int color, unsigned int edgeColor);
int GetTextWidth(const char* text, int lengthInBytes);
// The first byte of a double-byte Shift-JIS character. Its second byte may be
// any of 0x40-0xFC, '\\' (0x5C) among them, so it is never a byte of its own.
inline bool IsSjisLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Sound effects and music.
int LoadSoundFile(const char* path, int buffers);
enum PlayType {
    PlayBackground = 1,
    PlayLoop = 3,
};
int PlaySoundHandle(int handle, int playType, int fromStart);  // a PlayType
// Stops and frees a loaded sound; its handle then names nothing, and no later
// load takes it again.
int DeleteSoundHandle(int handle);
int PlayMusicFile(const char* file, int playType);
int StopCurrentMusic();

// A data file opened for reading (closed with std::fclose), or nullptr when
// it is missing, cannot be opened, or is not a regular file: a FIFO or a
// device would block the game on its first read. Says nothing itself.
std::FILE* OpenDataFile(const char* file);

// A data file the game could not use, in one line on stderr that starts with
// the program's name: "<file> was not found in <folder>; <consequence>", or
// "<file> in <folder> cannot be read (<reason>); <consequence>", the reason
// being what its last load found: the system's words, what the file is when
// it is not a regular file, or its decoder's. The file is named the game's
// way (Shift-JIS, "sound\\x.ogg"). `ifMissing`, when given, follows the
// consequence only when the file is not there at all.
void ReportUnusableFile(const char* file, const char* consequence, const char* ifMissing = nullptr);

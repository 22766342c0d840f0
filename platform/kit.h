// The game's one window onto the platform: window, drawing, text, images,
// sound, input and the clock. Only platform/ implements these; the game calls
// nothing else outside the C++ standard library.
#pragma once

#include <cstdint>

// Start and end, window messages.
int StartLibrary();                 // -1 on failure
int EndLibrary();
int ProcessMessage();               // 0 while the game may go on

// Window and screen.
int ChangeWindowMode(int windowed);
int SetWindowScale(double scale);
int SetScreenMode(int width, int height, int colourBits, int refreshRate);
int SetWindowTitle(const char* title);
int SetLogFileFlag(int on);

// Clock and input.
int GetMilliseconds(int unused);
int IsKeyDown(int scanCode);        // DirectInput scan codes (1 Esc, 30 A, 45 X, 200 Up ...)
int GetPadBits(int pad);            // bits of the first joypad, 0 without one

// Colours and blending. A colour value is an RGB565 pixel.
unsigned int MakeColor(int red, int green, int blue);
int SetBlendMode(int mode, int factor);   // 0 normal, 1 alpha, 2 additive

// Draw targets. -2 is the back buffer.
constexpr int BackBuffer = -2;
int SetDrawableGraphFlag(int flag);
int CreateBlankGraph(int width, int height, int alpha);
int SetDrawTarget(int graph);
int ClearDrawTarget();
int FlipScreen();

// Images. Handles are positive; -1 reports a failed load; 0 is never an image.
int SetTransparentColor(int red, int green, int blue);
int LoadGraphFile(const char* file, int reverse);
int LoadDivGraphFile(const char* file, int count, int across, int down, int width, int height,
                     int* handles, int reverse);
int DrawGraphAt(int x, int y, int graph, int transparent);
int DrawGraphStretched(int x1, int y1, int x2, int y2, int graph, int transparent);
int DrawGraphRotated(int x, int y, double scale, double angle, int graph, int transparent,
                     int mirrored);
int DrawRectBox(int x1, int y1, int x2, int y2, unsigned int colour, int fill);  // x1<=x<x2, y1<=y<y2
int DrawDot(int x, int y, unsigned int colour);

// The default font and Shift-JIS text.
int SetDefaultFontFace(const char* face, int charset);
int SetDefaultFontSize(int size);
int SetDefaultFontThickness(int thickness);
int DrawTextAt(int x, int y, const char* text, unsigned int colour, unsigned int edgeColour);
int GetTextWidth(const char* text, int lengthInBytes, int vertical);

// Sound effects and music.
int LoadSoundFile(const char* path, int buffers, int unused);
int PlaySoundHandle(int handle, int playType, int fromStart);   // type 1 background, 3 loop
int PlayMusicFile(const char* file, int playType);
int StopCurrentMusic();

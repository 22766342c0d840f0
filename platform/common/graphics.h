// Image handles, the back buffer and the draw target, shared by both backends.
// Handles are resolved here; unknown handles (0, -1, ...) are ignored.
#pragma once

#include <string>

#include "platform/common/pixels.h"

namespace kitcore {

// Back to start-up: no images, 640x480 screen, back buffer as target,
// no transparent color, normal blending.
void ResetGraphics();

void SetScreenSize(int width, int height);
int ScreenWidth();
int ScreenHeight();
Image& BackBufferImage();  // sized to the screen

// Files named the game's way ("sound\\x.ogg") opened the local way.
std::string LocalPath(const char* file);

void SetTransparentKey(int red, int green, int blue);
void SetDrawableFlag(int flag);

int LoadImage(const char* file);  // handle, or -1
int LoadTiles(const char* file, int count, int across, int down, int width, int height,
              int* handles);  // 0, or -1 with nothing filled
int CreateBlank(int width, int height);
Image* FindImage(int handle);  // nullptr for a handle that is none

int SelectTarget(int handle);  // -1 for a handle that cannot be a target
Image* Target();

void DrawAt(int x, int y, int handle, int transparent);
void DrawStretched(int x1, int y1, int x2, int y2, int handle, int transparent);
void DrawRotated(int x, int y, double scale, double angle, int handle, int transparent, int mirrored);
void DrawBox(int x1, int y1, int x2, int y2, unsigned int color, int fill);
void DrawPoint(int x, int y, unsigned int color);
void ClearTarget();

}  // namespace kitcore

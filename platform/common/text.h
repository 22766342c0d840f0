// The default font: resolved through fontconfig, rendered with SDL_ttf
// without antialiasing, texts cached by their Shift-JIS bytes.
#pragma once

#include <string>

#include "platform/common/pixels.h"

namespace kitcore {

void SetFontFace(const char* sjisFace);
void SetFontSize(int size);
void SetFontThickness(int thickness);
// Back to the start-up font settings; rendered texts stay cached.
void ResetFontSettings();
// Back to start-up entirely: the font closed, the cache emptied, the
// settings as they were.
void CloseFont();

// Width in pixels of the first `length` bytes (stops at a NUL).
int TextWidth(const char* sjis, int length);
// UTF-8 of a whole text, from the cache.
const std::string& TextUtf8(const char* sjis);
void DrawText(Image& dst, int x, int y, const char* sjis, uint16_t color);

}  // namespace kitcore

/*
 * Draws text in palette colors. TextColor holds the current index into the 32-entry palette;
 * SelectTextColor sets it and each PutText reads it, so the menu helper leaves it changed for
 * later text. Centered, menu and wrapped text all end in PutText.
 */
#include "frame/text.h"

#include <cstdio>
#include <cstring>

#include "platform/kit.h"

// Four colors a row, so that a row starts at a multiple of four.
// clang-format off
const RgbColor TextPalette[TextPaletteSize] = {
    {0, 0, 0},       {255, 255, 255}, {128, 128, 128}, {255, 128, 0},
    {192, 0, 0},     {0, 128, 64},    {0, 0, 255},     {128, 64, 0},
    {96, 96, 96},    {192, 192, 192}, {255, 0, 255},   {255, 255, 0},
    {255, 64, 64},   {0, 255, 0},     {0, 255, 255},   {192, 128, 64},
    {0, 0, 0},       {175, 255, 255}, {160, 160, 160}, {220, 100, 0},
    {240, 0, 0},     {0, 112, 0},     {64, 128, 255},  {200, 100, 0},
    {120, 100, 100}, {232, 208, 192}, {165, 0, 255},   {200, 200, 0},
    {180, 70, 50},   {0, 220, 100},   {100, 170, 200}, {200, 170, 70},
};
// clang-format on

int TextColor = ColorWhite;

namespace {
constexpr int MenuMaxItems = 20;
constexpr int MenuLineHeight = 12;
constexpr int WrapLineHeight = 11;
constexpr int LineBufferSize = 256;
}  // namespace

void SelectTextColor(int index)
{
    TextColor = index;
}

void PutText(int x, int y, const char* text)
{
    const RgbColor& c = TextPalette[TextColor];
    DrawTextAt(x, y, text, MakeColor(c.red, c.green, c.blue), 0);
}

void PutTextCentered(int x, int y, const char* text)
{
    // An empty text draws nothing. Otherwise x moves left by half the width; for example, a
    // 64-pixel text centered at 160 starts at 128.
    const int n = static_cast<int>(std::strlen(text));
    if (n == 0) {
        return;
    }
    const int w = GetTextWidth(text, n);
    PutText(x - w / 2, y, text);
}

void PutMenuList(int x, int y, const char* const* items, int cursor)
{
    char line[LineBufferSize];
    // Stops at the first null or empty item, or after 20 rows. The last row drawn leaves TextColor
    // cyan or white.
    for (int i = 0; i < MenuMaxItems; ++i) {
        if (items[i] == nullptr || items[i][0] == '\0') {
            return;
        }
        // Both prefixes are three bytes, so the items line up.
        if (i == cursor) {
            std::snprintf(line, sizeof line, "＞ %s", items[i]);
            SelectTextColor(ColorCyan);
        } else {
            std::snprintf(line, sizeof line, "   %s", items[i]);
            SelectTextColor(ColorWhite);
        }
        PutText(x, y + MenuLineHeight * i, line);
    }
}

// Cuts by bytes only; callers pass texts of two-byte characters and an even
// line length, so no character is split.
void PutTextWrapped(int x, int y, int bytesPerLine, const char* text)
{
    // Clamps the width to 1..255 so that a line plus its terminator fits the buffer.
    if (bytesPerLine > LineBufferSize - 1) {
        bytesPerLine = LineBufferSize - 1;
    }
    if (bytesPerLine < 1) {
        bytesPerLine = 1;
    }
    char line[LineBufferSize];
    const char* p = text;
    for (int k = 0;; ++k) {
        // Clearing first keeps the line terminated, since strncpy adds no terminator when the
        // source is longer than the count.
        std::memset(line, 0, sizeof line);
        std::strncpy(line, p, static_cast<size_t>(bytesPerLine));
        PutText(x, y + WrapLineHeight * k, line);
        // Ends once the rest fits; for example, 25 bytes at 10 a line draw 10, 10, then 5. An
        // empty text draws one empty line.
        if (std::strlen(p) <= static_cast<size_t>(bytesPerLine)) {
            return;
        }
        p += bytesPerLine;
    }
}

void ResetTextState()
{
    TextColor = ColorWhite;
}

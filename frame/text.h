// Palette text: plain, centred, menu lists and byte-wrapped lines.
#pragma once

struct RgbColor {
    unsigned char red, green, blue;
};

// The palette indexes the game draws with, by their color.
enum PaletteColor {
    ColorBlack = 0,
    ColorWhite = 1,
    ColorOrange = 3,
    ColorDarkRed = 4,
    ColorBlue = 6,
    ColorYellow = 11,
    ColorLightRed = 12,
    ColorCyan = 14,
};

constexpr int TextPaletteSize = 32;
extern const RgbColor TextPalette[TextPaletteSize];
extern int TextColor;  // current palette index, white at start

void SelectTextColor(int index);
void PutText(int x, int y, const char* text);
void PutTextCentered(int x, int y, const char* text);
// items ends with a null pointer or an empty text; at most 20 are drawn.
void PutMenuList(int x, int y, const char* const* items, int cursor);
void PutTextWrapped(int x, int y, int bytesPerLine, const char* text);

void ResetTextState();

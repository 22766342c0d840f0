// Palette text: plain, centred, menu lists and byte-wrapped lines.
#pragma once

struct PaletteColor {
    unsigned char red, green, blue;
};

// The palette indexes the game draws with, by their colour.
enum PaletteColour {
    ColourBlack = 0,
    ColourWhite = 1,
    ColourOrange = 3,
    ColourDarkRed = 4,
    ColourBlue = 6,
    ColourYellow = 11,
    ColourLightRed = 12,
    ColourCyan = 14,
};

constexpr int TextPaletteSize = 32;
extern const PaletteColor TextPalette[TextPaletteSize];
extern int TextColor;  // current palette index, white at start

void SelectTextColor(int index);
void PutText(int x, int y, const char* text);
void PutTextCentered(int x, int y, const char* text);
// items ends with a null pointer or an empty text; at most 20 are drawn.
void PutMenuList(int x, int y, const char* const* items, int cursor);
void PutTextWrapped(int x, int y, int bytesPerLine, const char* text);

void ResetTextState();

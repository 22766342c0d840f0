// RGB pictures, the hand-drawn sprite grids they are made from, and the two
// file formats the game reads them in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row, top row first

    Image() = default;
    Image(int w, int h, Rgb fill) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    Rgb& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Rgb& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Builds a tile sheet from a sheet description; unused tiles stay magenta.
void BuildSheets(const std::string& sheetsPath, const std::string& spriteDir, const std::string& outDir);

std::string EncodePngRgb(const Image& image);

}  // namespace datagen

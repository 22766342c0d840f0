// What a PNG's compressed streams inflate to, measured with zlib on the
// file's own bytes before its decoder sees them: the text and colour
// profiles before the image data against one bound for them all
// (MostPngInflatedText), the image data against the size of the picture's
// rows. libpng inflates both, the rest of the image data too, with nothing
// in between that the game could stop.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>

namespace kitcore {

// Before the chunks are read: the sizing pass needs only the header, and
// lets libpng skip the text and colour profiles the game measures itself,
// uninflated.
void SkipPngTexts(png_structp png);

// The picture as its header gives it, once libpng has read it.
struct PngLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    int depth = 0;   // bits a sample
    int colors = 0;  // PNG_COLOR_TYPE_*
    bool interlaced = false;
};

// The bytes the image data inflates to for every row, its filter byte
// included: for Adam7, each of the seven passes that holds a pixel.
uint64_t PngImageDataSize(const PngLayout& layout);

struct PngStreams {
    enum Verdict {
        Fits,
        TextPastBound,      // `inflated` is how far the game got before it stopped
        ImageDataPastRows,  // the image data's stream goes on after the last row
    } verdict = Fits;
    uint64_t inflated = 0;
};

// The whole file, whose chunks up to the image data libpng has read without
// an error. Each stream is inflated once, and no further than the bound or
// the rows, whatever the file claims.
PngStreams MeasurePngStreams(const unsigned char* bytes, size_t size, const PngLayout& layout);

}  // namespace kitcore

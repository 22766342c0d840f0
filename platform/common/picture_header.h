// The size a picture claims, found from its bytes before anything is
// decoded: a small file can claim a picture that takes gigabytes. PNG and
// JPEG are sized by their own decoder libraries, as the loader will size
// them, so that no header the decoder takes can slip past the bound.
#pragma once

#include <cstddef>
#include <string>

namespace kitcore {

// The game's sheets are a few hundred pixels a side and its screen at most
// 640x480; nothing larger is ever drawn.
constexpr long LargestPictureSide = 2048;
// Four times the largest picture raw (2048x2048, four bytes a pixel): more
// is never a picture the game can use, and is not read into memory.
constexpr long LargestPictureFile = 64L << 20;
// Each scan of a JPEG is a pass over the whole picture, and its decoder
// takes any number of them: a few bytes a scan, a small file could keep it
// busy for minutes. Real pictures have a dozen at most.
constexpr long MostJpegScans = 500;
// What libpng keeps of a PNG's ancillary chunks before its image data: by
// its own defaults 1000 text chunks of 8 MB each, which a file can ask for
// with 8 KB of deflate a chunk. The game lets a picture hold 16 text chunks
// (tEXt, zTXt, iTXt, and suggested palettes, which count with them) and 2 MiB
// a chunk, a text once inflated or a colour profile: some 36 MiB kept at
// most, where real pictures carry a few texts and XMP or a colour profile of
// hundreds of KB.
constexpr long MostPngTextChunks = 16;
constexpr long LargestPngChunk = 2L << 20;

enum class PictureFormat { Png, Bmp, Jpeg };

struct PictureHeader {
    enum Verdict {
        Usable,      // one of the formats, and not too large
        NotPicture,  // not PNG, BMP or JPEG
        CutShort,    // it ends inside the header that gives its size
        TooLarge,
        TooManyScans,    // a JPEG with more than MostJpegScans
        PastChunkBound,  // a PNG past MostPngTextChunks or LargestPngChunk: `refusal` has libpng's words
        Refused,         // its decoder refuses the header: `refusal` says why
    } verdict = NotPicture;
    PictureFormat format = PictureFormat::Png;
    long width = 0;  // as the decoder will take it
    long height = 0;
    std::string refusal;
};

// The whole file's bytes: the same bytes go to the decoder afterwards.
PictureHeader ReadPictureHeader(const unsigned char* bytes, size_t size);

}  // namespace kitcore

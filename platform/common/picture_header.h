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
// What a PNG's compressed text and colour profiles before its image data
// may inflate to, all together: libpng keeps them whole, up to 8 MB a chunk
// and a thousand chunks, which a file can ask for with 8 KB of deflate a
// chunk. Real pictures carry a few KB of them, a large colour profile some
// hundreds of KB.
constexpr long MostPngInflatedText = 4L << 20;

enum class PictureFormat { Png, Bmp, Jpeg };

struct PictureHeader {
    enum Verdict {
        Usable,      // one of the formats, and not too large
        NotPicture,  // not PNG, BMP or JPEG
        CutShort,    // it ends inside the header that gives its size
        TooLarge,
        TooManyScans,       // a JPEG with more than MostJpegScans
        TextPastBound,      // a PNG whose compressed text inflates past MostPngInflatedText
        ImageDataPastRows,  // a PNG whose image data goes on after its last row
        Refused,            // its decoder refuses the header: `refusal` says why
    } verdict = NotPicture;
    PictureFormat format = PictureFormat::Png;
    long width = 0;  // as the decoder will take it
    long height = 0;
    long inflated = 0;  // TextPastBound: how far the game inflated before it stopped
    std::string refusal;
};

// The whole file's bytes: the same bytes go to the decoder afterwards.
PictureHeader ReadPictureHeader(const unsigned char* bytes, size_t size);

}  // namespace kitcore

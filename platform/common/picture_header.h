// The size a picture claims, read from its header before anything is
// decoded: a small file can claim a picture that takes gigabytes.
#pragma once

#include <cstdio>

namespace kitcore {

// The game's sheets are a few hundred pixels a side and its screen at most
// 640x480; nothing larger is ever drawn.
constexpr long LargestPictureSide = 2048;

enum class PictureFormat { Png, Bmp, Jpeg };

struct PictureHeader {
    enum Verdict {
        Usable,      // one of the formats, and not too large
        NotPicture,  // not PNG, BMP or JPEG
        CutShort,    // it ends inside the header that gives its size
        TooLarge,
        ReadError,  // `error` is the system's errno
    } verdict = NotPicture;
    PictureFormat format = PictureFormat::Png;
    long width = 0;   // as claimed; 0 when the header gives none (the
    long height = 0;  // decoder then refuses it itself)
    int error = 0;
};

// Reads from the start of the file; where it leaves the file is undefined.
PictureHeader ReadPictureHeader(std::FILE* stream);

}  // namespace kitcore

// A look at a music file before the decoder gets it: a file that is not MP3
// would have the decoder complain hundreds of times a second, and one cut
// short would play what it holds with only the decoder's own warning.
#pragma once

#include <cstdio>

namespace kitcore {

enum class Mp3Check {
    // After any ID3v2 tags, and any junk the decoder skips (up to 64 KiB),
    // a whole MPEG audio frame, and the frames after it follow one another
    // to the end of the file or to data that is no frame (an ID3v1 tag).
    Whole,
    // As Whole, but its last frame runs past the end of the file: it plays
    // as far as it goes.
    CutInLastFrame,
    // It starts like one (a tag or a frame header) but ends before its
    // first frame does.
    CutShort,
    NotMp3,
    ReadError,  // errno says why
};

// Reads the open file from its start; where it leaves the file is undefined.
Mp3Check CheckMp3(std::FILE* stream);

}  // namespace kitcore

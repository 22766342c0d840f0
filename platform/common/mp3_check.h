// A quick look at a music file before the decoder gets it: a file that is
// not MP3 would have the decoder complain hundreds of times a second.
#pragma once

#include <string>

namespace kitcore {

enum class Mp3Check {
    // The file starts, after any ID3v2 tags, with a whole MPEG audio frame,
    // and the next frame's header, if any, follows where the first ends.
    Whole,
    // It starts like one (a tag or a frame header) but ends before its first
    // frame does.
    CutShort,
    NotMp3,  // or not there at all
};

Mp3Check CheckMp3File(const std::string& localPath);

}  // namespace kitcore

// A quick look at a music file before the decoder gets it: a file that is
// not MP3 would have the decoder complain hundreds of times a second.
#pragma once

#include <string>

namespace kitcore {

// True when the file starts, after any ID3v2 tags, with a whole MPEG audio
// frame, and the next frame's header, if any, follows where the first ends.
bool LooksLikeMp3File(const std::string& localPath);

}  // namespace kitcore

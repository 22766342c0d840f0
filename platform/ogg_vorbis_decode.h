// An Ogg Vorbis sound effect decoded by the game itself, once, in order,
// from its first page to its last, with libvorbis: nothing searches the file
// or seeks in it, and the mixer is handed only the samples. Before a sample
// is decoded, the file must be whole pages (see ogg_pages.h), and every
// link's headers are read and held against the bounds.
#pragma once

#include <string>
#include <vector>

namespace sdlkit {

// "" and, in `wav`, the sound as a 16-bit PCM WAV at its own rate and
// channels, the samples as libvorbisfile gives them; else why the file is
// refused, and `wav` is empty. Chained links play one after another; a
// link whose rate or channels differ from the first's is refused.
std::string DecodeOggVorbis(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& wav);

}  // namespace sdlkit

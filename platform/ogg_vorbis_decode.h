// An Ogg Vorbis sound effect decoded by the game itself, once, in order,
// from its first page to its last, with libvorbis: nothing searches the file
// or seeks in it, and the mixer is handed only the samples. Before a sample
// is decoded, the file must be whole pages (see ogg_pages.h), and every
// link's headers are read and held against the bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sdlkit {

// What takes a sound's samples as they are decoded. Each returns "" to go
// on, else why it cannot, which ends the decode with that reason.
class DecodedSamples {
public:
    // Once, before any samples: every link's rate and channels.
    virtual std::string Start(int channels, unsigned long rate) = 0;
    // 16-bit samples as libvorbisfile gives them, channels interleaved.
    virtual std::string Take(const int16_t* samples, size_t frames) = 0;

protected:
    ~DecodedSamples() = default;
};

// "" once the whole sound went to `samples`; else why the file is refused.
// Chained links play one after another; a link whose rate or channels
// differ from the first's is refused.
std::string DecodeOggVorbis(const std::vector<unsigned char>& bytes, DecodedSamples& samples);

}  // namespace sdlkit

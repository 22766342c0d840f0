// Encoding rendered sample buffers into the game's sound and music formats.
#pragma once

#include <string>
#include <vector>

namespace datagen {

// A sample that is not a finite number stops either encoder with an error
// naming the output, the file the image is for.

// Mono samples in -1..1 at 44.1 kHz to an Ogg Vorbis file image.
std::string EncodeOggVorbis(const std::vector<float>& mono, int serial, const std::string& output);

// Interleaved stereo samples in -1..1 at 44.1 kHz to a 128 kbps MP3 file
// image whose first frame carries the encoder delay and padding, so players
// that honour it can loop without a gap.
std::string EncodeMp3(const std::vector<float>& left, const std::vector<float>& right, const std::string& output);

}  // namespace datagen

// How long a sound effect would last once the mixer has decoded it, found
// before the mixer sees it: the mixer keeps every sound decoded whole at the
// device's format, so a few kilobytes of Ogg Vorbis silence would take
// gigabytes, and a WAV at a rate of a few hertz grows by the ratio to the
// device's rate.
#pragma once

#include <string>
#include <vector>

namespace sdlkit {

// The game's longest effect lasts under two seconds; 30 s of the device's
// audio is 5 MiB at 44.1 kHz stereo.
constexpr int LongestSoundSeconds = 30;
// Past this, each second of a sound costs its decoder more work for nothing:
// the mixer brings it down to the device's rate.
constexpr long HighestSoundRate = 192000;
// Three times 30 s of CD-quality stereo. A WAV is decoded whole to be
// measured, to at most four times its size (ADPCM).
constexpr long long LargestSoundFile = 16LL << 20;

// "" when a whole file's bytes are an Ogg Vorbis or WAV sound that lasts at
// most LongestSoundSeconds, sampled at most at HighestSoundRate; else why
// not. Each format is measured by the decoder the mixer will use on the same
// bytes.
std::string SoundProblem(const std::vector<unsigned char>& bytes);

}  // namespace sdlkit

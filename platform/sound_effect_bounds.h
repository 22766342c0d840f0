// What a sound effect file may hold. The mixer keeps every sound decoded
// whole at the device's format, so a few kilobytes that play for minutes, or
// a header that makes a decoder allocate gigabytes, are refused before that.
#pragma once

#include <string>

namespace sdlkit {

// The game's longest effect lasts under two seconds; 30 s of the device's
// audio is 5 MiB at 44.1 kHz stereo.
constexpr int LongestSoundSeconds = 30;
// Past this, each second of a sound costs its decoder more work for nothing:
// the mixer brings it down to the device's rate.
constexpr long HighestSoundRate = 192000;
// The mixer converts at most 8 channels to the device's.
constexpr int MostSoundChannels = 8;
// Decoding work goes by the samples of all channels together: at most 30 s
// of 192 kHz stereo.
constexpr long long MostSoundSamples = 2LL * LongestSoundSeconds * HighestSoundRate;
// A sound effect is one Ogg stream, or a few chained.
constexpr int MostOggStreams = 64;
// What libvorbis allocates from the setup headers, all links together:
// codebook entries, their vectors' values, and the values of the residues'
// decode maps. The encoder writes at most 19,413 entries, 85,928 values and
// 400 map values (the encoder sweep in the tests); at these bounds
// libvorbis holds some 4 MB for each kind and readies it in some 20 ms.
constexpr unsigned long long MostCodebookEntries = 1ULL << 18;
constexpr unsigned long long MostCodebookValues = 1ULL << 20;
constexpr unsigned long long MostResidueMapValues = 1ULL << 18;
// Three times 30 s of CD-quality stereo. A WAV is decoded whole to be
// measured, to at most four times its size (ADPCM).
constexpr long long LargestSoundFile = 16LL << 20;

// "" when within the bound, else why not, in the line's words.
std::string ChannelProblem(int channels);
std::string RateProblem(unsigned long rate);

}  // namespace sdlkit

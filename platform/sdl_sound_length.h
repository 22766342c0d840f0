// How long a sound effect would last once the mixer has decoded it, found
// before the mixer sees it: the mixer keeps every sound decoded whole at the
// device's format, so a few kilobytes of Ogg Vorbis silence would take
// gigabytes, and a WAV at a rate of a few hertz grows by the ratio to the
// device's rate. Before that, what the headers declare: channels the mixer
// cannot play, and codebooks that libvorbis would allocate gigabytes for.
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
// The mixer converts at most 8 channels to the device's (it refuses more,
// Ogg Vorbis and WAV alike, once it has decoded the file whole).
constexpr int MostSoundChannels = 8;
// An Ogg Vorbis sound is decoded to be measured: the work goes by the
// samples of all its channels together, bounded at 30 s of 192 kHz stereo.
constexpr long long MostSoundSamples = 2LL * LongestSoundSeconds * HighestSoundRate;
// A sound effect is one Ogg stream, or a few chained. libvorbis takes time
// that grows with the square of the streams begun side by side.
constexpr int MostOggStreams = 64;
// Codebook entries and their vectors' values, all setup headers together:
// libvorbis's encoder writes at most 19,413 entries and 85,928 values (6
// channels at 44.1 kHz, quality 0.9). At these bounds libvorbis holds some
// 4 MB for each and takes some 20 ms to ready the entries, which a load
// does twice (the measure, then the mixer).
constexpr unsigned long long MostCodebookEntries = 1ULL << 18;
constexpr unsigned long long MostCodebookValues = 1ULL << 20;
// Three times 30 s of CD-quality stereo. A WAV is decoded whole to be
// measured, to at most four times its size (ADPCM).
constexpr long long LargestSoundFile = 16LL << 20;

// "" when a whole file's bytes are an Ogg Vorbis or WAV sound within the
// bounds above; else why not. Each format is measured by the decoder the
// mixer will use on the same bytes, after what its headers declare.
std::string SoundProblem(const std::vector<unsigned char>& bytes);

}  // namespace sdlkit

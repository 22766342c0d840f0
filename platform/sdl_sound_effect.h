// A sound effect file checked, and made ready for the mixer, before the mixer
// sees it: the mixer keeps every sound decoded whole at the device's format,
// so a few kilobytes that play for minutes, or a header that makes a decoder
// allocate gigabytes, are refused first (sound_effect_bounds.h).
#pragma once

#include <string>
#include <vector>

#include "platform/sound_effect_bounds.h"

namespace sdlkit {

// The mixer's device, which every sound is converted to before the mixer
// gets it.
struct MixerFormat {
    int frequency = 0;
    int channels = 0;
};

// "" when a whole file's bytes are an Ogg Vorbis or WAV sound within the
// bounds, and `bytes` then holds what the mixer is to load: the sound
// decoded, once, and converted to the device's rate and channels, as a
// 16-bit WAV. Else why not.
std::string ReadySoundForMixer(std::vector<unsigned char>& bytes, const MixerFormat& mixer);

}  // namespace sdlkit

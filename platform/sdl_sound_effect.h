// A sound effect file checked, and made ready for the mixer, before the mixer
// sees it: the mixer keeps every sound decoded whole at the device's format,
// so a few kilobytes that play for minutes, or a header that makes a decoder
// allocate gigabytes, are refused first (sound_effect_bounds.h).
#pragma once

#include <string>
#include <vector>

#include "platform/sound_effect_bounds.h"

namespace sdlkit {

// "" when a whole file's bytes are an Ogg Vorbis or WAV sound within the
// bounds, and `bytes` then holds what the mixer is to load: a WAV as it
// was, an Ogg Vorbis sound decoded to a WAV. Else why not.
std::string ReadySoundForMixer(std::vector<unsigned char>& bytes);

}  // namespace sdlkit

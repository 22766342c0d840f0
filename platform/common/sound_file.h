// What the kit takes as a sound effect: Ogg or WAV, told by the first bytes.
// The mixer would take any format it has a decoder for, some of which play
// for hours from a few bytes; both backends refuse the rest alike.
#pragma once

#include <cstddef>

namespace kitcore {

enum class SoundFormat { None, Ogg, Wav };

// From the file's first bytes (12 are enough).
SoundFormat SoundFormatOf(const unsigned char* head, size_t size);

// Why a file of SoundFormat::None is refused.
extern const char* const NotASound;

}  // namespace kitcore

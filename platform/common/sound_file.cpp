/*
 * Tells a sound effect's format from its first bytes: an Ogg capture pattern, or a RIFF header
 * whose bytes 8 to 11 read WAVE.
 */
#include "platform/common/sound_file.h"

#include <cstring>

namespace kitcore {

const char* const NotASound = "it is not an Ogg or WAV sound";

SoundFormat SoundFormatOf(const unsigned char* head, size_t size)
{
    if (size >= 4 && std::memcmp(head, "OggS", 4) == 0) return SoundFormat::Ogg;
    if (size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return SoundFormat::Wav;
    return SoundFormat::None;
}

}  // namespace kitcore

// Any bytes as a sound effect file, through the kit's whole check: the Ogg
// pages walked, every link's headers read, the sound decoded, and the WAV
// the mixer would be handed read back by SDL's WAV decoder within the same
// bounds. The memory limits ./test runs this under catch a decoder
// allocating past the bounds before it could be looked at here.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl_sound_effect.h"

namespace {

void Check(bool holds)
{
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    const bool ogg = size >= 4 && std::string(reinterpret_cast<const char*>(data), 4) == "OggS";
    const std::string problem = sdlkit::ReadySoundForMixer(bytes);
    // The header reader reads as libvorbis does, so libvorbis never refuses
    // what it took.
    Check(problem.find("libvorbis refuses") == std::string::npos);
    if (!problem.empty() || !ogg) return 0;
    Check(sdlkit::ReadySoundForMixer(bytes).empty());
    return 0;
}

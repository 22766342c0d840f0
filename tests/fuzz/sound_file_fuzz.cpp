// Any bytes as a sound effect file, through the kit's whole check: the Ogg
// pages walked, every link's headers read, the sound decoded, and the WAV
// the mixer would be handed read back by SDL's WAV decoder within the same
// bounds. The memory limits ./test runs this under catch a decoder
// allocating past the bounds before it could be looked at here.
//
// A change to a page fails its checksum, and the walk stops there: most
// mutations have their pages' checksums set anew, so that the fuzzer gets
// past the walk to the headers and the decoder.
#include <ogg/ogg.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl_sound_effect.h"

namespace {

void Check(bool holds)
{
    if (!holds) std::abort();
}

// Sets the checksum of each whole page back to back from the start.
void Reseal(uint8_t* data, size_t size)
{
    for (size_t at = 0; at + 27 <= size && std::memcmp(data + at, "OggS", 4) == 0;) {
        ogg_page page;
        page.header = data + at;
        page.header_len = 27 + data[at + 26];
        if (at + static_cast<size_t>(page.header_len) > size) return;
        page.body = page.header + page.header_len;
        page.body_len = 0;
        for (long i = 0; i < data[at + 26]; ++i) page.body_len += data[at + 27 + i];
        if (at + static_cast<size_t>(page.header_len + page.body_len) > size) return;
        ogg_page_checksum_set(&page);
        at += static_cast<size_t>(page.header_len + page.body_len);
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 8 != 0) Reseal(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    const bool ogg = size >= 4 && std::string(reinterpret_cast<const char*>(data), 4) == "OggS";
    // The device the game asks the mixer for.
    const sdlkit::MixerFormat mixer{44100, 2};
    const std::string problem = sdlkit::ReadySoundForMixer(bytes, mixer);
    // The header reader reads as libvorbis does, so libvorbis never refuses
    // what it took.
    Check(problem.find("libvorbis refuses") == std::string::npos);
    if (!problem.empty() || !ogg) return 0;
    Check(sdlkit::ReadySoundForMixer(bytes, mixer).empty());
    return 0;
}

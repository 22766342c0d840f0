#include "platform/sdl_sound_effect.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "platform/common/report.h"
#include "platform/common/sound_file.h"
#include "platform/ogg_vorbis_decode.h"

namespace sdlkit {

namespace {

// Whole seconds when whole, else tenths rounded up: a length just past the
// bound never reads as the bound itself.
std::string Seconds(unsigned long long frames, unsigned long long rate)
{
    const unsigned long long tenths = (frames * 10 + rate - 1) / rate;
    std::string text = std::to_string(tenths / 10);
    if (frames % rate != 0) text += "." + std::to_string(tenths % 10);
    return text;
}

uint32_t Le32(const std::vector<unsigned char>& bytes, uint64_t at)
{
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

// SDL's WAV reader allocates what the first data chunk declares, up to
// 4 GiB, before it reads what the file holds. The chunks are walked as it
// walks them (after "WAVE", each an id and a length, padded to even, up to
// the RIFF length unless that is 0, 10,000 at most), and the data chunk's
// length is held to the bytes after it: what a file cut short holds.
void HoldWavDataToTheFile(std::vector<unsigned char>& bytes)
{
    const uint64_t riffLength = Le32(bytes, 4);
    const uint64_t riffEnd = 8 + (riffLength == 0 ? UINT32_MAX : riffLength);
    uint64_t position = 12, length = 0;
    for (int chunks = 0; chunks < 10000 && riffEnd > position + length + (length & 1); ++chunks) {
        const uint64_t next = position + length + (length & 1);
        if (next + 8 > bytes.size()) return;
        length = Le32(bytes, next + 4);
        position = next + 8;
        if (std::memcmp(bytes.data() + next, "data", 4) != 0) continue;
        const uint64_t present = bytes.size() - position;
        if (length > present) {
            for (int i = 0; i < 4; ++i) bytes[next + 4 + i] = static_cast<unsigned char>(present >> (8 * i));
        }
        return;
    }
}

// SDL's WAV decoder, which the mixer calls on the same bytes, decodes the
// whole file: at most four bytes out for each byte in.
std::string WavProblem(std::vector<unsigned char>& bytes)
{
    HoldWavDataToTheFile(bytes);
    SDL_ClearError();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return kitcore::SdlSays();
    SDL_AudioSpec spec;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(rw, 1, &spec, &samples, &length) == nullptr) return kitcore::SdlSays();
    SDL_FreeWAV(samples);
    std::string problem = ChannelProblem(spec.channels);
    if (problem.empty()) problem = RateProblem(static_cast<unsigned long>(spec.freq));
    if (!problem.empty()) return problem;
    const unsigned long long frames = length / (SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels);
    if (frames <= static_cast<unsigned long long>(LongestSoundSeconds) * spec.freq) return {};
    return "once decoded it would last " + Seconds(frames, spec.freq) + " s, more than the " +
           std::to_string(LongestSoundSeconds) + " a sound effect may";
}

}  // namespace

std::string ReadySoundForMixer(std::vector<unsigned char>& bytes)
{
    switch (kitcore::SoundFormatOf(bytes.data(), bytes.size())) {
    case kitcore::SoundFormat::Wav:
        return WavProblem(bytes);
    case kitcore::SoundFormat::Ogg: {
        std::vector<unsigned char> wav;
        std::string problem = DecodeOggVorbis(bytes, wav);
        bytes.swap(wav);
        return problem;
    }
    case kitcore::SoundFormat::None:
        break;
    }
    return kitcore::NotASound;
}

}  // namespace sdlkit

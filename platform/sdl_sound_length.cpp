#include "platform/sdl_sound_length.h"

#include <SDL.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <array>
#include <cstring>

#include "platform/common/report.h"
#include "platform/common/sound_file.h"

namespace sdlkit {

namespace {

constexpr const char* NotOggVorbis = "it is not an Ogg Vorbis sound";

std::string RateProblem(long rate)
{
    if (rate <= HighestSoundRate) return {};
    return "it is sampled at " + std::to_string(rate) + " Hz, more than the " + std::to_string(HighestSoundRate) +
           " a sound effect may";
}

// Whole seconds when whole, else tenths rounded up: a length just past the
// bound never reads as the bound itself.
std::string Seconds(unsigned long long frames, unsigned long long rate)
{
    const unsigned long long tenths = (frames * 10 + rate - 1) / rate;
    std::string text = std::to_string(tenths / 10);
    if (frames % rate != 0) text += "." + std::to_string(tenths % 10);
    return text;
}

// SDL's WAV decoder, which the mixer calls on the same bytes, decodes the
// whole file: at most four bytes out for each byte in.
std::string WavProblem(const std::vector<unsigned char>& bytes)
{
    SDL_ClearError();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return kitcore::SdlSays();
    SDL_AudioSpec spec;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(rw, 1, &spec, &samples, &length) == nullptr) return kitcore::SdlSays();
    SDL_FreeWAV(samples);
    const std::string rate = RateProblem(spec.freq);
    if (!rate.empty()) return rate;
    const unsigned long long frames = length / (SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels);
    if (frames <= static_cast<unsigned long long>(LongestSoundSeconds) * spec.freq) return {};
    return "once decoded it would last " + Seconds(frames, spec.freq) + " s, more than the " +
           std::to_string(LongestSoundSeconds) + " a sound effect may";
}

// The mixer reads an Ogg file through these, over an SDL stream.
size_t ReadStream(void* to, size_t size, size_t count, void* stream)
{
    return SDL_RWread(static_cast<SDL_RWops*>(stream), to, size, count);
}

int SeekStream(void* stream, ogg_int64_t offset, int whence)
{
    return SDL_RWseek(static_cast<SDL_RWops*>(stream), offset, whence) < 0 ? -1 : 0;
}

long TellStream(void* stream)
{
    return static_cast<long>(SDL_RWtell(static_cast<SDL_RWops*>(stream)));
}

// Decodes the file as the mixer will, with the same library and calls, and
// counts what comes out until the end or the bound. A packet's length is
// only known to the decoder (the file's own positions may say anything, and
// it seeks by them), so asking it is the only sure count; the work stays
// bounded by the file's size and by the bound itself.
std::string OggProblem(const std::vector<unsigned char>& bytes)
{
    // With "OpusHead" here the mixer takes the file to its Opus decoder.
    if (bytes.size() >= 36 && std::memcmp(bytes.data() + 28, "OpusHead", 8) == 0) return NotOggVorbis;
    SDL_ClearError();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return kitcore::SdlSays();
    OggVorbis_File file;
    const ov_callbacks calls = {ReadStream, SeekStream, nullptr, TellStream};
    if (ov_open_callbacks(rw, &file, nullptr, 0, calls) < 0) {
        SDL_RWclose(rw);
        return NotOggVorbis;
    }
    // From the start, once, as the mixer plays it into memory.
    ov_time_seek(&file, 0.0);
    std::string problem;
    double seconds = 0;
    std::array<char, 1 << 15> pcm;
    for (;;) {
        const vorbis_info* info = ov_info(&file, -1);
        if (info == nullptr) break;
        problem = RateProblem(info->rate);
        if (!problem.empty()) break;
        int section = 0;
        const long got = ov_read(&file, pcm.data(), pcm.size(), SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
        // The end, or a fault where the mixer stops too.
        if (got <= 0) break;
        // The section these samples came from.
        info = ov_info(&file, -1);
        if (info == nullptr) break;
        seconds += static_cast<double>(got / (2 * info->channels)) / info->rate;
        if (seconds > LongestSoundSeconds) {
            problem = "once decoded it would last more than the " + std::to_string(LongestSoundSeconds) +
                      " s a sound effect may";
            break;
        }
    }
    ov_clear(&file);
    SDL_RWclose(rw);
    return problem;
}

}  // namespace

std::string SoundProblem(const std::vector<unsigned char>& bytes)
{
    switch (kitcore::SoundFormatOf(bytes.data(), bytes.size())) {
    case kitcore::SoundFormat::Wav:
        return WavProblem(bytes);
    case kitcore::SoundFormat::Ogg:
        return OggProblem(bytes);
    case kitcore::SoundFormat::None:
        break;
    }
    return kitcore::NotASound;
}

}  // namespace sdlkit

#include "platform/sdl_sound_length.h"

#include <SDL.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <array>
#include <cstring>

#include "platform/common/report.h"
#include "platform/common/sound_file.h"
#include "platform/vorbis_setup.h"

namespace sdlkit {

namespace {

constexpr const char* NotOggVorbis = "it is not an Ogg Vorbis sound";

std::string RateProblem(long rate)
{
    if (rate <= HighestSoundRate) return {};
    return "it is sampled at " + std::to_string(rate) + " Hz, more than the " + std::to_string(HighestSoundRate) +
           " a sound effect may";
}

std::string ChannelProblem(int channels)
{
    if (channels <= MostSoundChannels) return {};
    return "it has " + std::to_string(channels) + " channels, more than the " + std::to_string(MostSoundChannels) +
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
    std::string problem = ChannelProblem(spec.channels);
    if (problem.empty()) problem = RateProblem(spec.freq);
    if (!problem.empty()) return problem;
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

// What libvorbis would allocate for the codebooks of every setup header in
// the file, as it reads them at open, and the streams it would sort through.
std::string SetupProblem(const std::vector<unsigned char>& bytes)
{
    OggSetupScan most;
    most.streams = MostOggStreams;
    most.codebooks = {MostCodebookEntries, MostCodebookValues};
    const OggSetupScan scan = ScanOggSetup(bytes, most);
    if (scan.streams > most.streams)
        return "it holds more than the " + std::to_string(most.streams) + " Ogg streams a sound effect may";
    if (scan.codebooks.entries > most.codebooks.entries)
        return "its codebooks declare more than the " + std::to_string(most.codebooks.entries) +
               " entries a sound effect may";
    if (scan.codebooks.values > most.codebooks.values)
        return "its codebooks declare more than the " + std::to_string(most.codebooks.values) +
               " vector values a sound effect may";
    return {};
}

// Every link's identification header, all of which vorbisfile has read at
// open: what the mixer cannot play is refused before a sample is decoded.
std::string LinkProblem(OggVorbis_File& file)
{
    for (long link = 0; link < ov_streams(&file); ++link) {
        const vorbis_info* info = ov_info(&file, static_cast<int>(link));
        if (info == nullptr) continue;
        std::string problem = ChannelProblem(info->channels);
        if (problem.empty()) problem = RateProblem(info->rate);
        if (!problem.empty()) return problem;
    }
    return {};
}

// Decodes the file as the mixer will, with the same library and calls, and
// counts what comes out until the end or the bound. A packet's length is
// only known to the decoder (the file's own positions may say anything, and
// it seeks by them), so asking it is the only sure count; the work stays
// bounded by the file's size and by the bounds themselves.
std::string OggProblem(const std::vector<unsigned char>& bytes)
{
    // With "OpusHead" here the mixer takes the file to its Opus decoder.
    if (bytes.size() >= 36 && std::memcmp(bytes.data() + 28, "OpusHead", 8) == 0) return NotOggVorbis;
    std::string problem = SetupProblem(bytes);
    if (!problem.empty()) return problem;
    SDL_ClearError();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return kitcore::SdlSays();
    OggVorbis_File file;
    const ov_callbacks calls = {ReadStream, SeekStream, nullptr, TellStream};
    if (ov_open_callbacks(rw, &file, nullptr, 0, calls) < 0) {
        SDL_RWclose(rw);
        return NotOggVorbis;
    }
    problem = LinkProblem(file);
    // From the start, once, as the mixer plays it into memory.
    if (problem.empty()) ov_time_seek(&file, 0.0);
    double seconds = 0;
    long long samples = 0;
    std::array<char, 1 << 15> pcm;
    while (problem.empty()) {
        int section = 0;
        const long got = ov_read(&file, pcm.data(), pcm.size(), SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
        // The end, or a fault where the mixer stops too.
        if (got <= 0) break;
        // The section these samples came from.
        const vorbis_info* info = ov_info(&file, -1);
        if (info == nullptr) break;
        seconds += static_cast<double>(got / (2 * info->channels)) / info->rate;
        samples += got / 2;
        if (seconds > LongestSoundSeconds) {
            problem = "once decoded it would last more than the " + std::to_string(LongestSoundSeconds) +
                      " s a sound effect may";
        } else if (samples > MostSoundSamples) {
            problem = "once decoded its channels would hold more than the " + std::to_string(MostSoundSamples) +
                      " samples a sound effect may";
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

#include "platform/sdl_sound_effect.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/common/report.h"
#include "platform/common/sound_file.h"
#include "platform/ogg_vorbis_decode.h"

namespace sdlkit {

namespace {

constexpr size_t WavHeaderBytes = 44;

void PutLe(std::vector<unsigned char>& out, size_t at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Samples converted to the device's rate and channels as they come, by the
// converter the mixer itself streams a decoded sound through, and gathered
// as a 16-bit WAV that the mixer keeps as it is. (The mixer's WAV loader
// would keep a sound it converts in the converter's buffer, sized for its
// widest step: four times the samples and more.)
class MixerWav final : public DecodedSamples {
public:
    explicit MixerWav(const MixerFormat& mixer) : mixer(mixer) {}
    ~MixerWav()
    {
        if (stream != nullptr) SDL_FreeAudioStream(stream);
    }
    MixerWav(const MixerWav&) = delete;
    MixerWav& operator=(const MixerWav&) = delete;

    std::string Start(int channels, unsigned long rate) override
    {
        return StartAs(AUDIO_S16SYS, channels, static_cast<int>(rate));
    }
    std::string StartAs(SDL_AudioFormat format, int channels, int rate)
    {
        SDL_ClearError();
        stream = SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_S16LSB,
                                    static_cast<Uint8>(mixer.channels), mixer.frequency);
        if (stream == nullptr) return kitcore::SdlSays();
        frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * static_cast<size_t>(channels);
        wav.assign(WavHeaderBytes, 0);
        return {};
    }
    std::string Take(const int16_t* samples, size_t frames) override { return Put(samples, frames * frameBytes); }
    // Whole frames of the format started with. A few at a time: SDL 2.26's
    // converter drops the end of a resampled sound at its flush when the
    // last it was given came in a piece of a thousand frames or more.
    std::string Put(const void* data, size_t bytes)
    {
        const auto* from = static_cast<const unsigned char*>(data);
        const size_t piece = 256 * frameBytes;
        for (size_t done = 0; done + frameBytes <= bytes;) {
            const size_t now = std::min(piece, (bytes - done) / frameBytes * frameBytes);
            if (SDL_AudioStreamPut(stream, from + done, static_cast<int>(now)) != 0) return kitcore::SdlSays();
            done += now;
            std::string problem = Gather();
            if (!problem.empty()) return problem;
        }
        return {};
    }
    // The whole WAV, into `out`.
    std::string Finish(std::vector<unsigned char>& out)
    {
        if (SDL_AudioStreamFlush(stream) != 0) return kitcore::SdlSays();
        std::string problem = Gather();
        if (!problem.empty()) return problem;
        const auto dataBytes = static_cast<uint32_t>(wav.size() - WavHeaderBytes);
        const auto frame = static_cast<uint32_t>(2 * mixer.channels);
        std::memcpy(wav.data(), "RIFF", 4);
        PutLe(wav, 4, 36 + dataBytes, 4);
        std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
        PutLe(wav, 16, 16, 4);  // the format's size
        PutLe(wav, 20, 1, 2);   // integer PCM
        PutLe(wav, 22, static_cast<uint32_t>(mixer.channels), 2);
        PutLe(wav, 24, static_cast<uint32_t>(mixer.frequency), 4);
        PutLe(wav, 28, static_cast<uint32_t>(mixer.frequency) * frame, 4);
        PutLe(wav, 32, frame, 2);
        PutLe(wav, 34, 16, 2);
        std::memcpy(wav.data() + 36, "data", 4);
        PutLe(wav, 40, dataBytes, 4);
        out.swap(wav);
        return {};
    }

private:
    std::string Gather()
    {
        const int ready = SDL_AudioStreamAvailable(stream);
        if (ready <= 0) return {};
        const size_t at = wav.size();
        wav.resize(at + static_cast<size_t>(ready));
        const int got = SDL_AudioStreamGet(stream, wav.data() + at, ready);
        if (got < 0) return kitcore::SdlSays();
        wav.resize(at + static_cast<size_t>(got));
        return {};
    }

    MixerFormat mixer;
    SDL_AudioStream* stream = nullptr;
    size_t frameBytes = 0;
    std::vector<unsigned char> wav;
};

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

// SDL's WAV decoder decodes the whole file: at most four bytes out for each
// byte in. What it gives, within the bounds, is converted for the mixer.
std::string ReadyWav(std::vector<unsigned char>& bytes, const MixerFormat& mixer)
{
    HoldWavDataToTheFile(bytes);
    SDL_ClearError();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return kitcore::SdlSays();
    SDL_AudioSpec spec;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(rw, 1, &spec, &samples, &length) == nullptr) return kitcore::SdlSays();
    std::string problem = ChannelProblem(spec.channels);
    if (problem.empty()) problem = RateProblem(static_cast<unsigned long>(spec.freq));
    const unsigned long long frames = length / (SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels);
    if (problem.empty() && frames > static_cast<unsigned long long>(LongestSoundSeconds) * spec.freq) {
        problem = "once decoded it would last " + Seconds(frames, spec.freq) + " s, more than the " +
                  std::to_string(LongestSoundSeconds) + " a sound effect may";
    }
    MixerWav wav(mixer);
    if (problem.empty()) problem = wav.StartAs(spec.format, spec.channels, spec.freq);
    if (problem.empty()) problem = wav.Put(samples, length);
    SDL_FreeWAV(samples);
    if (problem.empty()) problem = wav.Finish(bytes);
    return problem;
}

}  // namespace

std::string ReadySoundForMixer(std::vector<unsigned char>& bytes, const MixerFormat& mixer)
{
    switch (kitcore::SoundFormatOf(bytes.data(), bytes.size())) {
    case kitcore::SoundFormat::Wav:
        return ReadyWav(bytes, mixer);
    case kitcore::SoundFormat::Ogg: {
        MixerWav wav(mixer);
        const std::string problem = DecodeOggVorbis(bytes, wav);
        return problem.empty() ? wav.Finish(bytes) : problem;
    }
    case kitcore::SoundFormat::None:
        break;
    }
    return kitcore::NotASound;
}

}  // namespace sdlkit

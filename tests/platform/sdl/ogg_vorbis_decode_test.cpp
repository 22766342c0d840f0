// Ogg Vorbis sound effects decoded by the game: the file must be whole pages
// back to back, each link's headers are read before a sample is decoded, and
// what comes out is what libvorbisfile gives, sample for sample.
#include "platform/ogg_vorbis_decode.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ogg_pages.h"
#include "platform/sdl_sound_effect.h"
#include "platform/sound_effect_bounds.h"
#include "support/ogg_vorbis_making.h"
#include "support/scratch_dir.h"

namespace {

std::vector<unsigned char> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

struct Decoded {
    std::string problem;
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> samples;
};

// Takes what the decoder hands over, as the mixer's converter would.
class Collected final : public sdlkit::DecodedSamples {
public:
    explicit Collected(Decoded& out) : out(out) {}
    std::string Start(int channels, unsigned long rate) override
    {
        EXPECT_EQ(out.channels, 0) << "started twice";
        out.channels = channels;
        out.rate = static_cast<long>(rate);
        return {};
    }
    std::string Take(const int16_t* samples, size_t frames) override
    {
        EXPECT_GT(out.channels, 0) << "samples before the start";
        out.samples.insert(out.samples.end(), samples, samples + frames * static_cast<size_t>(out.channels));
        return {};
    }

private:
    Decoded& out;
};

Decoded Decode(const std::string& file)
{
    Decoded out;
    Collected collected(out);
    out.problem = sdlkit::DecodeOggVorbis(Bytes(file), collected);
    return out;
}

// The fields of a 16-bit PCM WAV's header, checked to be one.
struct WavFormat {
    uint32_t channels = 0, rate = 0, dataBytes = 0;
};

WavFormat WavFormatOf(const std::vector<unsigned char>& wav)
{
    WavFormat format;
    if (wav.size() < 44) {
        ADD_FAILURE() << "not a WAV: " << wav.size() << " bytes";
        return format;
    }
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    const auto le = [&](size_t at, int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= uint32_t{wav[at + i]} << (8 * i);
        return value;
    };
    EXPECT_EQ(le(4, 4), wav.size() - 8);
    EXPECT_EQ(le(20, 2), 1u);   // integer PCM
    EXPECT_EQ(le(34, 2), 16u);  // of 16 bits
    EXPECT_EQ(le(40, 4), wav.size() - 44);
    format.channels = le(22, 2);
    format.rate = le(24, 4);
    EXPECT_EQ(le(28, 4), format.rate * format.channels * 2);
    EXPECT_EQ(le(32, 2), format.channels * 2);
    format.dataBytes = le(40, 4);
    return format;
}

// What libvorbisfile reads, 16-bit samples, as the mixer read a file:
// sought to its start first.
struct Reading {
    std::string bytes;
    size_t at = 0;
};

size_t ReadMemory(void* to, size_t size, size_t count, void* from)
{
    auto* in = static_cast<Reading*>(from);
    const size_t now = std::min(size * count, in->bytes.size() - in->at);
    std::memcpy(to, in->bytes.data() + in->at, now);
    in->at += now;
    return size == 0 ? 0 : now / size;
}

int SeekMemory(void* from, ogg_int64_t offset, int whence)
{
    auto* in = static_cast<Reading*>(from);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? in->at : in->bytes.size();
    if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(in->bytes.size())) return -1;
    in->at = static_cast<size_t>(base + offset);
    return 0;
}

long TellMemory(void* from)
{
    return static_cast<long>(static_cast<Reading*>(from)->at);
}

std::vector<int16_t> VorbisfileSamples(const std::string& file)
{
    Reading in{file};
    OggVorbis_File vf;
    const ov_callbacks calls = {ReadMemory, SeekMemory, nullptr, TellMemory};
    if (ov_open_callbacks(&in, &vf, nullptr, 0, calls) != 0) {
        ADD_FAILURE() << "libvorbisfile does not open it";
        return {};
    }
    std::vector<int16_t> samples;
    EXPECT_EQ(ov_pcm_seek(&vf, 0), 0);
    char buffer[4096];
    int section = 0;
    for (long got; (got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) {
        for (long i = 0; i + 1 < got; i += 2)
            samples.push_back(static_cast<int16_t>(static_cast<unsigned char>(buffer[i]) |
                                                   static_cast<unsigned char>(buffer[i + 1]) << 8));
    }
    ov_clear(&vf);
    return samples;
}

// A tone rather than silence, so that every sample counts.
std::string ToneOggVorbis(int channels, long rate, long frames, int serial = 1)
{
    return SilentOggVorbis({.channels = channels, .rate = rate, .frames = frames, .serial = serial, .tone = true});
}

// The samples the game gives are libvorbisfile's: the game's own sounds,
// the encoder's across widths and rates, and chained links.
TEST(OggVorbisDecodeTest, SamplesAreLibvorbisfiles)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QUORVANE_DATA_DIR) / "sound"))
        files.push_back({entry.path().filename().string(), ReadFile(entry.path())});
    ASSERT_EQ(files.size(), 8u);
    for (int channels : {1, 2, 6}) {
        for (long rate : {8000L, 22050L, 48000L}) {
            files.push_back({std::to_string(channels) + " channels at " + std::to_string(rate),
                             ToneOggVorbis(channels, rate, rate / 3)});
        }
    }
    files.push_back({"chained", ToneOggVorbis(2, 22050, 5000, 1) + ToneOggVorbis(2, 22050, 7001, 2)});
    // vorbisfile's seek garbles pages on which no packet ends; the packets
    // are the same as the encoder's.
    const std::string paged = ToneOggVorbis(2, 44100, 44100);
    files.push_back({"packets running on from page to page", Repaged(paged, 7)});
    // Streams begun beside the sound are not decoded.
    const std::string tone = ToneOggVorbis(1, 8000, 4000);
    const size_t first = PagesOf(tone).front().length;
    files.push_back({"beside a stream", tone.substr(0, first) + SilentOggVorbis({.serial = 5}) + tone.substr(first)});
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        const Decoded decoded = Decode(file);
        ASSERT_EQ(decoded.problem, "");
        EXPECT_FALSE(decoded.samples.empty());
        const std::string& read = name == "beside a stream"                        ? tone
                                  : name == "packets running on from page to page" ? paged
                                                                                   : file;
        EXPECT_TRUE(decoded.samples == VorbisfileSamples(read)) << decoded.samples.size() << " samples";
    }
}

// Only whole pages back to back, each of a stream begun and not yet ended;
// the first byte where that fails refuses the file, named.
TEST(OggVorbisDecodeTest, TheFileIsWholePagesBackToBack)
{
    const std::string sound = ToneOggVorbis(2, 44100, 8 * 44100);
    const std::vector<PageSpan> pages = PagesOf(sound);
    ASSERT_GE(pages.size(), 5u);
    const size_t third = pages[2].at, fourth = pages[3].at, last = pages.back().at;
    std::string damaged = sound;
    damaged[fourth + 40] ^= 1;
    std::string unknownVersion = sound;
    unknownVersion[fourth + 4] = 1;
    Reseal(unknownVersion, fourth);
    std::string skipped = sound.substr(0, fourth) + sound.substr(pages[4].at);
    std::string stray = sound;
    PutLe32(stray, fourth + 14, 9);  // another serial number
    Reseal(stray, fourth);
    std::string secondStart = sound;
    secondStart[third + 5] |= 0x02;  // begins the stream again
    Reseal(secondStart, third);
    std::string afterEnd = sound + sound.substr(last);
    // False page headers every 7 bytes, each claiming a body of 41 KB.
    std::string falsePages;
    while (falsePages.size() < 100000) falsePages += std::string("OggS\0\0\0", 7);
    for (size_t at = 26; at < falsePages.size(); at += 7) falsePages[at] = static_cast<char>(0xA0);
    const std::string beside =
        sound.substr(0, pages[0].length) + SilentOggVorbis({.serial = 5}) + sound.substr(pages[0].length);
    std::string lateStart = sound.substr(0, fourth) + SilentOggVorbis({.serial = 5}) + sound.substr(fourth);
    const struct {
        const char* name;
        std::string file;
        std::string problem;
    } cases[] = {
        {"a page damaged", damaged, "the Ogg page at byte " + std::to_string(fourth) + " fails its checksum"},
        {"a page of another version", unknownVersion,
         "the Ogg page at byte " + std::to_string(fourth) + " is of version 1, which no decoder reads"},
        {"junk between pages", sound.substr(0, fourth) + "junk" + sound.substr(fourth),
         "no Ogg page starts at byte " + std::to_string(fourth)},
        {"junk after them", sound + std::string(100, '\0'),
         "no Ogg page starts at byte " + std::to_string(sound.size())},
        {"false page headers after them", sound + falsePages,
         "the Ogg page at byte " + std::to_string(sound.size()) + " fails its checksum"},
        {"false page headers alone", falsePages, "the Ogg page at byte 0 fails its checksum"},
        {"a page missing", skipped,
         "the Ogg page at byte " + std::to_string(fourth) + " is page 4 of its stream, not page 3"},
        {"a page of a stream never begun", stray,
         "the Ogg page at byte " + std::to_string(fourth) + " is of no stream begun and not yet ended"},
        {"a page after its stream ended", afterEnd,
         "the Ogg page at byte " + std::to_string(sound.size()) + " is of no stream begun and not yet ended"},
        {"a stream begun twice", secondStart,
         "the Ogg page at byte " + std::to_string(third) + " begins a second stream of serial number 1"},
        {"a stream begun in the middle of another", lateStart,
         "the Ogg page at byte " + std::to_string(fourth) + " begins a stream while those before it go on"},
        {"nothing but a page cut short", sound.substr(0, 20), "it ends before its Vorbis headers are whole"},
        {"streams begun together", beside, ""},
        {"the last page cut short", sound.substr(0, sound.size() - 10), ""},
        {"the last page cut in its header", sound.substr(0, last + 5), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.file).problem, c.problem);
    }
    // A file cut off plays as far as its whole pages go.
    const std::vector<int16_t> whole = Decode(sound).samples;
    const std::vector<int16_t> cut = Decode(sound.substr(0, last + 5)).samples;
    ASSERT_FALSE(cut.empty());
    ASSERT_LT(cut.size(), whole.size());
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin()));
}

// The walk counts the streams begun, up to one past its bound.
TEST(OggVorbisDecodeTest, StreamsAreCountedUpToTheBound)
{
    const std::string sound = ToneOggVorbis(1, 8000, 800);
    std::string many;
    for (int i = 0; i < 100; ++i) many += SilentOggVorbis({.frames = 100, .serial = 10 + i});
    const sdlkit::OggWalk walk = sdlkit::WalkOggPages(Bytes(many), sdlkit::MostOggStreams);
    EXPECT_EQ(walk.streams, sdlkit::MostOggStreams + 1);
    EXPECT_EQ(walk.problem, "it holds more than the 64 Ogg streams a sound effect may");
    std::string fewer;
    for (int i = 0; i < sdlkit::MostOggStreams; ++i) fewer += SilentOggVorbis({.frames = 100, .serial = 10 + i});
    EXPECT_EQ(Decode(fewer).problem, "");
}

// Each link's headers are read before any sample is decoded; links play one
// after another when they share the first's rate and channels.
TEST(OggVorbisDecodeTest, LinksShareTheFirstsFormat)
{
    const std::string mono = ToneOggVorbis(1, 8000, 800, 1);
    const std::vector<PageSpan> pages = PagesOf(mono);
    // The identification header is the whole of the first page's body.
    const std::string ident = mono.substr(pages[0].at + 28, pages[0].length - 28);
    ASSERT_EQ(ident.substr(0, 7), std::string("\x01vorbis", 7));
    const std::string opus = OneStream(2, {std::string("OpusHead\x01\x01\x00\x00\x80\xBB\x00\x00\x00\x00\x00", 19)});
    const struct {
        const char* name;
        std::string file;
        std::string problem;
    } cases[] = {
        {"another rate", mono + ToneOggVorbis(1, 16000, 800, 2),
         "its link 2 has 1 channels at 16000 Hz, where its first has 1 at 8000 Hz"},
        {"other channels", mono + ToneOggVorbis(2, 8000, 800, 2),
         "its link 2 has 2 channels at 8000 Hz, where its first has 1 at 8000 Hz"},
        {"too many channels", mono + SilentOggVorbis({.channels = 9, .serial = 2}),
         "it has 9 channels, more than the 8 a sound effect may"},
        {"a first stream that is not Vorbis", opus + mono, "it is not an Ogg Vorbis sound"},
        {"a link that is not Vorbis", mono + opus, "its link 2 is not Ogg Vorbis"},
        {"a stream ended in its headers", OneStream(1, {ident}), "its Vorbis headers end before they are whole"},
        {"a link ended in its headers", mono + OneStream(2, {ident}),
         "the Vorbis headers of its link 2 end before they are whole"},
        {"a last link cut off in its headers", mono + mono.substr(0, pages[1].at + 5), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.file).problem, c.problem);
    }
    EXPECT_EQ(Decode(mono + mono.substr(0, pages[1].at + 5)).samples, Decode(mono).samples);
}

// The mixer is handed a WAV already at its device's rate and channels, so
// that it keeps the sound as it is: from Ogg Vorbis and from WAV alike, up
// or down in rate.
TEST(OggVorbisDecodeTest, TheMixerGetsAWavAtItsDevicesFormat)
{
    std::string wav = WavHeader(22050, 1, 16, 2 * 22050);
    for (int i = 0; i < 22050; ++i) PutLe(wav, static_cast<uint32_t>(static_cast<uint16_t>(i * 37)), 2);
    const struct {
        const char* name;
        std::string file;
        long frames, rate;
    } files[] = {
        {"Ogg Vorbis", ToneOggVorbis(1, 22050, 22050), 22050, 22050},
        {"WAV", wav, 22050, 22050},
        {"Ogg Vorbis of 8 channels", ToneOggVorbis(8, 48000, 4800), 4800, 48000},
    };
    for (const auto& f : files) {
        for (const sdlkit::MixerFormat mixer : {sdlkit::MixerFormat{44100, 2}, sdlkit::MixerFormat{11025, 1}}) {
            SCOPED_TRACE(std::string(f.name) + " to " + std::to_string(mixer.frequency) + " Hz");
            std::vector<unsigned char> bytes = Bytes(f.file);
            ASSERT_EQ(sdlkit::ReadySoundForMixer(bytes, mixer), "");
            const WavFormat format = WavFormatOf(bytes);
            EXPECT_EQ(format.channels, static_cast<uint32_t>(mixer.channels));
            EXPECT_EQ(format.rate, static_cast<uint32_t>(mixer.frequency));
            // As long as before, give or take the converter's edges.
            const double seconds = format.dataBytes / (2.0 * mixer.channels * mixer.frequency);
            EXPECT_NEAR(seconds, static_cast<double>(f.frames) / f.rate, 0.01);
        }
    }
}

// Every link's frames are counted exactly: 30 s loads at every rate, a frame
// more does not.
TEST(OggVorbisDecodeTest, ThirtySecondsLoadAtEveryRate)
{
    for (long rate : {8000L, 16000L, 32000L, 44100L, 48000L}) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE(std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz");
            const auto file = [&](long frames) {
                return SilentOggVorbis(
                    {.channels = channels, .rate = rate, .frames = frames, .encodedFrames = rate / 2});
            };
            const Decoded exact = Decode(file(30 * rate));
            EXPECT_EQ(exact.problem, "");
            EXPECT_EQ(exact.samples.size(), static_cast<size_t>(30 * rate * channels));
            EXPECT_EQ(Decode(file(30 * rate + 1)).problem,
                      "once decoded it would last more than the 30 s a sound effect may");
        }
    }
    // Chained, the links' frames add up.
    const std::string half = SilentOggVorbis({.rate = 8000, .frames = 15 * 8000, .encodedFrames = 4000});
    std::string second = SilentOggVorbis({.rate = 8000, .frames = 15 * 8000, .serial = 2, .encodedFrames = 4000});
    EXPECT_EQ(Decode(half + second).problem, "");
    second = SilentOggVorbis({.rate = 8000, .frames = 15 * 8000 + 1, .serial = 2, .encodedFrames = 4000});
    EXPECT_EQ(Decode(half + second).problem, "once decoded it would last more than the 30 s a sound effect may");
}

}  // namespace

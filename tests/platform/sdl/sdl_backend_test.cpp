// The SDL2 backend on SDL's dummy drivers: what it says when there is no
// display, no sound device, or music or a sound it cannot play, and that it
// forgets everything at its end.
#include "platform/sdl_backend.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "support/fifo.h"
#include "support/ogg_vorbis_making.h"
#include "support/report_lines.h"
#include "support/scratch_dir.h"
#include "support/unprivileged.h"

namespace {

// Streams in one sound file, one more being too many.
constexpr int MostStreams = 64;

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    void Set(const char* name, const char* value)
    {
        if (saved.count(name) == 0) {
            const char* old = getenv(name);
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment()
    {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved;
};

// The lines of `said` that are the program's own (the decoder has its own
// notes), each checked against a pattern in which "*" stands for any text,
// such as a reason given by SDL.
void ExpectOwnLines(const std::string& said, const std::vector<std::string>& patterns)
{
    const std::string name = std::string(program_invocation_short_name) + ": ";
    std::vector<std::string> own;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(name, 0) == 0) own.push_back(line + "\n");
    }
    ASSERT_EQ(own.size(), patterns.size()) << said;
    for (size_t i = 0; i < own.size(); ++i) {
        const std::string& pattern = patterns[i];
        const size_t star = pattern.find('*');
        if (star == std::string::npos) {
            EXPECT_EQ(own[i], pattern);
            continue;
        }
        const std::string head = pattern.substr(0, star), tail = pattern.substr(star + 1);
        EXPECT_TRUE(own[i].size() >= head.size() + tail.size() && own[i].rfind(head, 0) == 0 &&
                    own[i].compare(own[i].size() - tail.size(), tail.size(), tail) == 0)
            << own[i] << "does not match\n"
            << pattern;
    }
}

// An Ogg Opus stream of `packets` packets, each six empty 20 ms frames: two
// bytes for 120 ms of sound. Its first page comes first, then the whole of
// a short Vorbis stream, then the rest of it.
std::string OpusBesideVorbis(int packets)
{
    ogg_stream_state stream;
    ogg_stream_init(&stream, 2);
    const std::string head("OpusHead\x01\x01\x00\x00\x80\xBB\x00\x00\x00\x00\x00", 19);
    const std::string tags("OpusTags\x00\x00\x00\x00\x00\x00\x00\x00", 16);
    const std::string frames("\xFB\x06", 2);  // CELT fullband 20 ms, six frames, all of them empty
    ogg_packet packet{};
    packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(head.data()));
    packet.bytes = static_cast<long>(head.size());
    packet.b_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    std::string out;
    TakePages(stream, true, out);
    out += SilentOggVorbis({});
    packet = ogg_packet{};
    packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(tags.data()));
    packet.bytes = static_cast<long>(tags.size());
    packet.packetno = 1;
    ogg_stream_packetin(&stream, &packet);
    TakePages(stream, true, out);
    for (int i = 0; i < packets; ++i) {
        packet = ogg_packet{};
        packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(frames.data()));
        packet.bytes = static_cast<long>(frames.size());
        packet.packetno = 2 + i;
        packet.granulepos = (i + 1) * 5760LL;
        packet.e_o_s = i + 1 == packets;
        ogg_stream_packetin(&stream, &packet);
        TakePages(stream, false, out);
    }
    TakePages(stream, true, out);
    ogg_stream_clear(&stream);
    return out;
}

// A short Vorbis stream with `others` streams of one byte begun beside it.
std::string VorbisBesideStreams(int others)
{
    const std::string vorbis = SilentOggVorbis({});
    const size_t first = PagesOf(vorbis).front().length;
    std::string out = vorbis.substr(0, first);
    const std::string byte(1, '\0');
    for (int i = 0; i < others; ++i) {
        ogg_stream_state stream;
        ogg_stream_init(&stream, 100 + i);
        ogg_packet packet{};
        packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(byte.data()));
        packet.bytes = 1;
        packet.b_o_s = 1;
        ogg_stream_packetin(&stream, &packet);
        TakePages(stream, true, out);
        ogg_stream_clear(&stream);
    }
    return out + vorbis.substr(first);
}

// Ordered codebooks of 2^top, 2^(top - 1) ... 2 entries, each a whole code
// of one length, then `pairs` more of 2 entries: 2^(top + 1) - 2 + 2 * pairs
// in all.
std::vector<Codebook> ManyEntries(int top, int pairs)
{
    std::vector<Codebook> books;
    for (int length = top; length >= 1; --length) books.push_back({.entries = 1u << length, .length = length});
    for (int i = 0; i < pairs; ++i) books.push_back({});
    return books;
}

// 256 entries of 4,096 values each, 2^20 in all, and `pairs` more codebooks
// of 2 entries of one value.
std::vector<Codebook> ManyValues(int pairs)
{
    std::vector<Codebook> books = {{}, {.dimensions = 4096, .entries = 256, .length = 8, .lookup = 1}};
    for (int i = 0; i < pairs; ++i) books.push_back({.lookup = 1});
    return books;
}

// Encoder output of a few kilobytes, one of whose pages, after a page that
// ends inside a packet, is damaged; and where that page starts.
std::pair<std::string, size_t> DamagedAfterAContinuedPacket()
{
    std::string file =
        Repaged(SilentOggVorbis({.channels = 2, .rate = 44100, .frames = 44100, .quality = 1.0f, .tone = true}), 20);
    for (const PageSpan& page : PagesOf(file)) {
        if (page.at == 0 || (file[page.at + 5] & 0x01) == 0) continue;  // not continuing a packet
        file[page.at + page.length - 1] ^= 0x10;
        return {file, page.at};
    }
    throw std::runtime_error("no page continues a packet");
}

// An ordinary sound with a second stream begun beside it, whose one page's
// body holds a whole link of 256 codebooks of 2^24 - 1 entries each, then a
// short link at the end. A decoder that searches for pages finds that link.
std::string LinkHiddenInAPageBody()
{
    const std::string sound = SilentOggVorbis({.frames = 4000, .tone = true});
    const std::vector<Codebook> huge(256, Codebook{.dimensions = 0, .entries = (1u << 24) - 1, .length = 24});
    const std::string hidden = HandMadeOggVorbis(SetupHeader(huge, true), 2, 3);
    const size_t first = PagesOf(sound).front().length;
    return sound.substr(0, first) + OneStream(2, {hidden}) + sound.substr(first) +
           SilentOggVorbis({.frames = 100, .serial = 4});
}

// False page headers every 7 bytes, each claiming a body of 41 KB.
std::string FalsePages(size_t bytes)
{
    std::string out;
    while (out.size() < bytes) out += std::string("OggS\0\0\0", 7);
    for (size_t at = 26; at < out.size(); at += 7) out[at] = static_cast<char>(0xA0);
    return out;
}

// Mono 8-bit WAV silence.
std::string SilentWav(uint32_t rate, uint32_t frames)
{
    return WavHeader(rate, 1, 8, frames) + std::string(frames, '\x80');
}

class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.Set("SDL_VIDEODRIVER", "dummy");
        env.Set("SDL_AUDIODRIVER", "dummy");
        SetScreenMode(320, 240, 16, 60);
    }
    void TearDown() override { EndLibrary(); }
    // Starts the kit and gives what it said on stderr.
    static std::string Start(int expected)
    {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(StartLibrary(), expected);
        return ::testing::internal::GetCapturedStderr();
    }
    Environment env;
    ScratchDir dir;
};

TEST_F(SdlBackendTest, NoDisplayIsOneLineNamingIt)
{
    const struct {
        const char* display;
        std::string said;
    } cases[] = {
        {nullptr, ReportLine("no display could be opened (DISPLAY is not set)")},
        {":77", ReportLine("no display could be opened (DISPLAY=:77)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "unset");
        env.Set("SDL_VIDEODRIVER", nullptr);
        env.Set("WAYLAND_DISPLAY", nullptr);
        env.Set("DISPLAY", c.display);
        EXPECT_EQ(Start(-1), c.said);
    }
}

TEST_F(SdlBackendTest, NoSoundDeviceIsOneLineAndTheGamePlaysOnSilent)
{
    env.Set("SDL_AUDIODRIVER", "no-such-driver");
    const std::string said = Start(0);
    ExpectOwnLines(said, {ReportLine("no sound device could be opened (*); the game plays without sound")});
    // Silent, but a readable sound still gets its handle, and music is not
    // looked at.
    dir.Write("sound/a.ogg", ReadGameFile("sound/confirm.ogg"));
    EXPECT_GT(LoadSoundFile("sound\\a.ogg", 3), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(PlayMusicFile("mus_d.mp3", PlayLoop), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(SdlBackendTest, MusicThatCannotPlayIsNamedOncePerFile)
{
    ASSERT_EQ(Start(0), "");
    const std::string folder = std::filesystem::current_path().string();
    const std::string mp3 = ReadGameFile("mus_d.mp3");
    ASSERT_GT(mp3.size(), 1000u);
    // Read while it waits for a writer, the FIFO would hold the game for good.
    const FifoWithWriter fifo(dir.Path() / "fifo.mp3", "", 5000);
    ASSERT_TRUE(fifo.Made());
    dir.Write("mus_d.mp3", mp3.substr(0, 300));  // ends inside its first frame
    dir.Write("musu_hap.mp3", mp3);
    // An ID3 tag that says 64 bytes follow, and the file ends after 20.
    dir.Write("tag.mp3", std::string("ID3\x04\x00\x00\x00\x00\x00\x40", 10) + std::string(20, ' '));
    dir.Write("vorbis.mp3", ReadGameFile("sound/confirm.ogg"));
    // A free-format header passes the quick check, but the decoder finds no
    // frame in the zeros after it; with its padding bit set too.
    dir.Write("free.mp3", std::string("\xFF\xFB\x00\x00", 4) + std::string(200, '\0'));
    dir.Write("padded.mp3", std::string("\xFF\xFB\x02\x00", 4) + std::string(200, '\0'));
    // The decoder skips zero bytes before the first frame.
    dir.Write("zeros.mp3", std::string(10, '\0') + mp3);
    // Cut inside its ID3 header, and inside its first frame's header.
    dir.Write("id3.mp3", std::string("ID3\x04\x00", 5));
    dir.Write("header.mp3", mp3.substr(0, 3));
    // Cut in a frame (its half way is between two).
    dir.Write("half.mp3", mp3.substr(0, mp3.size() / 2 + 100));
    std::filesystem::create_directory(dir.Path() / "folder.mp3");
    // A folder that user cannot open; the scratch folder must be reachable.
    std::filesystem::create_directory(dir.Path() / "locked.mp3");
    std::filesystem::permissions(dir.Path() / "locked.mp3", std::filesystem::perms::none);
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::others_exec | std::filesystem::perms::group_exec,
                                 std::filesystem::perm_options::add);
    const std::string silent = "; no music plays in its place";
    const struct {
        const char* file;
        int result;
        std::vector<std::string> said;
        bool bound = false;  // played as a user that permissions bind
    } plays[] = {
        {"fifo.mp3",
         -1,
         {ReportLine("fifo.mp3 in " + folder + " cannot be read (it is a FIFO, not a regular file)" + silent)}},
        {"fifo.mp3", -1, {}},
        {"mus_d.mp3",
         -1,
         {ReportLine("mus_d.mp3 in " + folder + " is cut short before the end of its first frame" + silent)}},
        {"mus_d.mp3", -1, {}},  // once per file
        {"musu_hap.mp3", 0, {}},
        {"tag.mp3",
         -1,
         {ReportLine("tag.mp3 in " + folder + " is cut short before the end of its first frame" + silent)}},
        {"vorbis.mp3", -1, {ReportLine("vorbis.mp3 in " + folder + " is not an MP3 file" + silent)}},
        {"vorbis.mp3", -1, {}},
        {"free.mp3", -1, {ReportLine("free.mp3 in " + folder + " is refused by the mixer (*)" + silent)}},
        {"free.mp3", -1, {}},
        {"padded.mp3", -1, {ReportLine("padded.mp3 in " + folder + " is refused by the mixer (*)" + silent)}},
        {"gone.mp3", -1, {ReportLine("gone.mp3 was not found in " + folder + silent)}},
        {"gone.mp3", -1, {}},
        {"zeros.mp3", 0, {}},
        {"id3.mp3",
         -1,
         {ReportLine("id3.mp3 in " + folder + " is cut short before the end of its first frame" + silent)}},
        {"header.mp3",
         -1,
         {ReportLine("header.mp3 in " + folder + " is cut short before the end of its first frame" + silent)}},
        // It plays what it holds.
        {"half.mp3",
         0,
         {ReportLine("half.mp3 in " + folder + " is cut short in its last frame; it plays as far as it goes")}},
        {"half.mp3", 0, {}},
        {"folder.mp3", -1, {ReportLine("folder.mp3 in " + folder + " cannot be read (Is a directory)" + silent)}},
        {"locked.mp3",
         -1,
         {ReportLine("locked.mp3 in " + folder + " cannot be read (Permission denied)" + silent)},
         true},
    };
    std::string skipped;
    for (const auto& p : plays) {
        SCOPED_TRACE(p.file);
        std::optional<BoundByPermissions> user;
        if (p.bound && !user.emplace().Bound()) {
            skipped += std::string(p.file) + ": " + user->Why() + "\n";
            continue;
        }
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PlayMusicFile(p.file, PlayLoop), p.result);
        ExpectOwnLines(::testing::internal::GetCapturedStderr(), p.said);
    }
    std::filesystem::permissions(dir.Path() / "locked.mp3", std::filesystem::perms::owner_all);  // to remove it
    if (!skipped.empty()) GTEST_SKIP() << "not played, for want of a user that permissions bind:\n" << skipped;
}

// A sound the mixer cannot load is named with what is wrong with it: the
// system's reason, what the file is, or the mixer's own words.
TEST_F(SdlBackendTest, SoundsThatCannotLoadAreNamedWithTheirReason)
{
    ASSERT_EQ(Start(0), "");
    const std::string folder = std::filesystem::current_path().string();
    dir.Write("sound/text.ogg", "not a sound at all");
    const FifoWithWriter fifo(dir.Path() / "sound/fifo.ogg", ReadGameFile("sound/confirm.ogg").substr(0, 4096), 5000);
    ASSERT_TRUE(fifo.Made());
    std::filesystem::create_directory(dir.Path() / "sound/folder.ogg");
    std::filesystem::create_directory(dir.Path() / "sound/locked");
    dir.Write("sound/locked/a.ogg", ReadGameFile("sound/confirm.ogg"));
    std::filesystem::permissions(dir.Path() / "sound/locked", std::filesystem::perms::none);
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::others_exec | std::filesystem::perms::group_exec,
                                 std::filesystem::perm_options::add);
    // The mixer keeps each sound decoded whole at the device's format: a few
    // kilobytes that play for minutes, a rate far below the device's, or a
    // format other than Ogg Vorbis or WAV, some of which play for hours from
    // a few bytes, would take it megabytes to gigabytes.
    dir.Write("sound/long.ogg", SilentOggVorbis({.frames = 60 * 8000}));
    dir.Write("sound/slow.wav", SilentWav(1, 31));
    dir.Write("sound/past.wav", SilentWav(8000, 30 * 8000 + 1));
    dir.Write("sound/music.ogg", ReadGameFile("mus_d.mp3").substr(0, 40000));
    // The mixer's Opus decoder plays the Opus stream; the Vorbis decoder
    // would measure the short Vorbis one.
    dir.Write("sound/opus.ogg", OpusBesideVorbis(500));
    // Each second of it costs its decoder 384,000 samples a channel.
    dir.Write("sound/fast.ogg", SilentOggVorbis({.frames = 8000, .claimedRate = 384000}));
    // The mixer takes at most 8 channels, but refuses more only once it has
    // decoded the file whole: 29.9 s of 255 channels at 192 kHz took 13 s.
    dir.Write("sound/wide.ogg", SilentOggVorbis({.channels = 255, .rate = 192000, .frames = 19200}));
    dir.Write("sound/nine.ogg", SilentOggVorbis({.channels = 9, .rate = 44100, .frames = 4410}));
    dir.Write("sound/chained.ogg", SilentOggVorbis({}) + SilentOggVorbis({.channels = 9, .serial = 2}));
    dir.Write("sound/nine.wav", WavHeader(8000, 9, 8, 9 * 800) + std::string(9 * 800, '\x80'));
    // 7.6 s of 8 channels at 192 kHz: more work than 30 s of stereo.
    dir.Write("sound/dense.ogg",
              SilentOggVorbis({.channels = 8, .rate = 192000, .frames = 7600 * 192, .encodedFrames = 32768}));
    // libvorbis allocates for every entry of an ordered codebook, a few bits
    // for millions of entries, as it reads the header, and for every value
    // of every entry's vector as it starts to decode.
    dir.Write("sound/entries.ogg", HandMadeOggVorbis(SetupHeader(ManyEntries(17, 2), true), 50));
    dir.Write("sound/values.ogg", HandMadeOggVorbis(SetupHeader(ManyValues(1), true), 50));
    // vorbisfile reads every link's headers at open and keeps them.
    const std::string half = SetupHeader(ManyEntries(16, 2), true);
    dir.Write("sound/entries_chained.ogg", HandMadeOggVorbis(half, 50, 1) + HandMadeOggVorbis(half, 50, 2));
    // A codebook of 2^23 - 1 entries, the header cut right after that: it
    // counts as declared, as libvorbis allocates before it reads on (256
    // such codebooks took it 2.1 GB).
    const std::string declared = SetupHeader({{.entries = (1u << 23) - 1, .length = 23}}, false);
    dir.Write("sound/declared.ogg", HandMadeOggVorbis(declared.substr(0, 7 + 9), 50));
    // libvorbis sorts the streams begun side by side in time that grows with
    // their square.
    dir.Write("sound/streams.ogg", VorbisBesideStreams(MostStreams));
    // A damaged page, a link hidden in a page body, junk between and after
    // pages and a page of a stream that never began: libvorbisfile, which
    // searches for pages and seeks, crashed, took gigabytes or minutes.
    const auto [damaged, damagedAt] = DamagedAfterAContinuedPacket();
    dir.Write("sound/damaged.ogg", damaged);
    const std::string sound = SilentOggVorbis({.frames = 8000, .tone = true});
    dir.Write("sound/junk_between.ogg",
              sound.substr(0, PagesOf(sound)[2].at) + std::string(1000, 'x') + sound.substr(PagesOf(sound)[2].at));
    dir.Write("sound/junk_after.ogg", sound + FalsePages(300 << 10));
    dir.Write("sound/junk.ogg", FalsePages(1 << 20));
    dir.Write("sound/junk_before.ogg", std::string(100, '\0') + sound);
    const std::string other = SilentOggVorbis({.frames = 800, .serial = 5});
    const PageSpan strayPage = PagesOf(other)[1];
    dir.Write("sound/stray.ogg", sound + sound + other.substr(strayPage.at, strayPage.length));
    // libvorbis builds a decode map of partitions^dimensions rows for each
    // residue: 64 residues on one codebook, 2.2 KB, took it 1.5 GB.
    dir.Write("sound/residues.ogg",
              HandMadeOggVorbis(SetupHeader({{.dimensions = 18, .entries = 1u << 18, .length = 18}},
                                            SetupRest{.residues = 64, .partitions = 2}),
                                50));
    // 21.8 s of 192 kHz stereo: read and decoded whole to be measured.
    const uint32_t large = (16 << 20) + 4;
    std::filesystem::resize_file(dir.Write("sound/large.wav", WavHeader(192000, 2, 16, large)), 44 + large);
    const std::string silent = "; it stays silent";
    const struct {
        const char* file;
        std::string said;
        bool bound = false;  // loaded as a user that permissions bind
    } sounds[] = {
        {"sound\\fifo.ogg",
         ReportLine("sound/fifo.ogg in " + folder + " cannot be read (it is a FIFO, not a regular file)" + silent)},
        {"sound\\folder.ogg",
         ReportLine("sound/folder.ogg in " + folder + " cannot be read (Is a directory)" + silent)},
        {"sound\\locked\\a.ogg",
         ReportLine("sound/locked/a.ogg in " + folder + " cannot be read (Permission denied)" + silent), true},
        {"sound\\text.ogg", ReportLine("sound/text.ogg in " + folder + " cannot be read (*)" + silent)},
        {"sound\\long.ogg",
         ReportLine("sound/long.ogg in " + folder +
                    " cannot be read (once decoded it would last more than the 30 s a sound effect may)" + silent)},
        {"sound\\slow.wav",
         ReportLine("sound/slow.wav in " + folder +
                    " cannot be read (once decoded it would last 31 s, more than the 30 a sound effect may)" + silent)},
        {"sound\\past.wav",
         ReportLine("sound/past.wav in " + folder +
                    " cannot be read (once decoded it would last 30.1 s, more than the 30 a sound effect may)" +
                    silent)},
        {"sound\\music.ogg",
         ReportLine("sound/music.ogg in " + folder + " cannot be read (it is not an Ogg or WAV sound)" + silent)},
        {"sound\\opus.ogg",
         ReportLine("sound/opus.ogg in " + folder + " cannot be read (it is not an Ogg Vorbis sound)" + silent)},
        {"sound\\fast.ogg",
         ReportLine("sound/fast.ogg in " + folder +
                    " cannot be read (it is sampled at 384000 Hz, more than the 192000 a sound effect may)" + silent)},
        {"sound\\wide.ogg",
         ReportLine("sound/wide.ogg in " + folder +
                    " cannot be read (it has 255 channels, more than the 8 a sound effect may)" + silent)},
        {"sound\\nine.ogg",
         ReportLine("sound/nine.ogg in " + folder +
                    " cannot be read (it has 9 channels, more than the 8 a sound effect may)" + silent)},
        {"sound\\chained.ogg",
         ReportLine("sound/chained.ogg in " + folder +
                    " cannot be read (it has 9 channels, more than the 8 a sound effect may)" + silent)},
        {"sound\\nine.wav",
         ReportLine("sound/nine.wav in " + folder +
                    " cannot be read (it has 9 channels, more than the 8 a sound effect may)" + silent)},
        {"sound\\dense.ogg",
         ReportLine("sound/dense.ogg in " + folder +
                    " cannot be read (once decoded its channels would hold more than the 11520000 samples a sound "
                    "effect may)" +
                    silent)},
        {"sound\\entries.ogg",
         ReportLine("sound/entries.ogg in " + folder +
                    " cannot be read (its codebooks declare more than the 262144 entries a sound effect may)" +
                    silent)},
        {"sound\\entries_chained.ogg",
         ReportLine("sound/entries_chained.ogg in " + folder +
                    " cannot be read (its codebooks declare more than the 262144 entries a sound effect may)" +
                    silent)},
        {"sound\\values.ogg",
         ReportLine("sound/values.ogg in " + folder +
                    " cannot be read (its codebooks declare more than the 1048576 vector values a sound effect may)" +
                    silent)},
        {"sound\\declared.ogg",
         ReportLine("sound/declared.ogg in " + folder +
                    " cannot be read (its codebooks declare more than the 262144 entries a sound effect may)" +
                    silent)},
        {"sound\\streams.ogg",
         ReportLine("sound/streams.ogg in " + folder +
                    " cannot be read (it holds more than the 64 Ogg streams a sound effect may)" + silent)},
        {"sound\\damaged.ogg", ReportLine("sound/damaged.ogg in " + folder + " cannot be read (the Ogg page at byte " +
                                          std::to_string(damagedAt) + " fails its checksum)" + silent)},
        {"sound\\junk_between.ogg",
         ReportLine("sound/junk_between.ogg in " + folder + " cannot be read (no Ogg page starts at byte " +
                    std::to_string(PagesOf(sound)[2].at) + ")" + silent)},
        {"sound\\junk_after.ogg",
         ReportLine("sound/junk_after.ogg in " + folder + " cannot be read (the Ogg page at byte " +
                    std::to_string(sound.size()) + " fails its checksum)" + silent)},
        {"sound\\junk.ogg", ReportLine("sound/junk.ogg in " + folder +
                                       " cannot be read (the Ogg page at byte 0 fails its checksum)" + silent)},
        {"sound\\junk_before.ogg",
         ReportLine("sound/junk_before.ogg in " + folder + " cannot be read (it is not an Ogg or WAV sound)" + silent)},
        {"sound\\stray.ogg",
         ReportLine("sound/stray.ogg in " + folder + " cannot be read (the Ogg page at byte " +
                    std::to_string(2 * sound.size()) + " is of no stream begun and not yet ended)" + silent)},
        {"sound\\residues.ogg",
         ReportLine("sound/residues.ogg in " + folder +
                    " cannot be read (its residues' decode maps would hold more than the 262144 values a sound "
                    "effect may)" +
                    silent)},
        {"sound\\large.wav",
         ReportLine("sound/large.wav in " + folder +
                    " cannot be read (it is 16777264 bytes, more than any sound effect the game can use)" + silent)},
    };
    std::string skipped;
    for (const auto& c : sounds) {
        SCOPED_TRACE(c.file);
        std::optional<BoundByPermissions> user;
        if (c.bound && !user.emplace().Bound()) {
            skipped += std::string(c.file) + ": " + user->Why() + "\n";
            continue;
        }
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(LoadSoundFile(c.file, 3), -1);
        ReportUnusableFile(c.file, "it stays silent");
        const std::string said = ::testing::internal::GetCapturedStderr();
        ExpectOwnLines(said, {c.said});
        // The mixer's own words, whatever they are, and not nothing.
        EXPECT_EQ(said.find("cannot be read ()"), std::string::npos) << said;
        EXPECT_EQ(said.find("cannot be read;"), std::string::npos) << said;
    }
    std::filesystem::permissions(dir.Path() / "sound/locked", std::filesystem::perms::owner_all);  // to remove it
    if (!skipped.empty()) GTEST_SKIP() << "not loaded, for want of a user that permissions bind:\n" << skipped;
}

// Sounds within every bound load: the game's own, libvorbis's encoder at
// qualities, widths and rates across its range, and sounds at each bound.
TEST_F(SdlBackendTest, SoundsWithinTheBoundsLoad)
{
    ASSERT_EQ(Start(0), "");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QUORVANE_DATA_DIR) / "sound")) {
        const std::string name = "game_" + entry.path().filename().string();
        dir.Write("sound/" + name, ReadFile(entry.path()));
        files.push_back(name);
    }
    ASSERT_EQ(files.size(), 8u);
    for (int channels : {1, 2, 6, 8}) {
        for (long rate : {8000L, 44100L, 192000L}) {
            for (float quality : {-0.1f, 0.5f, 1.0f}) {
                const std::string name = "encoded_" + std::to_string(channels) + "_" + std::to_string(rate) + "_" +
                                         std::to_string(static_cast<int>(quality * 10)) + ".ogg";
                dir.Write(
                    "sound/" + name,
                    SilentOggVorbis({.channels = channels, .rate = rate, .frames = rate / 20, .quality = quality}));
                files.push_back(name);
            }
        }
    }
    // 7.5 s of 8 channels at 192 kHz: as many samples as 30 s of stereo.
    dir.Write("sound/dense.ogg",
              SilentOggVorbis({.channels = 8, .rate = 192000, .frames = 7500 * 192, .encodedFrames = 32768}));
    dir.Write("sound/entries.ogg", HandMadeOggVorbis(SetupHeader(ManyEntries(17, 1), true), 50));
    dir.Write("sound/values.ogg", HandMadeOggVorbis(SetupHeader(ManyValues(0), true), 50));
    dir.Write("sound/streams.ogg", VorbisBesideStreams(MostStreams - 1));
    dir.Write("sound/residues.ogg",
              HandMadeOggVorbis(SetupHeader({{.dimensions = 2, .entries = 1u << 17, .length = 17}},
                                            SetupRest{.residues = 64, .partitions = 16}),
                                50));
    // Nothing reads the bodies of pages it does not decode.
    dir.Write("sound/hidden.ogg", LinkHiddenInAPageBody());
    for (const char* name : {"dense.ogg", "entries.ogg", "values.ogg", "streams.ogg", "residues.ogg", "hidden.ogg"})
        files.push_back(name);
    // Exactly 30 s, at any rate.
    for (long rate : {8000L, 16000L, 32000L, 44100L, 48000L}) {
        const std::string name = "thirty_" + std::to_string(rate) + ".ogg";
        dir.Write("sound/" + name, SilentOggVorbis({.rate = rate, .frames = 30 * rate, .encodedFrames = rate / 2}));
        files.push_back(name);
    }
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        ::testing::internal::CaptureStderr();
        const int handle = LoadSoundFile(("sound\\" + name).c_str(), 3);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_GT(handle, 0) << said;
        ExpectOwnLines(said, {});
    }
}

// A second start begins as the first did: nothing the kit loaded, reported
// or was told before EndLibrary is still there after it.
TEST_F(SdlBackendTest, EndLibraryLeavesNothingBehind)
{
    dir.CopyGameFile("bmpaa.png");
    dir.Write("sound/a.ogg", ReadGameFile("sound/confirm.ogg"));
    dir.Write("bad.mp3", "not music");
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        SetScreenMode(320, 240, 16, 60);
        ASSERT_EQ(Start(0), "");
        // The window has the start-up title and scale, not the last pass's.
        sdlkit::ShownWindow window;
        ASSERT_TRUE(sdlkit::GetShownWindow(window));
        EXPECT_EQ(window.title, "");
        EXPECT_EQ(window.width, 320);
        EXPECT_EQ(window.height, 240);
        // Handles count from 1 again.
        EXPECT_EQ(LoadGraphFile("bmpaa.png"), 1);
        EXPECT_EQ(LoadSoundFile("sound\\a.ogg", 3), 1);
        // A file reported in the first pass is reported again in the second.
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PlayMusicFile("bad.mp3", PlayLoop), -1);
        ExpectOwnLines(
            ::testing::internal::GetCapturedStderr(),
            {ReportLine("bad.mp3 in " + dir.Path().string() + " is not an MP3 file; no music plays in its place")});
        SetWindowTitle("first pass");
        SetWindowScale(2.0);
        EXPECT_EQ(EndLibrary(), 0);
        // The old handles name nothing now.
        EXPECT_EQ(CreateBlankGraph(8, 8), 1);
        EXPECT_EQ(PlaySoundHandle(1, PlayLoop, 1), -1);
        EndLibrary();
    }
}

// The benchmarks' flip log is written at EndLibrary: whole, one line a flip,
// or a line on stderr naming it and the system's reason.
TEST_F(SdlBackendTest, FlipLogIsWrittenWholeOrSaidToFail)
{
    const std::string folder = dir.Path().string();
    std::filesystem::create_directory(dir.Path() / "folder");
    const struct {
        std::string log;
        std::string said;
    } cases[] = {
        {folder + "/flips.log", ""},
        {"/dev/full", ReportLine("cannot write the flip log /dev/full: No space left on device")},
        {folder + "/folder", ReportLine("cannot write the flip log " + folder + "/folder: Is a directory")},
        {folder + "/gone/flips.log",
         ReportLine("cannot write the flip log " + folder + "/gone/flips.log: No such file or directory")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        env.Set("QUORVANE_FLIP_LOG", c.log.c_str());
        ASSERT_EQ(Start(0), "");
        for (int i = 0; i < 3; ++i) FlipScreen();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(EndLibrary(), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
    }
    // The good one holds a line for each flip: milliseconds, then microseconds.
    std::istringstream lines(ReadFile(dir.Path() / "flips.log"));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        long long ms = -1, us = -1;
        char rest = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "%lld %lld%c", &ms, &us, &rest), 2) << line;
        EXPECT_GE(ms, 0);
        EXPECT_GT(us, 0);
    }
    EXPECT_EQ(count, 3);
}

}  // namespace

// The SDL2 backend on SDL's dummy drivers: what it says when there is no
// display, no sound device, or music or a sound it cannot play, and that it
// forgets everything at its end.
#include "platform/sdl_backend.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <stdlib.h>
#include <vorbis/vorbisenc.h>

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
#include "support/report_lines.h"
#include "support/scratch_dir.h"
#include "support/unprivileged.h"

namespace {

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

// The pages a stream has ready, or all of them with `flush`.
void TakePages(ogg_stream_state& stream, bool flush, std::string& out)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    }
}

void PutLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Mono Ogg Vorbis silence, `frames` long at `rate`; its header may claim
// another rate, which the samples then play at.
std::string SilentOggVorbis(long frames, long rate, long claimedRate = 0)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, 0.0f) != 0) throw std::runtime_error("the Vorbis encoder refused");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet ident, comments, setup;
    vorbis_analysis_headerout(&dsp, &comment, &ident, &comments, &setup);
    std::string identBytes(reinterpret_cast<const char*>(ident.packet), ident.bytes);
    if (claimedRate != 0)
        identBytes.replace(12, 4, [&] {
            std::string le;
            PutLe(le, static_cast<uint32_t>(claimedRate), 4);
            return le;
        }());
    ident.packet = reinterpret_cast<unsigned char*>(identBytes.data());
    ogg_stream_packetin(&stream, &ident);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &setup);
    std::string out;
    TakePages(stream, true, out);
    for (long done = 0;;) {
        const long now = std::min(frames - done, 4096L);
        if (now > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(now));
            std::fill(buffer[0], buffer[0] + now, 0.0f);
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(now));
        done += now;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                TakePages(stream, false, out);
            }
        }
        if (now == 0) break;
    }
    TakePages(stream, true, out);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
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
    out += SilentOggVorbis(800, 8000);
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

// The header of a PCM WAV whose data is `dataBytes` long.
std::string WavHeader(uint32_t rate, int channels, int bits, uint32_t dataBytes)
{
    const int frameBytes = channels * bits / 8;
    std::string out = "RIFF";
    PutLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);
    PutLe(out, rate * frameBytes, 4);
    PutLe(out, frameBytes, 2);
    PutLe(out, bits, 2);
    out += "data";
    PutLe(out, dataBytes, 4);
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
    dir.Write("sound/long.ogg", SilentOggVorbis(60 * 8000, 8000));
    dir.Write("sound/slow.wav", SilentWav(1, 31));
    dir.Write("sound/past.wav", SilentWav(8000, 30 * 8000 + 1));
    dir.Write("sound/music.ogg", ReadGameFile("mus_d.mp3").substr(0, 40000));
    // The mixer's Opus decoder plays the Opus stream; the Vorbis decoder
    // would measure the short Vorbis one.
    dir.Write("sound/opus.ogg", OpusBesideVorbis(500));
    // Each second of it costs its decoder 384,000 samples a channel.
    dir.Write("sound/fast.ogg", SilentOggVorbis(8000, 8000, 384000));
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

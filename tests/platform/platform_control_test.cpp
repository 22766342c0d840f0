// The test backend's own controls (input, clock, start and window,
// recording, sounds and Reset), the frame pacer's sleeps that both backends
// share, and the check that music is MP3.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/test_backend.h"
#include "support/scratch_dir.h"

namespace {

class PlatformControlTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps backend state from passing between tests.
    void SetUp() override { testkit::Reset(); }
    void TearDown() override { testkit::Reset(); }
    // Writes bytes under the scratch directory and returns the full path.
    std::string Write(const std::string& name, const std::string& bytes) { return dir.Write(name, bytes); }
    ScratchDir dir;
};

TEST_F(PlatformControlTest, KeysAndPadFollowTheScript)
{
    testkit::SetKeyDown(45, true);
    testkit::SetKeyDown(200, true);
    EXPECT_NE(IsKeyDown(45), 0);
    EXPECT_NE(IsKeyDown(200), 0);
    EXPECT_EQ(IsKeyDown(44), 0);
    // Key codes out of range read as up instead of failing.
    EXPECT_EQ(IsKeyDown(-1), 0);
    EXPECT_EQ(IsKeyDown(999), 0);
    testkit::SetKeyDown(45, false);
    EXPECT_EQ(IsKeyDown(45), 0);
    testkit::ReleaseAllKeys();
    EXPECT_EQ(IsKeyDown(200), 0);
    // Pad bits are reported only for pad 1; pad 2 stays 0.
    EXPECT_EQ(GetPadBits(1), 0);
    testkit::SetPadBits(0x220);
    EXPECT_EQ(GetPadBits(1), 0x220);
    EXPECT_EQ(GetPadBits(2), 0);
}

TEST_F(PlatformControlTest, ClockMovesOnlyWhenTold)
{
    EXPECT_EQ(GetMilliseconds(), 0);
    EXPECT_EQ(GetMilliseconds(), 0);
    testkit::SetClock(100);
    // The auto step is added after each read: 100, then 107; AdvanceClock then adds 1000 to the
    // 114 left after that, giving 1114.
    testkit::SetClockAutoStep(7);
    EXPECT_EQ(GetMilliseconds(), 100);
    EXPECT_EQ(GetMilliseconds(), 107);
    testkit::AdvanceClock(1000);
    EXPECT_EQ(GetMilliseconds(), 1114);
    testkit::SetClock(0x7FFFFFFF);
    testkit::SetClockAutoStep(1);
    EXPECT_EQ(GetMilliseconds(), 0x7FFFFFFF);
    EXPECT_EQ(GetMilliseconds(), static_cast<int>(0x80000000u));  // wraps like a 32-bit counter
}

TEST_F(PlatformControlTest, FrameAndFlipCostsMoveTheClockAndCallsKeepTheirTime)
{
    testkit::SetClock(100);
    // ClearDrawTarget starts a frame costing 12 ms and FlipScreen costs 3 ms: 100 + 12 + 3 = 115.
    testkit::SetFrameCost(12);
    testkit::SetFlipCost(3);
    ClearDrawTarget();
    DrawDot(0, 0, 0);
    FlipScreen();
    EXPECT_EQ(testkit::Clock(), 115);
    EXPECT_EQ(GetMilliseconds(), 115);
    EXPECT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(testkit::Clock(), 115);  // paced sleeps are off
    std::vector<int> clocks;
    // Each call records the clock when it was made: ClearDrawTarget at 100, DrawDot and FlipScreen
    // at 112, and the read and the poll at 115.
    for (const testkit::Call& call : testkit::Calls()) clocks.push_back(call.clock);
    EXPECT_EQ(clocks, (std::vector<int>{100, 112, 112, 115, 115}));
}

// ProcessMessage's paced sleeps, call by call as the game's loop makes them.
// Steps: F flips, then the game reads its flip time `at`; D draws a frame;
// R reads the clock at `at`; P polls with the clock at `at` and must leave it
// at `after`.
TEST_F(PlatformControlTest, PacedSleepsHoldOnlyADrawnFrameUntilItsFlipIsDue)
{
    struct Step {
        char op;
        int at;
        int after;
    };
    struct Case {
        const char* name;
        bool paced;
        std::vector<Step> steps;
    };
    // Starts 16 ms below the largest int, so wrapped(16) and later values already lie past the
    // wrap.
    const auto wrapped = [](unsigned ms) { return static_cast<int>(0x7FFFFFF0u + ms); };
    // Flips at 0 and 20 with a drawn frame between them teach the backend a 20 ms interval; the
    // poll at 19 still sleeps only a single millisecond while learning.
    const std::vector<Step> learn20 = {{'F', 0, 0},   {'D', 0, 0},  {'R', 19, 0},
                                       {'P', 19, 20}, {'R', 20, 0}, {'F', 20, 0}};
    const auto after20 = [&](std::vector<Step> more) {
        std::vector<Step> steps = learn20;
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    // With the interval learnt after the flip at 20, a frame drawn by 32 sleeps once to 40, and
    // the next flip at 41 moves the due time to 61. A sleep is capped at 16 ms (21 to 37, then 37
    // to 40). A poll past the due time, or with no frame drawn since the flip, returns at once.
    // After the late flip at 50, the due time is 70.
    const Case cases[] = {
        {"off unless asked",
         false,
         {{'D', 0, 0}, {'R', 5, 0}, {'P', 5, 5}, {'F', 20, 0}, {'D', 0, 0}, {'R', 25, 0}, {'P', 25, 25}}},
        {"short sleeps before the first flip", true, {{'D', 0, 0}, {'R', 5, 0}, {'P', 5, 6}, {'R', 6, 0}, {'P', 6, 7}}},
        {"learning: a millisecond at a time",
         true,
         {{'F', 100, 0}, {'D', 0, 0}, {'R', 112, 0}, {'P', 112, 113}, {'R', 113, 0}, {'P', 113, 114}}},
        {"the poll after a flip returns at once", true, after20({{'P', 20, 20}, {'P', 23, 23}})},
        {"learnt: one sleep to the due time", true,
         after20({{'D', 0, 0},
                  {'R', 32, 0},
                  {'P', 32, 40},
                  {'R', 40, 0},
                  {'F', 41, 0},
                  {'D', 0, 0},
                  {'R', 55, 0},
                  {'P', 55, 61}})},
        {"no sleep is longer than 16 ms", true,
         after20({{'D', 0, 0}, {'R', 21, 0}, {'P', 21, 37}, {'R', 37, 0}, {'P', 37, 40}})},
        {"a late poll returns at once", true, after20({{'D', 0, 0}, {'R', 32, 0}, {'P', 45, 45}})},
        {"never past an interval the game has flipped at", true,
         after20({{'D', 0, 0},
                  {'R', 50, 0},
                  {'P', 50, 50},
                  {'R', 50, 0},
                  {'F', 50, 0},
                  {'D', 0, 0},
                  {'R', 55, 0},
                  {'P', 55, 70}})},
        {"the clock wraps",
         true,
         {{'F', wrapped(0), 0},
          {'D', 0, 0},
          {'R', wrapped(19), 0},
          {'P', wrapped(19), wrapped(20)},
          {'R', wrapped(20), 0},
          {'F', wrapped(20), 0},
          {'D', 0, 0},
          {'R', wrapped(22), 0},
          {'P', wrapped(22), wrapped(38)},
          {'R', wrapped(38), 0},
          {'P', wrapped(38), wrapped(40)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh backend.
        testkit::Reset();
        testkit::SetPacedSleeps(c.paced);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            switch (step.op) {
            case 'F':
                // F flips first, then sets and reads the clock, which is how the game learns its
                // flip time.
                FlipScreen();
                testkit::SetClock(step.at);
                GetMilliseconds();
                break;
            case 'D':
                ClearDrawTarget();
                break;
            case 'R':
                // R only sets and reads the clock, so the backend sees the time the game saw.
                testkit::SetClock(step.at);
                GetMilliseconds();
                break;
            case 'P':
                // P sets the clock, then ProcessMessage may sleep, which advances the clock to
                // after.
                testkit::SetClock(step.at);
                EXPECT_EQ(ProcessMessage(), 0);
                EXPECT_EQ(testkit::Clock(), step.after) << "step " << i;
                break;
            default:
                FAIL() << "unknown step " << step.op;
            }
        }
    }
}

TEST_F(PlatformControlTest, StartFailureAndWindowClose)
{
    // StartLibrary succeeds by default, and the window reports open until it is told it is closed.
    EXPECT_EQ(StartLibrary(), 0);
    EXPECT_EQ(ProcessMessage(), 0);
    testkit::SetWindowClosed(true);
    EXPECT_NE(ProcessMessage(), 0);
    EndLibrary();
    // Once failure is scripted, the next start returns -1.
    testkit::SetStartFails(true);
    EXPECT_EQ(StartLibrary(), -1);
}

TEST_F(PlatformControlTest, RecordsEveryCallWithItsArguments)
{
    // Every backend call, before and after StartLibrary, is recorded in order.
    SetWindowScale(2.0);
    SetScreenMode(320, 240, 16, 60);
    SetWindowTitle("Quorvane");
    StartLibrary();
    SetBlendMode(2, 255);
    DrawGraphRotated(10, 20, 0.5, 1.25, 0, 0, 0);
    DrawRectBox(1, 2, 3, 4, 0xF800, 0);
    PlayMusicFile("mus_d.mp3", 3);
    const auto& calls = testkit::Calls();
    ASSERT_EQ(calls.size(), 8u);
    const char* ops[] = {"SetWindowScale", "SetScreenMode",    "SetWindowTitle", "StartLibrary",
                         "SetBlendMode",   "DrawGraphRotated", "DrawRectBox",    "PlayMusicFile"};
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].op, ops[i]);
    // Real arguments go to reals, integer ones to args and strings to text, so DrawGraphRotated's
    // 0.5 and 1.25 are kept apart from its five integers.
    EXPECT_EQ(calls[0].reals, std::vector<double>{2.0});
    EXPECT_EQ(calls[1].args, (std::vector<long long>{320, 240, 16, 60}));
    EXPECT_EQ(calls[2].text, "Quorvane");
    EXPECT_EQ(calls[5].args, (std::vector<long long>{10, 20, 0, 0, 0}));
    EXPECT_EQ(calls[5].reals, (std::vector<double>{0.5, 1.25}));
    EXPECT_EQ(calls[6].args, (std::vector<long long>{1, 2, 3, 4, 0xF800, 0}));
    EXPECT_EQ(calls[7].text, "mus_d.mp3");
    EXPECT_EQ(calls[7].args, std::vector<long long>{3});

    // With recording off, calls still run but leave no record.
    testkit::SetRecording(false);
    DrawDot(1, 1, 0);
    EXPECT_EQ(testkit::Calls().size(), 8u);
    testkit::SetRecording(true);
    DrawDot(1, 1, 0);
    EXPECT_EQ(testkit::CallsNamed("DrawDot").size(), 1u);
    testkit::ClearCalls();
    EXPECT_TRUE(testkit::Calls().empty());
}

TEST_F(PlatformControlTest, SoundsLoadOnlyFromReadableOggOrWav)
{
    // Of the three files, two open with the Ogg and RIFF/WAVE signatures; the third only has the
    // .ogg name.
    Write("sound/hit.ogg", std::string("OggS\0\x02", 6) + std::string(40, '\0'));
    Write("sound/beep.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16));
    Write("sound/text.ogg", "just some text");
    const std::string base = dir.Path().string();
    // Backslash separators are accepted like slashes.
    const int a = LoadSoundFile((base + "\\sound\\hit.ogg").c_str(), 3);  // the game's separators
    const int b = LoadSoundFile((base + "/sound/beep.wav").c_str(), 3);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);
    // Text under an .ogg name and a missing file both give -1.
    EXPECT_EQ(LoadSoundFile((base + "/sound/text.ogg").c_str(), 3), -1);
    EXPECT_EQ(LoadSoundFile((base + "/sound/none.ogg").c_str(), 3), -1);
    EXPECT_EQ(PlaySoundHandle(a, 1, 1), 0);
    // Handle 0 is no sound and gives -1.
    EXPECT_EQ(PlaySoundHandle(0, 1, 1), -1);
    // Failed calls are recorded too: two plays and four loads, with the path as text and the flags
    // as args.
    const auto plays = testkit::CallsNamed("PlaySoundHandle");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].args, (std::vector<long long>{a, 1, 1}));
    const auto loads = testkit::CallsNamed("LoadSoundFile");
    ASSERT_EQ(loads.size(), 4u);
    EXPECT_EQ(loads[0].args, (std::vector<long long>{3}));
    EXPECT_EQ(loads[0].text, base + "\\sound\\hit.ogg");
}

// Music is looked at before the decoder sees it: anything but MP3 frames is
// treated as a missing file.
TEST_F(PlatformControlTest, MusicMustStartWithMp3Frames)
{
    // A real game asset supplies whole frames for the cases.
    const std::string mp3 = ReadGameFile("mus_d.mp3");
    ASSERT_GT(mp3.size(), 1000u);
    // The generated files open with a 128 kbit/s MPEG-1 layer III frame of 417 bytes.
    ASSERT_EQ(static_cast<unsigned char>(mp3[0]), 0xFF);
    // A 10-byte ID3 header followed by 130 filler bytes, placed before the frames in some cases.
    const std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x01\x02", 10) + std::string(130, 'x');
    // A file plays only when a frame header is found and its whole first frame is present,
    // followed by another header or the end of the file. So 417 bytes play, 416 do not, and a
    // frame followed by 8 zero bytes does not. ID3 tags in front, and up to 64 KiB of other bytes
    // before the first frame, are skipped.
    struct Case {
        const char* name;
        std::string bytes;
        bool plays;
    } cases[] = {
        {"the battle theme", mp3, true},
        {"behind an ID3 tag", id3 + mp3, true},
        {"behind two ID3 tags", id3 + id3 + mp3, true},
        {"a lone frame", mp3.substr(0, 417), true},
        {"cut inside its first frame", mp3.substr(0, 300), false},
        {"cut a byte short of its first frame", mp3.substr(0, 416), false},
        {"a frame, then no second header", mp3.substr(0, 417) + std::string(8, '\0'), false},
        {"a renamed bitmap", "BM" + std::string(60, '\x10'), false},
        {"an Ogg file", "OggS" + std::string(60, '\0'), false},
        {"a tag and nothing after it", id3, false},
        {"three bytes", mp3.substr(0, 3), false},
        {"empty", "", false},
        // A reserved layer is no frame header: the file holds no frame.
        {"a reserved layer", std::string("\xFF\xF9\x90\x64", 4) + mp3.substr(4, 413), false},
        // The decoder skips what comes before its first frame: a damaged
        // frame, zero bytes or other junk, up to 64 KiB of it.
        {"a damaged first frame, then whole ones", std::string("\xFF\xF9\x90\x64", 4) + mp3.substr(4), true},
        {"zero bytes before the first frame", std::string(10, '\0') + mp3, true},
        {"64 KiB less a byte of zeros before it", std::string(65535, '\0') + mp3, true},
        {"zero bytes between the tag and the frame", id3 + std::string(100, '\0') + mp3, true},
        {"text before the first frame", "not music at all" + mp3, true},
        // Free format gives no length to follow; its padding bit adds none.
        {"free format with its padding bit", std::string("\xFF\xFB\x02\x00", 4) + std::string(200, '\0'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("music.mp3", c.bytes);
        // PlayMusicFile gives 0 when it accepts the file and -1 otherwise.
        EXPECT_EQ(PlayMusicFile(path.c_str(), 3), c.plays ? 0 : -1);
    }
    // A missing file gives -1 as well.
    EXPECT_EQ(PlayMusicFile((dir.Path() / "none.mp3").c_str(), 3), -1);
}

TEST_F(PlatformControlTest, ResetGivesAFreshProcess)
{
    // The file opens with the Ogg signature, which LoadSoundFile accepts.
    const std::string snd = Write("s.ogg", "OggS....");
    SetScreenMode(320, 240, 16, 60);
    StartLibrary();
    // Handles taken before Reset; after it, the same loads return the same numbers.
    const int firstSound = LoadSoundFile(snd.c_str(), 3);
    SetDrawableGraphFlag(1);
    const int firstImage = CreateBlankGraph(4, 4);
    testkit::SetPixels(true);
    testkit::SetKeyDown(1, true);
    testkit::SetPadBits(1);
    testkit::SetClock(500);
    testkit::SetFrameCost(5);
    testkit::SetFlipCost(5);
    testkit::SetPacedSleeps(true);
    testkit::SetWindowClosed(true);
    testkit::SetStartFails(true);
    SetBlendMode(2, 255);
    FlipScreen();

    // Reset drops every script, record, cost and handle set above.
    testkit::Reset();
    EXPECT_TRUE(testkit::Calls().empty());
    EXPECT_EQ(testkit::FlipCount(), 0);
    EXPECT_EQ(IsKeyDown(1), 0);
    EXPECT_EQ(GetPadBits(1), 0);
    EXPECT_EQ(GetMilliseconds(), 0);
    EXPECT_EQ(ProcessMessage(), 0);
    // No costs, no paced sleeps.
    ClearDrawTarget();
    EXPECT_EQ(ProcessMessage(), 0);
    FlipScreen();
    // Neither the frame, the poll nor the flip moved the clock.
    EXPECT_EQ(testkit::Clock(), 0);
    EXPECT_EQ(StartLibrary(), 0);
    EXPECT_EQ(LoadSoundFile(snd.c_str(), 3), firstSound);
    EXPECT_EQ(SetDrawTarget(firstImage), -1);  // the old image is gone
    // Image handles restart too, so the next blank graph gets the first one's number.
    EXPECT_EQ(CreateBlankGraph(4, 4), firstImage);
    // Pixels are off again, and the blend mode is back to normal.
    DrawRectBox(0, 0, 10, 10, 0xFFFF, 1);
    FlipScreen();
    EXPECT_EQ(testkit::PixelAt(0, 0), 0u);
    testkit::SetPixels(true);
    SetScreenMode(320, 240, 16, 60);
    // Blue, then red, filled over the same spot: in normal blend mode the red replaces the blue,
    // so the pixel is exactly red.
    DrawRectBox(0, 0, 10, 10, MakeColor(0, 0, 255), 1);
    DrawRectBox(0, 0, 10, 10, MakeColor(255, 0, 0), 1);
    FlipScreen();
    EXPECT_EQ(testkit::PixelAt(0, 0), MakeColor(255, 0, 0));
}

}  // namespace

// The frame loop's pacing, the screen configuration and the buttons, with
// no game above the loop.
#include "frame/main_loop.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/buttons.h"
#include "platform/kit.h"
#include "support/fifo.h"
#include "support/frame_test.h"
#include "support/scratch_dir.h"

class ScreenConfigTest : public FrameTest {};

TEST_F(ScreenConfigTest, MissingFileGivesSettingZero)
{
    ScratchDir dir;
    ScreenSetting = 2;
    LoadScreenConfig();
    EXPECT_EQ(ScreenSetting, 0);
}

TEST_F(ScreenConfigTest, SettingLines)
{
    struct Case {
        const char* contents;
        int expected;
        bool fifo = false;  // the contents wait in a FIFO
    };
    const std::string longLine = std::string(1023, 'x') + "S:2\n";  // the tail comes as its own piece
    const Case cases[] = {
        {"S:1\n", 1},
        {"# comment\nS:2\n", 2},
        {"S:1\nS:2\n", 2},
        {"S:2\nS:1\n", 1},
        {"S:3\n", 0},
        {"S:a\n", 0},
        {"s:1\n", 0},
        {" S:1\n", 0},
        {"S:\n", 0},
        {"S:12\n", 1},
        {"S:1\nS:9\n", 1},
        {"#S:1\n", 0},
        {"S:2", 2},
        {"\xff\xfe\x00S:1", 0},
        {longLine.c_str(), 2},
        // Read, it would hold the game until a writer comes; left unread, it
        // is a missing configuration.
        {"S:1\n", 0, true},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        std::optional<FifoWithWriter> fifo;
        if (c.fifo)
            ASSERT_TRUE(fifo.emplace(dir.Path() / "zscrcnf.txt", c.contents).Made());
        else
            dir.Write("zscrcnf.txt", c.contents);
        LoadScreenConfig();
        EXPECT_EQ(ScreenSetting, c.expected) << "contents: " << c.contents;
    }
}

class ButtonsTest : public FrameTest {};

TEST_F(ButtonsTest, PressHoldRelease)
{
    Hold({KeyX});
    UpdateButtons();
    EXPECT_EQ(Buttons[ButtonX].down, 1);
    EXPECT_EQ(Buttons[ButtonX].pressed, 1);
    UpdateButtons();
    EXPECT_EQ(Buttons[ButtonX].down, 1);
    EXPECT_EQ(Buttons[ButtonX].pressed, 0);
    ReleaseAll();
    UpdateButtons();
    EXPECT_EQ(Buttons[ButtonX].down, 0);
    EXPECT_EQ(Buttons[ButtonX].released, 1);
    UpdateButtons();
    EXPECT_EQ(Buttons[ButtonX].released, 0);
    EXPECT_EQ(Buttons[ButtonX].wasDown, 0);
}

TEST_F(ButtonsTest, EveryKeyAndPadBitReachesItsButton)
{
    const int scanCodes[ButtonCount] = {KeyLeft, KeyRight, KeyUp, KeyDown, KeyZ, KeyX, KeyC, KeyA, KeyD};
    const int padBits[ButtonCount] = {0x2, 0x4, 0x8, 0x1, 0x10, 0x20, 0x40, 0x80, 0x200};
    for (int b = 0; b < ButtonCount; ++b) {
        ResetButtonsState();
        Hold({scanCodes[b]});
        UpdateButtons();
        for (int other = 0; other < ButtonCount; ++other) {
            EXPECT_EQ(Buttons[other].down, other == b ? 1 : 0) << "key of button " << b;
        }
        ReleaseAll();
        testkit::SetPadBits(padBits[b]);
        ResetButtonsState();
        UpdateButtons();
        for (int other = 0; other < ButtonCount; ++other) {
            EXPECT_EQ(Buttons[other].down, other == b ? 1 : 0) << "pad bit of button " << b;
        }
        testkit::SetPadBits(0);
    }
}

TEST_F(ButtonsTest, KeyAndPadTogetherAreOneButton)
{
    Hold({KeyZ});
    testkit::SetPadBits(0x10);
    UpdateButtons();
    EXPECT_EQ(Buttons[ButtonZ].pressed, 1);
    ReleaseAll();  // the pad still holds it
    UpdateButtons();
    EXPECT_EQ(Buttons[ButtonZ].down, 1);
    EXPECT_EQ(Buttons[ButtonZ].pressed, 0);
    EXPECT_EQ(Buttons[ButtonZ].released, 0);
    testkit::SetPadBits(0);
    UpdateButtons();
    EXPECT_EQ(Buttons[ButtonZ].released, 1);
}

class FrameLoopTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        UseFixedSeed = true;
        FixedSeed = 1234;
        dir = std::make_unique<ScratchDir>();
        dir->CopyGameFile("bmpaa.png");
        StartAtOneSecond();
    }
    void TearDown() override { dir.reset(); }

    // Start-up with the clock at 1000; the calls made so far are forgotten.
    static void StartAtOneSecond()
    {
        testkit::SetClockAutoStep(0);
        testkit::SetClock(1000);
        ASSERT_EQ(StartUp(), 0);
        testkit::ClearCalls();
    }
    // A fresh program, for a table of cases in one test.
    void Restart()
    {
        StartFresh();
        StartAtOneSecond();
    }
    // Loop passes until `count` more flips, the last pass being the one that flipped.
    static void RunUntilFlips(int count)
    {
        const int target = testkit::FlipCount() + count;
        for (int pass = 0; testkit::FlipCount() < target; ++pass) {
            ASSERT_LT(pass, 1000 * count) << "the loop stopped flipping";
            ASSERT_FALSE(RunLoopPass());
        }
    }
    // The pacing calls since the last ClearCalls: P ProcessMessage,
    // D ClearDrawTarget, F FlipScreen; and the clock at each.
    static std::string PacingOps(std::vector<int>* clocks)
    {
        std::string ops;
        for (const testkit::Call& call : testkit::Calls()) {
            const char op = call.op == "ProcessMessage"    ? 'P'
                            : call.op == "ClearDrawTarget" ? 'D'
                            : call.op == "FlipScreen"      ? 'F'
                                                           : 0;
            if (op == 0) continue;
            ops += op;
            clocks->push_back(call.clock);
        }
        return ops;
    }

    std::unique_ptr<ScratchDir> dir;
};

TEST_F(FrameLoopTest, DrawsOnceThenFlipsAfterTwentyMilliseconds)
{
    EXPECT_FALSE(RunLoopPass());
    EXPECT_EQ(CountCalls("ClearDrawTarget"), 1);
    EXPECT_EQ(testkit::FlipCount(), 0);
    testkit::AdvanceClock(19);
    EXPECT_FALSE(RunLoopPass());
    EXPECT_EQ(CountCalls("ClearDrawTarget"), 1);  // no second frame before the flip
    EXPECT_EQ(testkit::FlipCount(), 0);
    testkit::AdvanceClock(1);
    EXPECT_FALSE(RunLoopPass());
    EXPECT_EQ(testkit::FlipCount(), 1);
    EXPECT_FALSE(RunLoopPass());  // the next frame is drawn right after the flip
    EXPECT_EQ(CountCalls("ClearDrawTarget"), 2);
}

TEST_F(FrameLoopTest, SlowFrameIsFlippedInThePassThatDrewIt)
{
    testkit::AdvanceClock(20);
    RunLoopPass();
    ASSERT_EQ(testkit::FlipCount(), 1);
    testkit::AdvanceClock(30);  // a frame that took 30 ms
    RunLoopPass();
    EXPECT_EQ(CountCalls("ClearDrawTarget"), 2);
    EXPECT_EQ(testkit::FlipCount(), 2);
}

TEST_F(FrameLoopTest, EscapeOrClosedWindowQuitsBeforeDrawing)
{
    Hold({KeyEscape});
    EXPECT_TRUE(RunLoopPass());
    EXPECT_EQ(CountCalls("ClearDrawTarget"), 0);
    ReleaseAll();
    testkit::SetWindowClosed(true);
    EXPECT_TRUE(RunLoopPass());
    EXPECT_EQ(CountCalls("ClearDrawTarget"), 0);
}

// Paced sleeps move the fake clock as the window's ProcessMessage sleeps: only
// while a drawn frame waits for its flip, and only until the flip is due. So
// the next frame is drawn as the last one is flipped, and a frame that takes
// most of the interval still makes its flip.
TEST_F(FrameLoopTest, PacedSleepsWaitOnlyWhileADrawnFrameWaitsForItsFlip)
{
    struct Case {
        int frameCost;  // update and draw
        int flipCost;   // the flip itself, before the game reads its flip time
        int gap;        // from one FlipScreen to the next
        int polls;      // ProcessMessage calls between a frame's draw and its flip
    };
    const Case cases[] = {
        {0, 0, 20, 2},                                   // no sleep is longer than 16 ms
        {12, 0, 20, 1}, {19, 0, 20, 1}, {12, 1, 21, 1},  // the interval runs from the game's flip time
        {20, 0, 20, 0},                                  // due as it is drawn
        {30, 0, 30, 0},                                  // too slow: flipped in the pass that drew it
        {25, 1, 26, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frameCost) + " ms, flip " + std::to_string(c.flipCost) + " ms");
        ASSERT_NO_FATAL_FAILURE(Restart());
        testkit::SetPacedSleeps(true);
        testkit::SetFrameCost(c.frameCost);
        testkit::SetFlipCost(c.flipCost);
        ASSERT_NO_FATAL_FAILURE(RunUntilFlips(3));  // time to learn the interval
        testkit::ClearCalls();
        constexpr int Flips = 40;
        ASSERT_NO_FATAL_FAILURE(RunUntilFlips(Flips));

        std::vector<int> clocks;
        const std::string ops = PacingOps(&clocks);
        // Each pass after a flip polls, draws at once, then polls only to sleep.
        const std::string frame = "PD" + std::string(c.polls, 'P') + "F";
        std::string expected;
        for (int i = 0; i < Flips; ++i) expected += frame;
        ASSERT_EQ(ops, expected);
        const size_t n = frame.size();
        for (size_t f = n - 1; f + n < ops.size(); f += n) {
            const int flip = clocks[f];
            EXPECT_EQ(clocks[f + 1], flip + c.flipCost) << "the poll after the flip at " << flip << " slept";
            EXPECT_EQ(clocks[f + 2], flip + c.flipCost) << "the frame after the flip at " << flip << " was drawn late";
            EXPECT_EQ(clocks[f + n] - flip, c.gap) << "the flip after " << flip;
        }
    }
}

TEST_F(FrameLoopTest, PacedSleepsKeepThePaceAfterARunOfSlowFrames)
{
    testkit::SetPacedSleeps(true);
    testkit::SetFrameCost(12);
    ASSERT_NO_FATAL_FAILURE(RunUntilFlips(3));
    testkit::SetFrameCost(25);
    ASSERT_NO_FATAL_FAILURE(RunUntilFlips(30));
    testkit::SetFrameCost(12);
    testkit::ClearCalls();
    ASSERT_NO_FATAL_FAILURE(RunUntilFlips(10));
    const auto flips = testkit::CallsNamed("FlipScreen");
    ASSERT_EQ(flips.size(), 10u);
    // The first of these is the last slow frame's flip.
    for (size_t i = 1; i < flips.size(); ++i) EXPECT_EQ(flips[i].clock - flips[i - 1].clock, 20) << "flip " << i;
}

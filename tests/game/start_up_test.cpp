// Start-up as the game runs it: its tile sheets, the particle image and
// what is said when they are missing; and the scene switch.
#include <filesystem>
#include <string>
#include <vector>

#include "frame/effects.h"
#include "platform/kit.h"
#include "support/game_test.h"
#include "support/report_lines.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

class StartUpTest : public GameTest {
protected:
    // The fixed seed makes start-up's random state the same in every run.
    void SetUp() override
    {
        GameTest::SetUp();
        ResetSfmtState();
        UseFixedSeed = true;
        FixedSeed = 1234;
    }
};

TEST_F(StartUpTest, SettingZeroOrderAndDoubleWindow)
{
    // Without a zscrcnf.txt the first setting is used, and only the particle image is copied in.
    ScratchDir dir;
    dir.CopyGameFile("bmpaa.png");
    ASSERT_EQ(StartUp(), 0);
    std::vector<std::string> ops;
    for (const testkit::Call& call : testkit::Calls()) {
        // These two calls may come between the others, so they are left out before the order is
        // compared.
        if (call.op == "MakeColor" || call.op == "GetMilliseconds") continue;
        ops.push_back(call.op);
    }
    const std::vector<std::string> expectedPrefix = {
        "ChangeWindowMode",   "SetWindowScale",     "SetScreenMode",           "SetWindowTitle",
        "SetLogFileFlag",     "StartLibrary",       "SetDrawTarget",           "SetTransparentColor",
        "SetDefaultFontFace", "SetDefaultFontSize", "SetDefaultFontThickness", "LoadDivGraphFile",
        "LoadDivGraphFile",   "LoadGraphFile"};
    ASSERT_GE(ops.size(), expectedPrefix.size());
    // Only the leading calls are checked; anything start-up does after loading the particle image
    // may follow.
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + expectedPrefix.size()), expectedPrefix);
    // Setting zero opens a 320 by 240, 16-bit screen at 60, scaled by the window.
    EXPECT_EQ(testkit::CallsNamed("SetScreenMode")[0].args, (std::vector<long long>{320, 240, 16, 60}));
    EXPECT_EQ(testkit::CallsNamed("SetWindowTitle")[0].text, "Quorvane");
    // FrameImage is 0, so no off-screen image was made.
    EXPECT_EQ(FrameImage, 0);
}

TEST_F(StartUpTest, SettingOneDrawsIntoTheFrameImageAndStretchesIt)
{
    ScratchDir dir;
    dir.CopyGameFile("bmpaa.png");
    // The file contains the line S:1, which chooses setting one.
    dir.Write("zscrcnf.txt", "S:1\n");
    ASSERT_EQ(StartUp(), 0);
    EXPECT_EQ(CountCalls("SetWindowScale"), 0);
    // Setting one asks for a 640 by 480 screen with no window scaling, and it makes an off-screen
    // image.
    EXPECT_EQ(testkit::CallsNamed("SetScreenMode")[0].args, (std::vector<long long>{640, 480, 16, 60}));
    ASSERT_GT(FrameImage, 0);
    testkit::ClearCalls();
    DrawOneFrame();
    const auto targets = testkit::CallsNamed("SetDrawTarget");
    // A frame is drawn into FrameImage first, then the target goes back to the back buffer, where
    // FrameImage is stretched once over the whole 640 by 480 screen.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].args[0], FrameImage);
    EXPECT_EQ(targets[1].args[0], BackBuffer);
    const auto stretch = testkit::CallsNamed("DrawGraphStretched");
    ASSERT_EQ(stretch.size(), 1u);
    EXPECT_EQ(stretch[0].args, (std::vector<long long>{0, 0, 640, 480, FrameImage, 0}));
}

TEST_F(StartUpTest, SettingTwoIsTheSmallWindowDrawnStraight)
{
    ScratchDir dir;
    dir.CopyGameFile("bmpaa.png");
    dir.Write("zscrcnf.txt", "S:2\n");
    ASSERT_EQ(StartUp(), 0);
    EXPECT_EQ(CountCalls("SetWindowScale"), 0);
    // Setting two keeps the 320 by 240 screen but has no window scaling and no off-screen image.
    EXPECT_EQ(testkit::CallsNamed("SetScreenMode")[0].args, (std::vector<long long>{320, 240, 16, 60}));
    EXPECT_EQ(CountCalls("CreateBlankGraph"), 0);
    testkit::ClearCalls();
    DrawOneFrame();
    // So each frame is drawn straight to the screen, with no target switch and no stretch.
    EXPECT_EQ(CountCalls("SetDrawTarget"), 0);
    EXPECT_EQ(CountCalls("DrawGraphStretched"), 0);
}

TEST_F(StartUpTest, FailuresEndWithMinusOne)
{
    const std::string cannotStart = "; the game cannot start without it";
    {
        ScratchDir dir;  // no particle image: started from another folder
        ::testing::internal::CaptureStderr();
        // A missing particle image makes start-up return -1 and report the folder it looked in.
        EXPECT_EQ(StartUp(), -1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  ReportLine("bmpaa.png was not found in " + fs::current_path().string() + cannotStart +
                             "; start it from its own folder, the one that holds its data files"));
        // The library has been started once by the time of the failure, and EndLibrary is never
        // called.
        EXPECT_EQ(CountCalls("StartLibrary"), 1);
        EXPECT_EQ(CountCalls("EndLibrary"), 0);
    }
    {
        ScratchDir dir;  // there, but refused: the folder is the right one
        // A file that is present but unreadable gets a different message, one that does not send
        // the user to another folder.
        dir.Write("bmpaa.png", "not a picture");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(StartUp(), -1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  ReportLine("bmpaa.png in " + fs::current_path().string() +
                             " cannot be read (it is not a PNG, BMP or JPEG picture)" + cannotStart));
    }
    {
        ScratchDir dir;
        dir.CopyGameFile("bmpaa.png");
        testkit::SetStartFails(true);
        testkit::ClearCalls();
        // When the library fails to start, start-up returns -1 before it tries to load the
        // particle image.
        EXPECT_EQ(StartUp(), -1);
        EXPECT_EQ(CountCalls("LoadGraphFile"), 0);
    }
}

TEST_F(StartUpTest, MissingTileImagesLeaveHandlesUnusable)
{
    ScratchDir dir;
    dir.CopyGameFile("bmpaa.png");
    // The enemy sheet ends inside its header, and the hero sheet is missing.
    dir.Write("tileteki.bmp", "BM but no picture");
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(StartUp(), 0);
    const std::string folder = fs::current_path().string();
    // Each tile problem gives one report line, and start-up still returns 0.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              ReportLine("tilebmp.bmp was not found in " + folder + "; the heroes' pictures will be missing") +
                  ReportLine("tileteki.bmp in " + folder +
                             " cannot be read (it ends inside its header); the enemies' pictures will be missing"));
    // No slot may hold a handle above 0 when its sheet failed.
    for (int i = 0; i < TileSlotCount; ++i) EXPECT_LE(TileHandles[i], 0) << "slot " << i;
    // Three frames run on the title with missing tiles.
    RunFrames(3);  // and the game runs on
    EXPECT_EQ(Scene, SceneTitle);
}

TEST_F(StartUpTest, TilesFillOnlyTheirSlots)
{
    ScratchDir dir;
    for (const char* f : {"bmpaa.png", "tilebmp.bmp", "tileteki.bmp"}) dir.CopyGameFile(f);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(StartUp(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // nothing to report
    for (int i = 0; i < TileSlotCount; ++i) {
        // The two sheets fill slots 0 to 13 and 20 to 27. Slots such as 14 or 28 stay 0.
        const bool filled = i < 14 || (i >= 20 && i < 28);
        if (filled) {
            EXPECT_GT(TileHandles[i], 0) << "slot " << i;
        } else {
            EXPECT_EQ(TileHandles[i], 0) << "slot " << i;
        }
    }
}

class SceneSwitchTest : public StartUpTest {};

TEST_F(SceneSwitchTest, NewSceneDrawsTheFrameInWhichItStarts)
{
    ScratchDir dir;
    dir.CopyGameFile("bmpaa.png");
    // A clock step of 0 keeps the frame timing from holding the pass back.
    testkit::SetClockAutoStep(0);
    ASSERT_EQ(StartUp(), 0);
    testkit::ClearCalls();
    Hold({KeyX});
    // A single pass with X held leaves the title, and that same pass draws the select screen,
    // heading included.
    RunLoopPass();
    EXPECT_EQ(Scene, SceneSelect);
    bool selectTitleDrawn = false;
    for (const testkit::Call& call : testkit::CallsNamed("DrawTextAt")) {
        if (call.text == "*Select your characters!*") selectTitleDrawn = true;
    }
    EXPECT_TRUE(selectTitleDrawn);
}

// The time-over scene: its three red lines, the box and X from update 101.
#include "game/endings/time_over.h"

#include <gtest/gtest.h>

#include "game/battle/battle_scene.h"
#include "support/game_test.h"

namespace {

// Counts only DrawRectBox calls with the game-over box's corners, (32, 70) to (288, 170); other
// boxes are ignored.
size_t GameOverBoxes()
{
    size_t n = 0;
    for (const auto& c : testkit::CallsNamed("DrawRectBox"))
        if (c.args[0] == 32 && c.args[1] == 70 && c.args[2] == 288 && c.args[3] == 170) ++n;
    return n;
}

class TimeOverTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Enters the scene directly at update 0; FrameCount is set so the tests can show the scene
        // never changes it.
        Scene = SceneTimeOver;
        SceneFrames = 0;
        FrameCount = 5000;
    }
};

TEST_F(TimeOverTest, ThreeRedLinesOnUpdates3_24_50)
{
    PushedLines pushed;
    int frameOf[3] = {0, 0, 0};
    // pushed records each line pushed to the log, and frameOf[i] keeps the frame in which line i
    // appeared, so each line must come on exactly its own update.
    for (int frame = 1; frame <= 100; ++frame) {
        const size_t before = pushed.lines().size();
        DrawOneFrame();
        for (size_t i = before; i < pushed.lines().size() && i < 3; ++i) frameOf[i] = frame;
    }
    ASSERT_EQ(pushed.lines().size(), 3u);
    EXPECT_EQ(frameOf[0], 3);
    EXPECT_EQ(frameOf[1], 24);
    EXPECT_EQ(frameOf[2], 50);
    const char* texts[3] = {"時間はきてしまった", "大破滅の魔法は発動し", "世界はマジ滅びた"};
    for (int i = 0; i < 3; ++i) {
        // Each line is pushed with 12 as its first value.
        EXPECT_EQ(pushed.lines()[i].first, 12);
        EXPECT_EQ(pushed.lines()[i].second, U(texts[i]));
    }
    EXPECT_EQ(SceneFrames, 100);
    EXPECT_EQ(FrameCount, 5000);
}

TEST_F(TimeOverTest, LogKeepsAgeing)
{
    PushMessage("last words of the battle");
    int line = -1;
    for (int i = 0; i < MessageLineCount; ++i)
        if (MessageLog[i].used) line = i;
    ASSERT_GE(line, 0);
    const int age = MessageLog[line].age;
    // Log lines keep gaining one age per frame in this scene.
    RunFrames(2);
    EXPECT_EQ(MessageLog[line].age, age + 2);
}

TEST_F(TimeOverTest, BoxAndReturnFromUpdate101)
{
    // X held through update 100 is not remembered for later.
    RunFrames(99);
    // After 99 updates, the next frame is update 100: X is held but the box does not appear yet,
    // and no battle graphics are drawn.
    Hold({KeyX});
    testkit::ClearCalls();
    DrawOneFrame();
    EXPECT_EQ(SceneFrames, 100);
    EXPECT_EQ(Scene, SceneTimeOver);
    EXPECT_EQ(GameOverBoxes(), 0u);
    EXPECT_TRUE(testkit::CallsNamed("DrawGraphAt").empty());  // nothing of the battle

    testkit::ClearCalls();
    DrawOneFrame();  // still held: no press
    EXPECT_EQ(SceneFrames, 101);
    EXPECT_EQ(Scene, SceneTimeOver);
    // From update 101 the box and "* Game Over *" at y 80 are drawn, but X held since update 100
    // does not count as a press.
    EXPECT_EQ(GameOverBoxes(), 1u);
    bool title = false;
    for (const auto& c : testkit::CallsNamed("DrawTextAt"))
        if (c.text == "* Game Over *" && c.args[1] == 80) title = true;
    EXPECT_TRUE(title);

    ReleaseAll();
    DrawOneFrame();
    EXPECT_EQ(Scene, SceneTimeOver);
    // Only a fresh press after a release returns to the title, which resets SceneFrames and keeps
    // FrameCount.
    Tap({KeyX});
    EXPECT_EQ(Scene, SceneTitle);
    EXPECT_EQ(SceneFrames, 0);
    EXPECT_EQ(FrameCount, 5000);
}

TEST_F(TimeOverTest, EnteringFrameShowsOnlyTheLog)
{
    // The battle's last update sends us here; its draw is already ours.
    Scene = SceneBattle;
    // At FrameCount 4999 this frame's battle update switches to SceneTimeOver, so the same frame's
    // draw comes from the time-over scene with SceneFrames still 0.
    FrameCount = 4999;
    testkit::ClearCalls();
    DrawOneFrame();
    ASSERT_EQ(Scene, SceneTimeOver);
    EXPECT_EQ(SceneFrames, 0);
    EXPECT_TRUE(testkit::CallsNamed("DrawGraphAt").empty());
    EXPECT_TRUE(testkit::CallsNamed("DrawDot").empty());
    EXPECT_EQ(GameOverBoxes(), 0u);
    // No battle text is drawn either.
    for (const auto& c : testkit::CallsNamed("DrawTextAt")) EXPECT_NE(c.text, "100.00");
}

}  // namespace

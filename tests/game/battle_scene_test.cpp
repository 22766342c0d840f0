// The battle scene's update: clock, time limit, D, flash countdown and the
// walk-in, next wave, final victory and game over phases.
#include "game/battle/battle_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "game/battle/battle_draw.h"
#include "game/battle/combatant.h"
#include "game/battle/command_input.h"
#include "game/battle/phases.h"
#include "game/battle/waves.h"
#include "game/endings/ending.h"
#include "game/endings/time_over.h"
#include "game/sounds.h"
#include "support/game_test.h"

namespace {

// Every test starts in a fresh battle at wave 1 with only the stars running.
class BattleSceneTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        EnterBattle();
    }

    // A battle with only the star field running.
    static void EnterBattle()
    {
        Scene = SceneBattle;
        ClearPhases();
        EnablePhase(PhaseStars);
        WaveNumber = 1;
    }

    // Same home layout as the drawing tests; hp 0 marks a fallen member.
    static void PlaceHero(int i, double x, double y, int hp = 30)
    {
        Party[i].maxHp = 30;
        Party[i].hp = hp;
        Party[i].homeX = 224 + 4 * i;
        Party[i].homeY = 32 + 40 * i;
        Party[i].x = x;
        Party[i].y = y;
    }
};

TEST_F(BattleSceneTest, TimeLimitWinsOverDInTheSameFrame)
{
    SoundHandles[SoundTimeOver] = 42;
    // This frame moves the clock to 5000 and reaches the limit, while D is held in the same frame.
    FrameCount = 4999;
    FlashTimer = 6;
    SceneFrames = 17;
    const int starFrames = Phases[PhaseStars].frameCounter;
    Hold({KeyD});
    DrawOneFrame();

    EXPECT_EQ(FrameCount, 5000);
    EXPECT_EQ(Scene, SceneTimeOver);
    EXPECT_EQ(SceneFrames, 0);
    // The switch stops the music and plays the sound stored for time over, here handle 42.
    EXPECT_EQ(CountCalls("StopCurrentMusic"), 1);
    bool timeOverSound = false;
    for (const auto& c : testkit::CallsNamed("PlaySoundHandle"))
        if (!c.args.empty() && c.args[0] == 42) timeOverSound = true;
    EXPECT_TRUE(timeOverSound);
    // Nothing else of the update ran.
    EXPECT_EQ(FlashTimer, 6);
    EXPECT_EQ(Phases[PhaseStars].frameCounter, starFrames);
}

struct LimitCase {
    const char* what;
    int easy;
    int frameCount;
    int extraPhase;  // -1 none
    int sceneAfter;
    int frameCountAfter;
};

TEST_F(BattleSceneTest, TimeLimitStrikesOnlyInNormalModeWhileTheClockRuns)
{
    // The limit strikes at 5000 or beyond in normal mode only; easy mode runs on, and game over or
    // final victory stop the clock, so it does not advance.
    const LimitCase cases[] = {
        {"one frame before", 0, 4998, -1, SceneBattle, 4999},
        {"reaches 5000", 0, 4999, -1, SceneTimeOver, 5000},
        {"already past", 0, 7000, -1, SceneTimeOver, 7001},
        {"easy mode", 1, 4999, -1, SceneBattle, 5000},
        {"easy mode far past", 1, 60000, -1, SceneBattle, 60001},
        {"game over stops the clock", 0, 4999, PhaseGameOver, SceneBattle, 4999},
        {"final victory stops the clock", 0, 4999, PhaseFinalVictory, SceneBattle, 4999},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a clean battle, since the one before may have left the scene.
        GameTest::SetUp();
        EnterBattle();
        EasyMode = c.easy;
        FrameCount = c.frameCount;
        if (c.extraPhase >= 0) EnablePhase(c.extraPhase);
        DrawOneFrame();
        EXPECT_EQ(Scene, c.sceneAfter);
        EXPECT_EQ(FrameCount, c.frameCountAfter);
    }
}

TEST_F(BattleSceneTest, DLeavesFromEveryPhase)
{
    // Every phase from the walk-in on is tried; D returns to the title at once and leaves phase
    // state, counters and the flash timer as they were.
    for (int phase = PhaseWalkIn; phase < PhaseCount; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        GameTest::SetUp();
        EnterBattle();
        EnablePhase(phase);
        Phases[phase].frameCounter = 60;
        FrameCount = 300;
        FlashTimer = 4;
        SceneFrames = 9;
        Hold({KeyD});
        DrawOneFrame();
        EXPECT_EQ(Scene, SceneTitle);
        EXPECT_EQ(SceneFrames, 0);
        EXPECT_EQ(CountCalls("StopCurrentMusic"), 1);
        EXPECT_EQ(Phases[phase].frameCounter, 60);
        EXPECT_EQ(Phases[phase].enabled, 1);
        EXPECT_EQ(FlashTimer, 4);
    }
}

TEST_F(BattleSceneTest, FlashTimerCountsDownOncePerFrameToZero)
{
    FlashTimer = 3;
    DrawOneFrame();
    EXPECT_EQ(FlashTimer, 2);
    RunFrames(2);
    // Three frames bring it to 0, and a further frame leaves it there.
    EXPECT_EQ(FlashTimer, 0);
    DrawOneFrame();
    EXPECT_EQ(FlashTimer, 0);
}

TEST_F(BattleSceneTest, FirstWalkInEndsOnFrame33WhateverThePartySize)
{
    for (int size : {1, 5}) {
        SCOPED_TRACE("party of " + std::to_string(size));
        GameTest::SetUp();
        EnterBattle();
        // Heroes start off screen at (320, 240); member 2 is fallen but is still brought home.
        for (int i = 0; i < size; ++i) PlaceHero(i, 320, 240, i == 2 ? 0 : 30);  // member 2 fallen
        SpawnWave(1);
        for (int i = 0; i < 4; ++i) Enemies[i].maxHp = Enemies[i].hp = 100;
        // Junk in every slot, to show that the walk-in's end resets them.
        for (CommandSlot& s : CommandSlots) s = CommandSlot{1, 9, 2, 3, 1, 7};
        EnablePhase(PhaseWalkIn);

        PushedLines pushed;
        RunFrames(32);
        EXPECT_TRUE(pushed.lines().empty());
        EXPECT_EQ(Phases[PhaseWalkIn].enabled, 1);
        EXPECT_NE(Party[0].x, 224.0);

        DrawOneFrame();
        ASSERT_EQ(pushed.lines().size(), 1u);
        // Line channel 11 is used for the start message.
        EXPECT_EQ(pushed.lines()[0].first, 11);
        EXPECT_EQ(pushed.lines()[0].second, "Let's Rock!");
        EXPECT_EQ(Phases[PhaseWalkIn].enabled, 0);
        EXPECT_EQ(Phases[PhaseCommandInput].enabled, 1);
        for (int i = 0; i < size; ++i) {
            EXPECT_EQ(Party[i].x, Party[i].homeX) << "member " << i;
            EXPECT_EQ(Party[i].y, Party[i].homeY) << "member " << i;
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Enemies[i].x, EnemyHomeX[i]) << "enemy " << i;
            EXPECT_EQ(Enemies[i].y, EnemyHomeY[i]) << "enemy " << i;
        }
        // Each wave's first turn starts from clean command slots.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(CommandSlots[i].confirmed, 0);
            // Each slot is bound back to its own member with the cursor on the first command.
            EXPECT_EQ(CommandSlots[i].member, i);
            EXPECT_EQ(CommandSlots[i].commandCursor, 0);
        }
    }
}

TEST_F(BattleSceneTest, WalkInWithEveryoneAtHomeEndsAtOnce)
{
    PlaceHero(0, 224, 32);
    EnablePhase(PhaseWalkIn);
    PushedLines pushed;
    // No one has to walk, so the walk-in ends on its first frame.
    DrawOneFrame();
    ASSERT_EQ(pushed.texts().size(), 1u);
    EXPECT_EQ(pushed.texts()[0], "Let's Rock!");
    EXPECT_EQ(Phases[PhaseWalkIn].enabled, 0);
}

TEST_F(BattleSceneTest, NextWaveSpawnsOnItsFrame21)
{
    EnablePhase(PhaseNextWave);
    PlaceHero(0, 204, 32);  // left of home, as after an action
    PushedLines pushed;
    // Twenty frames pass with no spawn, no message and no walk-in.
    RunFrames(20);
    EXPECT_EQ(WaveNumber, 1);
    EXPECT_TRUE(pushed.lines().empty());
    EXPECT_EQ(Phases[PhaseWalkIn].enabled, 0);

    DrawOneFrame();
    EXPECT_EQ(WaveNumber, 2);
    EXPECT_EQ(Phases[PhaseNextWave].enabled, 0);
    EXPECT_EQ(Phases[PhaseWalkIn].enabled, 1);
    EXPECT_EQ(Phases[PhaseWalkIn].frameCounter, 0);
    ASSERT_EQ(pushed.texts().size(), 1u);
    EXPECT_EQ(pushed.texts()[0], U("魔王が出た！"));
    // New enemies start off screen at x = -64, while the hero is not moved on the spawn frame.
    EXPECT_EQ(Enemies[0].x, -64);
    EXPECT_EQ(Party[0].x, 204);

    // The walk-in brings the hero back from the next frame on.
    DrawOneFrame();
    EXPECT_EQ(Phases[PhaseWalkIn].frameCounter, 1);
    // The walk-in's first frame moves the hero 7 pixels from 204 toward home.
    EXPECT_EQ(Party[0].x, 211);
}

TEST_F(BattleSceneTest, FinalVictoryTellsOnFrame4AndEndsOnFrame90)
{
    FrameCount = 1234;
    EndingScroll = -40;
    SceneFrames = 12;
    EnablePhase(PhaseFinalVictory);
    PushedLines pushed;
    // Keys change nothing here.
    Hold({KeyX, KeyZ, KeyUp});
    RunFrames(3);
    EXPECT_TRUE(pushed.lines().empty());

    DrawOneFrame();
    ASSERT_EQ(pushed.lines().size(), 2u);
    EXPECT_EQ(pushed.lines()[0].first, 11);
    EXPECT_EQ(pushed.lines()[0].second, U("あなたは破壊神を打ち倒した！"));
    EXPECT_EQ(pushed.lines()[1].first, 11);
    EXPECT_EQ(pushed.lines()[1].second, U("滅びの魔法はうち消された！"));

    // 85 more frames bring the counter to 89; the scene changes only on frame 90.
    RunFrames(85);
    EXPECT_EQ(Phases[PhaseFinalVictory].frameCounter, 89);
    EXPECT_EQ(Scene, SceneBattle);
    EXPECT_EQ(CountCalls("PlayMusicFile"), 0);

    DrawOneFrame();
    EXPECT_EQ(Scene, SceneEnding);
    EXPECT_EQ(SceneFrames, 0);
    // The ending starts with scene frames and scroll at 0, while the battle clock keeps its value.
    EXPECT_EQ(EndingScroll, 0.0);
    EXPECT_EQ(Phases[PhaseFinalVictory].enabled, 0);
    EXPECT_EQ(FrameCount, 1234);
    EXPECT_EQ(pushed.lines().size(), 2u);
    const auto music = testkit::CallsNamed("PlayMusicFile");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].text, "musu_hap.mp3");
    ASSERT_FALSE(music[0].args.empty());
    // The happy music starts on the switch; its last argument is 3.
    EXPECT_EQ(music[0].args.back(), 3);
}

struct GameOverPress {
    int frame;
    int key;
    bool returns;
};

TEST_F(BattleSceneTest, GameOverHeedsZOrXFromFrame51)
{
    const GameOverPress cases[] = {
        {50, KeyX, false}, {50, KeyZ, false}, {51, KeyX, true}, {51, KeyZ, true}, {75, KeyC, false}, {100, KeyX, true},
    };
    for (const GameOverPress& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame) + " key " + std::to_string(c.key));
        GameTest::SetUp();
        EnterBattle();
        FrameCount = 777;
        EnablePhase(PhaseGameOver);
        PushedLines pushed;
        // Frames up to c.frame - 1 pass quietly; the tap then lands on frame c.frame.
        RunFrames(c.frame - 1);
        Tap({c.key});
        EXPECT_EQ(Phases[PhaseGameOver].frameCounter, c.frame);
        if (c.returns) {
            EXPECT_EQ(Scene, SceneTitle);
            // Returning to the title resets the clock to 0 and turns the game over phase off.
            EXPECT_EQ(FrameCount, 0);
            EXPECT_EQ(Phases[PhaseGameOver].enabled, 0);
        } else {
            EXPECT_EQ(Scene, SceneBattle);
            EXPECT_EQ(FrameCount, 777);
            EXPECT_EQ(Phases[PhaseGameOver].enabled, 1);
        }
        // The farewell line comes on frame 100 even when that frame's press leaves.
        const bool farewell = c.frame >= 100;
        EXPECT_EQ(pushed.texts().size(), farewell ? 1u : 0u);
        if (farewell) {
            EXPECT_EQ(pushed.texts()[0], U("またがんばってね"));
        }
    }
}

TEST_F(BattleSceneTest, GameOverWithoutKeysSaysFarewellOnceOnFrame100AndWaits)
{
    FrameCount = 777;
    EnablePhase(PhaseGameOver);
    PushedLines pushed;
    int farewellFrame = 0;
    for (int frame = 1; frame <= 150; ++frame) {
        DrawOneFrame();
        if (farewellFrame == 0 && !pushed.lines().empty()) farewellFrame = frame;
    }
    EXPECT_EQ(farewellFrame, 100);
    ASSERT_EQ(pushed.lines().size(), 1u);
    // The farewell comes once, on channel 1, and the phase keeps waiting for a key without
    // changing the scene or the clock.
    EXPECT_EQ(pushed.lines()[0].first, 1);
    EXPECT_EQ(Scene, SceneBattle);
    EXPECT_EQ(FrameCount, 777);
}

}  // namespace

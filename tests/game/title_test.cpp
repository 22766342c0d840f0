/*
 * Tests the title scene: DrawTitle's four texts, UpdateTitle's choice of normal or easy mode from
 * fresh presses of X and A, and the reset of party, selection, log and stars when it moves to the
 * select scene. Most tests set button flags directly through Press and call DrawTitle or
 * UpdateTitle alone. The last test drives real keys through DrawOneFrame instead.
 */
#include "game/title/title.h"

#include <gtest/gtest.h>

#include "frame/buttons.h"
#include "frame/effects.h"
#include "frame/main_loop.h"
#include "frame/message_log.h"
#include "frame/stars.h"
#include "frame/text.h"
#include "game/battle/combatant.h"
#include "game/select/select.h"
#include "platform/kit.h"
#include "support/game_test.h"

namespace {

class TitleTest : public GameTest {
protected:
    static void Press(bool x, bool a)
    {
        // Sets pressed and down together, as a fresh press looks, bypassing the key reading.
        Buttons[ButtonX].pressed = x ? 1 : 0;
        Buttons[ButtonX].down = x ? 1 : 0;
        Buttons[ButtonA].pressed = a ? 1 : 0;
        Buttons[ButtonA].down = a ? 1 : 0;
    }
};

TEST_F(TitleTest, DrawShowsFourTexts)
{
    // A colour other than 1 is selected first, to show that DrawTitle leaves 1 selected.
    SelectTextColor(13);
    testkit::ClearCalls();
    DrawTitle();
    const auto texts = testkit::CallsNamed("DrawTextAt");
    ASSERT_EQ(texts.size(), 4u);
    struct Expected {
        const char* text;
        int x, y, color;
    };
    // Three texts are centred on x 160 by half their width; the "A" hint sits at the left edge in
    // colour 6.
    const Expected expected[] = {
        {"Quorvane", 160 - TextWidthOf("Quorvane") / 2, 100, 1},
        {"Press X to Start", 160 - TextWidthOf("Press X to Start") / 2, 200, 1},
        {"'A' for Yutori", 0, 220, 6},
        {"(C) 2026 Quorvane team", 160 - TextWidthOf("(C) 2026 Quorvane team") / 2, 220, 1},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(texts[i].text, expected[i].text) << i;
        EXPECT_EQ(texts[i].args[0], expected[i].x) << i;
        EXPECT_EQ(texts[i].args[1], expected[i].y) << i;
        EXPECT_EQ(texts[i].args[2], PaletteValue(expected[i].color)) << i;
    }
    EXPECT_EQ(TextColor, 1);
    EXPECT_EQ(testkit::CallsNamed("DrawDot").size(), 0u);
}

TEST_F(TitleTest, ButtonsChooseTheMode)
{
    struct Case {
        bool x, a;
        int easyBefore;
        int easyAfter;
        bool leaves;
    };
    // Each case presets EasyMode and FrameCount. Leaving rewrites EasyMode from the press and
    // resets FrameCount to 0, while no press leaves both as they were.
    const Case cases[] = {
        {true, false, 1, 0, true},  // X after an easy game: normal
        {false, true, 0, 1, true},
        {true, true, 0, 1, true},  // A wins
        {false, false, 1, 1, false},
    };
    for (const Case& c : cases) {
        Scene = SceneTitle;
        EasyMode = c.easyBefore;
        FrameCount = 321;
        Press(c.x, c.a);
        UpdateTitle();
        EXPECT_EQ(EasyMode, c.easyAfter) << c.x << c.a;
        EXPECT_EQ(Scene, c.leaves ? SceneSelect : SceneTitle) << c.x << c.a;
        EXPECT_EQ(FrameCount, c.leaves ? 0 : 321) << c.x << c.a;
    }
}

TEST_F(TitleTest, HeldButtonIsNotAPress)
{
    // Down without pressed is a hold: the scene stays and no random number is drawn.
    Buttons[ButtonX].down = 1;
    Buttons[ButtonA].down = 1;
    const uint64_t draws = SfmtDrawCount;
    UpdateTitle();
    EXPECT_EQ(Scene, SceneTitle);
    EXPECT_EQ(SfmtDrawCount, draws);
}

TEST_F(TitleTest, LeavingResetsPartyLogAndStarsButKeepsEffects)
{
    // What ResetStars costs from StarFrames 40, on a copy of the sequence.
    StarFrames = 40;
    for (int i = 0; i < 1000; ++i) UpdateStars();
    const uint64_t starDraws = SfmtDrawCount;
    ResetStarsState();
    SfmtSeed(1234);
    SfmtDrawCount = 0;

    StarFrames = 40;
    Party[2].maxHp = 30;  // left from the last game
    SelectChosen[5] = 1;
    PushMessage("old line");
    SpawnFloatText(10.0, 10.0, 3, "12");
    Press(true, false);
    UpdateTitle();

    EXPECT_EQ(Scene, SceneSelect);
    EXPECT_EQ(Party[2].maxHp, 0);
    EXPECT_EQ(SelectChosen[5], 0);
    for (const MessageLine& line : MessageLog) EXPECT_EQ(line.used, 0);
    EXPECT_EQ(StarFrames, 0);
    EXPECT_EQ(SfmtDrawCount, starDraws);
    // Effects survive: the float text still holds pool slot 0 and heads the effect list.
    EXPECT_EQ(EffectPool[0].used, 1);
    EXPECT_EQ(EffectList.next, &EffectPool[0]);
}

TEST_F(TitleTest, XHeldAtStartLeavesInTheFirstFrame)
{
    // A key held from the first frame counts as a press there, since it was not down before; X
    // chooses normal mode.
    Hold({KeyX});
    DrawOneFrame();
    EXPECT_EQ(Scene, SceneSelect);
    EXPECT_EQ(EasyMode, 0);
}

}  // namespace

// The battle screen: flash ramp, shakes and their random draws, the act
// flash, hit points and command echoes, the clock and the game-over box.
#include "game/battle/battle_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/combatant.h"
#include "game/battle/command_input.h"
#include "game/battle/phases.h"
#include "game/battle/tables.h"
#include "platform/kit.h"
#include "support/game_test.h"

namespace {

// Expected colors go through the same ColorValue the drawing code uses, so they compare equal to
// the recorded color arguments.
long long Color(int r, int g, int b)
{
    return ColorValue(r, g, b);
}

// Only DrawTextAt calls whose text matches exactly, so a label with a leading space differs from
// one without.
std::vector<testkit::Call> TextCalls(const std::string& utf8)
{
    std::vector<testkit::Call> out;
    for (const auto& c : testkit::CallsNamed("DrawTextAt"))
        if (c.text == utf8) out.push_back(c);
    return out;
}

// The first four arguments of a DrawRectBox call are its corners; color and fill follow at 4 and
// 5.
bool IsBox(const testkit::Call& c, int x1, int y1, int x2, int y2)
{
    return c.args.size() >= 4 && c.args[0] == x1 && c.args[1] == y1 && c.args[2] == x2 && c.args[3] == y2;
}

std::vector<testkit::Call> BoxesAt(int x1, int y1, int x2, int y2)
{
    std::vector<testkit::Call> out;
    for (const auto& c : testkit::CallsNamed("DrawRectBox"))
        if (IsBox(c, x1, y1, x2, y2)) out.push_back(c);
    return out;
}

// Recorded calls without the color and width queries between the draws.
std::vector<testkit::Call> DrawCalls()
{
    std::vector<testkit::Call> out;
    for (const auto& c : testkit::Calls())
        if (c.op != "MakeColor" && c.op != "GetTextWidth") out.push_back(c);
    return out;
}

// Battle scene with only the star phase on, so each test enables just the phases it needs.
class BattleDrawTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        Scene = SceneBattle;
        ClearPhases();
        EnablePhase(PhaseStars);
        // Distinct handles, so each picture can be told apart.
        for (int i = 0; i < TileSlotCount; ++i) TileHandles[i] = 1000 + i;
    }

    // Heroes' homes are staggered: x = 224 + 4i, y = 32 + 40i, so hero 2 lives at (232, 112); x
    // and y are where its picture is now.
    static void PlaceHero(int i, double x, double y)
    {
        Combatant& m = Party[i];
        m.side = 0;
        m.tile = i;
        m.maxHp = 40;
        m.hp = 25;
        m.homeX = 224 + 4 * i;
        m.homeY = 32 + 40 * i;
        m.x = x;
        m.y = y;
    }

    // Enemies stand at their homes, with 500 hit points so they are never fallen unless a test
    // sets hp to 0.
    static void PlaceEnemy(int i, double x, double y)
    {
        Combatant& e = Enemies[i];
        e.side = 1;
        e.tile = i;
        e.maxHp = e.hp = 500;
        e.homeX = e.x = x;
        e.homeY = e.y = y;
    }

    // DrawGraphAt records x, y and then the picture handle, so calls are matched on the third
    // argument.
    static std::vector<testkit::Call> GraphsOf(int handle)
    {
        std::vector<testkit::Call> out;
        for (const auto& c : testkit::CallsNamed("DrawGraphAt"))
            if (c.args.size() >= 3 && c.args[2] == handle) out.push_back(c);
        return out;
    }
};

// Frames count at 50 per second with two decimals, padded to six characters: 1234 frames give
// 24.68; 50000 frames give 1000.00, which no longer fits and grows the text.
TEST_F(BattleDrawTest, ClockFormat)
{
    const struct {
        int frames;
        const char* text;
    } cases[] = {
        {0, "  0.00"},    {1, "  0.02"},     {49, "  0.98"},     {1234, " 24.68"},
        {4999, " 99.98"}, {49999, "999.98"}, {50000, "1000.00"}, {123456, "2469.12"},
    };
    for (const auto& c : cases) {
        FrameCount = c.frames;
        testkit::ClearCalls();
        DrawBattleClock();
        const auto texts = testkit::CallsNamed("DrawTextAt");
        ASSERT_EQ(texts.size(), 1u) << c.frames;
        EXPECT_EQ(texts[0].text, c.text) << c.frames;
        // The clock is always drawn at (1, 1).
        EXPECT_EQ(texts[0].args[0], 1);
        EXPECT_EQ(texts[0].args[1], 1);
    }
}

TEST_F(BattleDrawTest, FlashRampsUpAndDownUnderEverything)
{
    PlaceHero(0, 224, 32);
    // Called during a frame's phases: that frame's draw sees the full timer.
    StartFlash(200, 100, 250);
    testkit::ClearCalls();
    DrawBattle();
    // Brightness factor per frame out of 5: up to full on frame 5, then down again, with 0 on
    // frames 0 and 10.
    const int factors[] = {0, 1, 2, 3, 4, 5, 4, 3, 2, 1};
    for (int frame = 0; frame < 10; ++frame) {
        if (frame > 0) {
            testkit::ClearCalls();
            DrawOneFrame();
        }
        const int a = factors[frame];
        const auto boxes = BoxesAt(0, 0, 320, 240);
        ASSERT_EQ(boxes.size(), 1u) << "frame " << frame;
        // Each channel scales as value * a / 5; frame 2 gives (80, 40, 100).
        EXPECT_EQ(boxes[0].args[4], Color(200 * a / 5, 100 * a / 5, 250 * a / 5)) << "frame " << frame;
        EXPECT_EQ(boxes[0].args[5], 1);
        // Drawn before the first picture.
        const auto& calls = testkit::Calls();
        size_t boxAt = calls.size(), firstGraph = calls.size();
        for (size_t i = 0; i < calls.size(); ++i) {
            if (boxAt == calls.size() && calls[i].op == "DrawRectBox" && IsBox(calls[i], 0, 0, 320, 240)) boxAt = i;
            if (firstGraph == calls.size() && calls[i].op == "DrawGraphAt") firstGraph = i;
        }
        // The full-screen box must come before any picture, so the flash lies under the battlers.
        EXPECT_LT(boxAt, firstGraph) << "frame " << frame;
    }
    testkit::ClearCalls();
    // After ten frames the timer is spent, and no full-screen box is drawn at all.
    DrawOneFrame();
    EXPECT_TRUE(BoxesAt(0, 0, 320, 240).empty());
}

TEST_F(BattleDrawTest, SecondFlashRestartsTheRamp)
{
    StartFlash(255, 0, 0);
    FlashTimer = 5;
    // The second flash resets the timer to 10 and replaces the color, whatever remained of the
    // first one.
    StartFlash(0, 0, 255);
    EXPECT_EQ(FlashTimer, 10);
    // At timer 10 the factor is 0, so the color is black; at timer 5 it is the new blue at full
    // strength.
    EXPECT_EQ(static_cast<long long>(GetFlashColor()), Color(0, 0, 0));
    FlashTimer = 5;
    EXPECT_EQ(static_cast<long long>(GetFlashColor()), Color(0, 0, 255));
}

struct ShakeCase {
    bool enemy;
    int timer;
    int step;  // |dx| and the range of dy
};

// Heroes step 4 at timers 13 to 20, 3 at 9 to 12, 2 at 5 to 8 and 1 at 1 to 4; enemies step 5 at
// 16 to 20, 4 at 11 to 15, 3 at 7 to 10 and 2 at 1 to 6.
TEST_F(BattleDrawTest, ShakeOffsetsPerTimerValue)
{
    const ShakeCase cases[] = {
        {false, 20, 4}, {false, 13, 4}, {false, 12, 3}, {false, 9, 3}, {false, 8, 2}, {false, 5, 2},
        {false, 4, 1},  {false, 1, 1},  {true, 20, 5},  {true, 16, 5}, {true, 15, 4}, {true, 11, 4},
        {true, 10, 3},  {true, 7, 3},   {true, 6, 2},   {true, 1, 2},
    };
    for (const ShakeCase& c : cases) {
        SCOPED_TRACE(std::string(c.enemy ? "enemy" : "hero") + " timer " + std::to_string(c.timer));
        for (Combatant& m : Party) m = Combatant{};
        for (Combatant& e : Enemies) e = Combatant{};
        Combatant* who;
        int handle;
        if (c.enemy) {
            PlaceEnemy(1, 96, 112);
            who = &Enemies[1];
            handle = EnemyTiles[1];
        } else {
            // Fractional positions check that the offset is added before truncation: 100.5 + 4 is
            // drawn at 104.
            PlaceHero(1, 100.5, 50.5);
            who = &Party[1];
            handle = PartyTiles[1];
        }
        who->shakeTimer = c.timer;

        // The value the draw will take.
        SfmtSeed(99);
        const uint32_t r = SfmtNext32();
        SfmtSeed(99);
        const uint64_t before = SfmtDrawCount;
        testkit::ClearCalls();
        DrawBattle();
        EXPECT_EQ(SfmtDrawCount - before, 1u);
        EXPECT_EQ(who->shakeTimer, c.timer - 1);

        // Even timers push right and odd ones left; dy is draw % step - step / 2, so step 4 gives
        // -2 to 1.
        const int dx = c.timer % 2 == 0 ? c.step : -c.step;
        const int dy = static_cast<int>(r % static_cast<uint32_t>(c.step)) - c.step / 2;
        const auto g = GraphsOf(handle);
        ASSERT_EQ(g.size(), 1u);
        EXPECT_EQ(g[0].args[0], static_cast<int>(who->x + dx));
        EXPECT_EQ(g[0].args[1], static_cast<int>(who->y + dy));
    }
}

TEST_F(BattleDrawTest, OneDrawPerShakingCombatantHeroesFirst)
{
    PlaceHero(0, 224, 32);
    PlaceHero(1, 228, 72);
    PlaceHero(3, 236, 152);
    Party[3].hp = 0;  // fallen heroes shake too
    PlaceEnemy(0, 96, 32);
    PlaceEnemy(2, 32, 32);
    PlaceEnemy(3, 32, 112);
    Enemies[3].hp = 0;  // fallen enemies are not drawn
    Party[0].shakeTimer = 20;
    Party[3].shakeTimer = 20;
    Party[4].shakeTimer = 20;  // an empty place is not drawn, so it takes no value
    Enemies[2].shakeTimer = 20;
    Enemies[3].shakeTimer = 20;

    SfmtSeed(7);
    uint32_t r[3];
    // Three values, used in drawing order: hero 0, fallen hero 3, then enemy 2.
    for (uint32_t& v : r) v = SfmtNext32();
    SfmtSeed(7);
    const uint64_t before = SfmtDrawCount;
    testkit::ClearCalls();
    DrawBattle();
    EXPECT_EQ(SfmtDrawCount - before, 3u);

    const auto hero0 = GraphsOf(PartyTiles[0]);
    const auto fallen = GraphsOf(PartyTiles[12]);
    const auto enemy2 = GraphsOf(EnemyTiles[2]);
    ASSERT_EQ(hero0.size(), 1u);
    ASSERT_EQ(fallen.size(), 1u);
    ASSERT_EQ(enemy2.size(), 1u);
    EXPECT_EQ(hero0[0].args[1], 32 + static_cast<int>(r[0] % 4) - 2);
    // Timer 20 is even, so the fallen hero shifts right by 4 and enemy 2 by 5, drawn with the
    // fallen picture.
    EXPECT_EQ(fallen[0].args[0], 236 + 4);
    EXPECT_EQ(fallen[0].args[1], 152 + static_cast<int>(r[1] % 4) - 2);
    EXPECT_EQ(enemy2[0].args[0], 32 + 5);
    EXPECT_EQ(enemy2[0].args[1], 32 + static_cast<int>(r[2] % 5) - 2);
    EXPECT_TRUE(GraphsOf(EnemyTiles[3]).empty());
    // An enemy that is not drawn keeps its timer, as does the empty party place.
    EXPECT_EQ(Enemies[3].shakeTimer, 20);
    EXPECT_EQ(Party[4].shakeTimer, 20);
    // A combatant whose timer is 0 is not counted down any further.
    EXPECT_EQ(Party[1].shakeTimer, 0);

    // Without running timers a frame draws nothing.
    for (Combatant& m : Party) m.shakeTimer = 0;
    for (Combatant& e : Enemies) e.shakeTimer = 0;
    const uint64_t quiet = SfmtDrawCount;
    DrawBattle();
    EXPECT_EQ(SfmtDrawCount, quiet);
}

TEST_F(BattleDrawTest, ActFlashAlphaPerTimerValue)
{
    const struct {
        int timer;
        int alpha;
    } cases[] = {{20, 255}, {19, 255}, {18, 255}, {17, 241}, {16, 227}, {15, 213}, {2, 28}, {1, 14}};
    for (const auto& c : cases) {
        for (Combatant& e : Enemies) e = Combatant{};
        PlaceEnemy(0, 96.7, 32.2);
        Enemies[0].actFlashTimer = c.timer;
        testkit::ClearCalls();
        DrawBattle();
        EXPECT_EQ(Enemies[0].actFlashTimer, c.timer - 1);
        const auto calls = DrawCalls();
        bool found = false;
        // The flash shows as a box drawn right after blend mode 2, covering the enemy's 64 by 64
        // area from its truncated position (96, 32).
        for (size_t i = 0; i + 1 < calls.size(); ++i) {
            if (calls[i].op != "SetBlendMode" || calls[i].args[0] != 2) continue;
            found = true;
            EXPECT_EQ(calls[i].args[1], c.alpha) << "timer " << c.timer;
            ASSERT_EQ(calls[i + 1].op, "DrawRectBox");
            EXPECT_TRUE(IsBox(calls[i + 1], 96, 32, 160, 96));
            EXPECT_EQ(calls[i + 1].args[4], Color(255, 40, 40));
            EXPECT_EQ(calls[i + 1].args[5], 1);
        }
        EXPECT_TRUE(found) << "timer " << c.timer;
    }
    // A fallen enemy keeps its timer and shows nothing.
    Enemies[0].hp = 0;
    Enemies[0].actFlashTimer = 12;
    testkit::ClearCalls();
    DrawBattle();
    EXPECT_EQ(Enemies[0].actFlashTimer, 12);
    EXPECT_TRUE(BoxesAt(96, 32, 160, 96).empty());
}

TEST_F(BattleDrawTest, HitPointsStayAtHomeWhileThePictureMoves)
{
    PlaceHero(2, 320, 240);
    Party[2].hp = 0;
    testkit::ClearCalls();
    DrawBattle();
    const auto hp = TextCalls("HP:0/40");
    ASSERT_EQ(hp.size(), 1u);
    // The text stays at home x + 32 and home y, (264, 112), although the picture sits at (320,
    // 240).
    EXPECT_EQ(hp[0].args[0], 232 + 32);
    EXPECT_EQ(hp[0].args[1], 112);
    const auto fallen = GraphsOf(PartyTiles[12]);
    ASSERT_EQ(fallen.size(), 1u);
    EXPECT_EQ(fallen[0].args[0], 320);
    EXPECT_EQ(fallen[0].args[1], 240);
    EXPECT_EQ(fallen[0].args[3], 1);
    // A fallen hero shows only the fallen picture, never its standing one.
    EXPECT_TRUE(GraphsOf(PartyTiles[2]).empty());
}

TEST_F(BattleDrawTest, CommandEchoesOnlyWhileCommandInputIsOn)
{
    PlaceHero(0, 224, 32);
    PlaceHero(1, 228, 72);
    PlaceHero(2, 232, 112);
    Party[2].skills[0] = SkillSlot{1, SkillHeal, 5};
    CommandSlots[0] = CommandSlot{1, 0, 0, 0, 0, 5};
    CommandSlots[1] = CommandSlot{1, 1, 2, 0, 0, 1};
    CommandSlots[2] = CommandSlot{1, 2, 1, 0, 1, 1};
    CommandSlots[3] = CommandSlot{0, 3, 0, 0, 0, 0};

    testkit::ClearCalls();
    DrawBattle();
    // With command input off, no echo is drawn even for confirmed choices.
    EXPECT_TRUE(TextCalls(U(" アタック")).empty());

    EnablePhase(PhaseCommandInput);
    for (bool targetChoice : {false, true}) {
        if (targetChoice) EnablePhase(PhaseTargetChoice);
        testkit::ClearCalls();
        DrawBattle();
        const auto attack = TextCalls(U(" アタック"));
        const auto guard = TextCalls(U(" 防御"));
        const auto skill = TextCalls(U(std::string(" ").append(SkillTable[SkillHeal].name).c_str()));
        ASSERT_EQ(attack.size(), 1u);
        ASSERT_EQ(guard.size(), 1u);
        ASSERT_EQ(skill.size(), 1u);
        // Echoes sit at home x + 32 and home y + 11: 256 and 43 for hero 0, then 83 and 123 for
        // heroes 1 and 2.
        EXPECT_EQ(attack[0].args[0], 256);
        EXPECT_EQ(attack[0].args[1], 43);
        EXPECT_EQ(guard[0].args[1], 83);
        EXPECT_EQ(skill[0].args[1], 123);
    }
}

TEST_F(BattleDrawTest, TargetPanelReplacesCommandWindow)
{
    // Hero 0 awaits a command; wave enemies stand.
    PlaceHero(0, 224, 32);
    PlaceEnemy(0, 96, 32);
    EnablePhase(PhaseCommandInput);
    testkit::ClearCalls();
    DrawBattle();
    // While a command is awaited, the command window fills this box.
    EXPECT_EQ(BoxesAt(94, 38, 288, 120).size(), 1u);

    EnablePhase(PhaseTargetChoice);
    CommandSlots[0].target = 5;
    testkit::ClearCalls();
    DrawBattle();
    EXPECT_TRUE(BoxesAt(94, 38, 288, 120).empty());
    // Target id 5 selects enemy 0 here; its frame sits one pixel outside the enemy's 64 by 64
    // area, from (96, 32).
    EXPECT_EQ(BoxesAt(95, 31, 162, 98).size(), 1u);  // the yellow frame round enemy 0
}

TEST_F(BattleDrawTest, GameOverBoxFromFrame51)
{
    EnablePhase(PhaseGameOver);
    Phases[PhaseGameOver].frameCounter = 50;
    testkit::ClearCalls();
    DrawBattle();
    EXPECT_TRUE(BoxesAt(32, 70, 288, 170).empty());
    EXPECT_TRUE(TextCalls("* Game Over *").empty());

    Phases[PhaseGameOver].frameCounter = 51;
    testkit::ClearCalls();
    DrawBattle();
    const auto calls = DrawCalls();
    size_t box = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].op == "DrawRectBox" && IsBox(calls[i], 32, 70, 288, 170)) box = i;
    ASSERT_LT(box, calls.size());
    ASSERT_GE(box, 1u);
    // The box is drawn half transparent, with blend mode 1 at 128, and blending is switched back
    // to mode 0 right after it.
    EXPECT_EQ(calls[box - 1].op, "SetBlendMode");
    EXPECT_EQ(calls[box - 1].args[0], 1);
    EXPECT_EQ(calls[box - 1].args[1], 128);
    EXPECT_EQ(calls[box].args[4], Color(245, 64, 64));
    EXPECT_EQ(calls[box].args[5], 1);
    ASSERT_LT(box + 1, calls.size());
    EXPECT_EQ(calls[box + 1].op, "SetBlendMode");
    EXPECT_EQ(calls[box + 1].args[0], 0);

    const auto title = TextCalls("* Game Over *");
    const auto hint = TextCalls("press X to return");
    ASSERT_EQ(title.size(), 1u);
    ASSERT_EQ(hint.size(), 1u);
    EXPECT_EQ(title[0].args[1], 80);
    EXPECT_EQ(hint[0].args[1], 130);
    // Black text, centred on 160.
    EXPECT_EQ(title[0].args[2], Color(0, 0, 0));
    // 13 is the length of the title, so the title's x is 160 minus half its measured width.
    const int width = GetTextWidth("* Game Over *", 13);
    EXPECT_EQ(title[0].args[0], 160 - width / 2);
    // The box is the last thing drawn, after the clock.
    size_t clock = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].op == "DrawTextAt" && calls[i].text == "  0.00") clock = i;
    EXPECT_LT(clock, box);
}

}  // namespace

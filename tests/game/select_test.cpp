/*
 * Exercises the character-select scene frame by frame. Step holds keys, refreshes the button state
 * and runs UpdateSelect once, and the tests then read the shared globals the scene writes: the
 * cursor, the icon layout and chosen flags, Party, MessageLog, EffectPool, Phases, Scene and
 * FrameCount. The scenarios cover moving the cursor, picking classes into the party and emptying
 * it again, and starting the battle by C or, in normal mode only, by the clock on frame 500.
 * SelectDrawTest runs DrawSelect alone and checks the recorded DrawTextAt and DrawGraphAt calls,
 * with every party tile numbered 1000 plus its index so each drawn picture can be told apart.
 */
#include "game/select/select.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "frame/effects.h"
#include "frame/stars.h"
#include "game/battle/combatant.h"
#include "game/battle/phases.h"
#include "game/battle/tables.h"
#include "game/battle/waves.h"
#include "platform/kit.h"
#include "support/game_test.h"

namespace {

class SelectTest : public GameTest {
protected:
    // Each test starts in normal mode, with the select scene entered and its frame count at 0
    // before any Step.
    void SetUp() override
    {
        GameTest::SetUp();
        EnterSelect(0);
    }

    // A fresh program, as the fixture starts each test.
    static void Restart()
    {
        // Does what the fixture does before a test, so a test can play a second scenario from a
        // fresh start; it does not enter the scene, so EnterSelect must follow.
        testkit::Reset();
        ResetGameState();
        SfmtSeed(1234);
    }

    // What the title does when it is left.
    static void EnterSelect(int easy) { StartNewGame(easy != 0); }

    // One select frame with exactly these keys held.
    static void Step(std::initializer_list<int> scanCodes)
    {
        // Hold replaces the whole held set, so an empty list lets every key go. UpdateButtons runs
        // before the scene so that UpdateSelect sees this frame's presses.
        Hold(scanCodes);
        UpdateButtons();
        UpdateSelect();
    }
    static void Idle(int frames)
    {
        for (int i = 0; i < frames; ++i) Step({});
    }
    // Lets every key go without running the scene, so the next X is a fresh press.
    static void LetGo()
    {
        ReleaseAll();
        UpdateButtons();
    }
    static void PointAt(int x, int y)
    {
        SelectCursorX = x;
        SelectCursorY = y;
    }
    static void ClickIcon(int icon)
    {
        // Icons are hit over 32 by 32 pixels from their top-left corner, so a point 10 pixels in
        // on each axis lands inside. Releasing afterwards lets back-to-back clicks each count.
        PointAt(SelectIconX[icon] + 10, SelectIconY[icon] + 10);
        Step({KeyX});
        LetGo();
    }

    // The used log lines, oldest (highest on screen) first, as (color, UTF-8).
    static std::vector<std::pair<int, std::string>> LogLines()
    {
        // Only pool entries flagged as used are log lines; the rest are free slots.
        std::vector<const MessageLine*> used;
        for (const MessageLine& line : MessageLog) {
            if (line.used) used.push_back(&line);
        }
        // A stable sort by y keeps the pool order among lines at the same height.
        std::stable_sort(used.begin(), used.end(),
                         [](const MessageLine* a, const MessageLine* b) { return a->y < b->y; });
        std::vector<std::pair<int, std::string>> out;
        for (const MessageLine* line : used) out.emplace_back(line->color, U(line->text));
        return out;
    }
    static bool LogHas(const char* sjis)
    {
        for (const auto& line : LogLines()) {
            if (line.second == U(sjis)) return true;
        }
        return false;
    }
    // A null text counts every used effect of that kind; otherwise the text must match exactly.
    static int CountEffects(int kind, const char* text = nullptr)
    {
        int n = 0;
        for (const Effect& e : EffectPool) {
            if (e.used && e.kind == kind && (text == nullptr || std::strcmp(e.text, text) == 0)) ++n;
        }
        return n;
    }
    // Counts the recorded sound calls since the last ClearCalls, not only those of the current
    // test step.
    static size_t Sounds() { return testkit::CallsNamed("PlaySoundHandle").size(); }
};

TEST_F(SelectTest, WelcomeLineOnTheFirstFrameOnly)
{
    // The welcome line is written on the first frame only: after two frames there is still one
    // line, in color 11. FrameCount advances once per UpdateSelect, so it reads 2.
    Idle(2);
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(LogLines()[0], std::make_pair(11, U("ようこそ、勇敢なる者よ！")));
    EXPECT_EQ(FrameCount, 2);

    Restart();
    EnterSelect(1);
    // Easy mode greets with its own line.
    Idle(1);
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(LogLines()[0], std::make_pair(11, U("ゆとりモードへようこそ！")));
}

TEST_F(SelectTest, CursorMovesWithHeldArrowsAndStaysOnScreen)
{
    // Each case runs one frame from (x, y) with the listed keys held.
    struct Case {
        int x, y;
        std::vector<int> held;
        int expectX, expectY;
    };
    const Case cases[] = {
        {100, 100, {KeyLeft}, 97, 100},
        {100, 100, {KeyRight}, 103, 100},
        {100, 100, {KeyUp}, 100, 97},
        {100, 100, {KeyDown}, 100, 103},
        {100, 100, {KeyLeft, KeyRight}, 103, 100},  // Right wins
        {100, 100, {KeyUp, KeyDown}, 100, 103},     // Down wins
        {100, 100, {KeyLeft, KeyUp, KeyZ}, 94, 94},
        {100, 100, {KeyRight, KeyDown, KeyZ}, 106, 106},
        {100, 100, {KeyZ}, 100, 100},
        {1, 2, {KeyLeft, KeyUp}, 0, 0},
        {5, 5, {KeyLeft, KeyUp, KeyZ}, 0, 0},
        {318, 238, {KeyRight, KeyDown}, 319, 239},
        {319, 239, {KeyRight, KeyDown, KeyZ}, 319, 239},
        {0, 239, {}, 0, 239},
    };
    // The step is 3 pixels a frame and 6 with Z held. Right beats Left and Down beats Up. The
    // result is clamped to 0..319 and 0..239: from (5, 5), Left+Up+Z gives (-1, -1), which is
    // clamped to (0, 0), and from (318, 238), Right+Down gives (321, 241), which becomes (319,
    // 239).
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.x << "," << c.y << " keys " << c.held.size());
        PointAt(c.x, c.y);
        // Held is a vector here, so the keys are set one by one instead of going through Step.
        ReleaseAll();
        for (int k : c.held) testkit::SetKeyDown(k, true);
        UpdateButtons();
        UpdateSelect();
        EXPECT_EQ(SelectCursorX, c.expectX);
        EXPECT_EQ(SelectCursorY, c.expectY);
    }
}

TEST_F(SelectTest, ResetPartyLaysOutIconsHomesAndKeepsTheCursor)
{
    PointAt(200, 10);
    Party[2].hp = 50;
    SelectChosen[6] = 1;
    ResetParty();
    // Icons sit in two rows of four: x is 32 + 64 * (i % 4) and y is 64, then 96 from icon 4 on.
    // Icon 5, for example, sits at (96, 96).
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(SelectIconX[i], 32 + 64 * (i % 4));
        EXPECT_EQ(SelectIconY[i], i < 4 ? 64 : 96);
        EXPECT_EQ(SelectChosen[i], 0);
    }
    // Homes step 4 right and 40 down per place: place 3's home is (236, 152). Every hero is put
    // back at (0, 240) with no HP.
    for (int j = 0; j < PartySize; ++j) {
        EXPECT_EQ(Party[j].homeX, 224 + 4 * j);
        EXPECT_EQ(Party[j].homeY, 32 + 40 * j);
        EXPECT_EQ(Party[j].x, 0.0);
        EXPECT_EQ(Party[j].y, 240.0);
        EXPECT_EQ(Party[j].hp, 0);
    }
    EXPECT_EQ(SelectCursorX, 200);
    EXPECT_EQ(SelectCursorY, 10);
}

TEST_F(SelectTest, ResetSelectStateBringsBackProgramStart)
{
    PointAt(300, 200);
    SelectChosen[1] = 1;
    ResetSelectState();
    // The cursor goes back to (32, 64), where ResetParty later puts icon 0's corner. The icon
    // positions stay zero until ResetParty runs.
    EXPECT_EQ(SelectCursorX, 32);
    EXPECT_EQ(SelectCursorY, 64);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(SelectIconX[i], 0);
        EXPECT_EQ(SelectIconY[i], 0);
        EXPECT_EQ(SelectChosen[i], 0);
    }
}

TEST_F(SelectTest, ClicksPickClassesIntoTheNextPlace)
{
    Idle(1);
    // A click puts the icon's class into the next free place: the first click fills place 0 and
    // the second fills place 1.
    ClickIcon(ClassFlameMage);
    ClickIcon(ClassFighter);
    EXPECT_EQ(Party[0].classOrKind, ClassFlameMage);
    EXPECT_EQ(Party[0].maxHp, 100);
    EXPECT_EQ(Party[1].classOrKind, ClassFighter);
    // A new hero starts at x = 320 and walks home from there.
    EXPECT_EQ(Party[1].x, 320.0);
    EXPECT_EQ(Party[2].maxHp, 0);
    EXPECT_EQ(SelectChosen[ClassFlameMage], 1);
    EXPECT_EQ(SelectChosen[ClassFighter], 1);
    EXPECT_EQ(SelectChosen[ClassPaladin], 0);

    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::make_pair(14, U("選んだ")));
    EXPECT_EQ(lines[2], std::make_pair(14, U("選んだ")));
    EXPECT_EQ(Sounds(), 2u);
    EXPECT_EQ(CountEffects(EffectText, "Click"), 2);
    EXPECT_EQ(Scene, SceneSelect);
}

TEST_F(SelectTest, IconEdgesDecideTheHit)
{
    struct Case {
        int x, y, picked;  // -1: no icon
    };
    // Icon i picks class i. The hit box takes a corner's own pixel but not the pixel 32 beyond it:
    // the Fighter icon at (32, 64) is hit at (63, 95) but missed at (64, 64) and at (31, 64).
    const Case cases[] = {
        {32, 64, ClassFighter}, {63, 95, ClassFighter},  {64, 64, -1},   {31, 64, -1},   {32, 63, -1},
        {224, 96, ClassDancer}, {255, 127, ClassDancer}, {256, 127, -1}, {255, 128, -1}, {96, 95, ClassPaladin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // ResetParty runs before each case so the party is empty and a hit lands in place 0.
        ResetParty();
        PointAt(c.x, c.y);
        Step({KeyX});
        LetGo();
        if (c.picked < 0) {
            EXPECT_TRUE(IsPartyEmpty());
        } else {
            EXPECT_EQ(Party[0].maxHp, ClassTable[c.picked].hp);
            EXPECT_EQ(Party[0].classOrKind, c.picked);
        }
    }
}

TEST_F(SelectTest, ClickOutsideTheIconsOnlyShowsClick)
{
    Idle(1);
    // Clearing the record here leaves out the sounds of the welcome frame, so the count below
    // covers only this click.
    testkit::ClearCalls();
    PointAt(5, 200);
    Step({KeyX});
    EXPECT_TRUE(IsPartyEmpty());
    EXPECT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(Sounds(), 0u);
    // A click that hits no icon still leaves exactly one Click text effect, drawn in color 1, but
    // it adds no log line, sound or hero.
    ASSERT_EQ(CountEffects(EffectText, "Click"), 1);
    for (const Effect& e : EffectPool) {
        if (e.used && e.kind == EffectText) {
            EXPECT_EQ(e.color, 1);
        }
    }
}

TEST_F(SelectTest, FullPartyTakesNobodyMoreSilently)
{
    Idle(1);
    // Icons 0 to 4 fill the five places in order, so place j holds class j.
    for (int i = 0; i < 5; ++i) ClickIcon(i);
    ASSERT_EQ(Party[4].classOrKind, ClassMedic);
    const size_t linesBefore = LogLines().size();
    const size_t soundsBefore = Sounds();

    ClickIcon(ClassBard);
    EXPECT_EQ(SelectChosen[ClassBard], 0);
    for (int j = 0; j < PartySize; ++j) EXPECT_EQ(Party[j].classOrKind, j);
    EXPECT_EQ(LogLines().size(), linesBefore);
    EXPECT_EQ(Sounds(), soundsBefore);
    // The sixth click still leaves its Click effect, so there are 6 in all, while the party, the
    // log and the sounds stay as they were.
    EXPECT_EQ(CountEffects(EffectText, "Click"), 6);
}

TEST_F(SelectTest, ClickOnAnyChosenIconEmptiesTheParty)
{
    for (int chosen = 0; chosen < 5; ++chosen) {
        SCOPED_TRACE(chosen);
        // Each round restarts the program so that picks from the previous round cannot leak in.
        Restart();
        EnterSelect(0);
        Idle(1);
        // Five picks fill the party, with class 7 in place 0 down to class 3 in place 4.
        for (int i = 0; i < 5; ++i) ClickIcon(7 - i);  // classes 7 down to 3
        ClickIcon(7 - chosen);
        EXPECT_TRUE(IsPartyEmpty());
        for (int i = 0; i < 8; ++i) EXPECT_EQ(SelectChosen[i], 0);
        // Emptying also lays the places out again: place 3 has its home at (236, 152) and stands
        // at y = 240.
        EXPECT_EQ(Party[3].homeY, 152.0);
        EXPECT_EQ(Party[3].y, 240.0);
        ASSERT_FALSE(LogLines().empty());
        EXPECT_EQ(LogLines().back(), std::make_pair(14, U("リセットされた")));
        // Six sounds: five picks and the reset.
        EXPECT_EQ(Sounds(), 6u);

        // The emptied party fills from place 0 again.
        ClickIcon(ClassSamurai);
        // After the reset the Samurai goes into place 0, not after the old last place.
        EXPECT_EQ(Party[0].classOrKind, ClassSamurai);
    }
}

TEST_F(SelectTest, CStartsTheBattleWithOneFighterWhenNobodyIsChosen)
{
    Idle(3);
    // C on the fourth frame starts the battle in that same frame, so FrameCount reads 4.
    Step({KeyC});
    EXPECT_EQ(Scene, SceneBattle);
    EXPECT_EQ(FrameCount, 4);
    // An empty party gets one Fighter with 140 HP at its home x of 224.
    EXPECT_EQ(Party[0].classOrKind, ClassFighter);
    EXPECT_EQ(Party[0].maxHp, 140);
    EXPECT_EQ(Party[0].homeX, 224.0);
    EXPECT_EQ(Party[1].maxHp, 0);
    EXPECT_EQ(WaveNumber, 1);
    // The battle opens with stars and the walk-in running. Command input stays off until the
    // walk-in has finished.
    EXPECT_NE(Phases[PhaseStars].enabled, 0);
    EXPECT_NE(Phases[PhaseWalkIn].enabled, 0);
    EXPECT_EQ(Phases[PhaseCommandInput].enabled, 0);
    EXPECT_EQ(Enemies[0].classOrKind, EnemyWind);
    EXPECT_EQ(Enemies[3].classOrKind, EnemyEarth);
    EXPECT_GT(Enemies[3].maxHp, 0);

    const auto music = testkit::CallsNamed("PlayMusicFile");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].text, "mus_d.mp3");
    // The music starts once, with 3 as its only argument.
    EXPECT_EQ(music[0].args, std::vector<long long>{3});
    // C before frame 500 means no time-up line is written.
    EXPECT_FALSE(LogHas("10秒経ったのでもう始まります"));
}

TEST_F(SelectTest, CKeepsTheChosenParty)
{
    ClickIcon(ClassBard);
    ClickIcon(ClassIceMage);
    Step({KeyC});
    EXPECT_EQ(Scene, SceneBattle);
    EXPECT_EQ(Party[0].classOrKind, ClassBard);
    EXPECT_EQ(Party[1].classOrKind, ClassIceMage);
    EXPECT_EQ(Party[2].maxHp, 0);
}

TEST_F(SelectTest, NormalModeStartsByItselfOnFrame500)
{
    Idle(499);
    EXPECT_EQ(Scene, SceneSelect);
    EXPECT_TRUE(testkit::CallsNamed("PlayMusicFile").empty());
    // The 500th idle frame starts the battle by itself with the default Fighter.
    Idle(1);
    EXPECT_EQ(Scene, SceneBattle);
    EXPECT_EQ(FrameCount, 500);
    EXPECT_EQ(Party[0].classOrKind, ClassFighter);
    EXPECT_EQ(WaveNumber, 1);
    // Told before the first wave comes in.
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    // The time-up line in color 1 comes first, and the first wave's line follows it.
    EXPECT_EQ(lines[0], std::make_pair(1, U("10秒経ったのでもう始まります")));
    EXPECT_EQ(lines[1].second, U("四天王が出た！"));
    EXPECT_EQ(testkit::CallsNamed("PlayMusicFile").size(), 1u);
}

TEST_F(SelectTest, EasyModeWaitsForCForEver)
{
    // Re-entering in easy mode replaces the normal mode set up by the fixture.
    EnterSelect(1);
    Idle(600);
    EXPECT_EQ(Scene, SceneSelect);
    // The counter keeps running past 500, but easy mode never starts the battle by itself.
    EXPECT_EQ(FrameCount, 600);
    Step({KeyC});
    EXPECT_EQ(Scene, SceneBattle);
    EXPECT_FALSE(LogHas("10秒経ったのでもう始まります"));
    EXPECT_EQ(testkit::CallsNamed("PlayMusicFile").size(), 1u);
}

TEST_F(SelectTest, XOnFrame500ClicksAndPutsTheStartOffUntilC)
{
    Idle(499);
    // A point 1 pixel inside the icon's corner is still a hit.
    PointAt(SelectIconX[ClassIceMage] + 1, SelectIconY[ClassIceMage] + 1);
    Step({KeyX});
    EXPECT_EQ(FrameCount, 500);
    // An X press on frame 500 is handled as a click, and the timed start does not fire that frame.
    EXPECT_EQ(Scene, SceneSelect);
    EXPECT_EQ(Party[0].classOrKind, ClassIceMage);
    EXPECT_FALSE(LogHas("10秒経ったのでもう始まります"));

    // After that click, 200 more frames pass with no start and no music: only C starts the battle
    // now.
    Idle(200);
    EXPECT_EQ(Scene, SceneSelect);
    EXPECT_TRUE(testkit::CallsNamed("PlayMusicFile").empty());

    Step({KeyC});
    EXPECT_EQ(Scene, SceneBattle);
    EXPECT_EQ(Party[0].classOrKind, ClassIceMage);
    EXPECT_FALSE(LogHas("10秒経ったのでもう始まります"));
}

TEST_F(SelectTest, COnFrame500StartsOnceAndStillTellsTheTimeIsUp)
{
    Idle(499);
    Step({KeyC});
    EXPECT_EQ(Scene, SceneBattle);
    EXPECT_TRUE(LogHas("10秒経ったのでもう始まります"));
    // C on frame 500 starts the battle and the time-up line still appears, but the music is played
    // only once.
    EXPECT_EQ(testkit::CallsNamed("PlayMusicFile").size(), 1u);
}

TEST_F(SelectTest, ZStreamsSparklesFromTheCursorEvenOnTheStartFrame)
{
    Idle(1);
    PointAt(150, 150);
    // Each frame with Z held adds one particle at the cursor.
    Step({KeyZ});
    EXPECT_EQ(CountEffects(EffectParticle), 1);
    Step({KeyZ, KeyC});
    EXPECT_EQ(Scene, SceneBattle);
    // The frame in which C leaves the scene still adds its particle. No text effect exists, as no
    // click was made.
    EXPECT_EQ(CountEffects(EffectParticle), 2);
    EXPECT_EQ(CountEffects(EffectText), 0);
}

// --- drawing -----------------------------------------------------------------

class SelectDrawTest : public SelectTest {
protected:
    void SetUp() override
    {
        SelectTest::SetUp();
        // Tile i is given handle 1000 + i, so a drawn handle of 1003 means tile 3.
        for (int i = 0; i < 20; ++i) PartyTiles[i] = 1000 + i;
    }

    static std::vector<testkit::Call> TextsAt(int x, int y)
    {
        std::vector<testkit::Call> out;
        for (const testkit::Call& c : testkit::CallsNamed("DrawTextAt")) {
            // args[0] and args[1] are the drawn text's x and y.
            if (c.args[0] == x && c.args[1] == y) out.push_back(c);
        }
        return out;
    }
    static std::vector<testkit::Call> TextsNamed(const std::string& utf8)
    {
        std::vector<testkit::Call> out;
        for (const testkit::Call& c : testkit::CallsNamed("DrawTextAt")) {
            if (c.text == utf8) out.push_back(c);
        }
        return out;
    }
    static void DrawOnly()
    {
        // Only the draw is recorded, and DrawSelect does not advance the scene.
        testkit::ClearCalls();
        DrawSelect();
    }
};

TEST_F(SelectDrawTest, FirstVisitShowsTheFighterPanelWithWrappedProfile)
{
    Restart();  // the cursor as at program start
    EnterSelect(0);
    DrawOnly();
    // The panel puts the name at y = 160 and the stats line at y = 180.
    ASSERT_EQ(TextsAt(16, 160).size(), 1u);
    EXPECT_EQ(TextsAt(16, 160)[0].text, U("ファイター"));
    ASSERT_EQ(TextsAt(16, 180).size(), 1u);
    EXPECT_EQ(TextsAt(16, 180)[0].text, "HP:140 Atk:92 Def:50 Agi:55 Tec:20");

    const std::string profile = ClassTable[ClassFighter].profile;  // 116 bytes: 56 + 56 + 4
    const int ys[] = {200, 211, 222};
    // The profile is cut into 56-byte pieces drawn 11 pixels apart from y = 200. The 116-byte
    // Fighter profile needs three lines, the last holding 4 bytes, so nothing is drawn at y = 233.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(TextsAt(16, ys[k]).size(), 1u);
        EXPECT_EQ(TextsAt(16, ys[k])[0].text, U(profile.substr(56 * k, 56).c_str()));
    }
    EXPECT_TRUE(TextsAt(16, 233).empty());
}

TEST_F(SelectDrawTest, ChosenClassPanelOffersTheReset)
{
    // The cursor is still on the Dancer icon after the click, so the panel describes that chosen
    // icon.
    ClickIcon(ClassDancer);
    DrawOnly();
    ASSERT_EQ(TextsAt(16, 160).size(), 1u);
    EXPECT_EQ(TextsAt(16, 160)[0].text, U("リセット"));
    // A chosen icon's panel has no stats line; its message goes to y = 200.
    EXPECT_TRUE(TextsAt(16, 180).empty());
    ASSERT_EQ(TextsAt(16, 200).size(), 1u);
    EXPECT_EQ(TextsAt(16, 200)[0].text, U("ココを押すとリセットします。"));
}

TEST_F(SelectDrawTest, NoPanelAwayFromTheIcons)
{
    // (300, 20) lies above and to the right of every icon, so no panel is drawn, while the heading
    // still appears once.
    PointAt(300, 20);
    DrawOnly();
    EXPECT_TRUE(TextsAt(16, 160).empty());
    EXPECT_TRUE(TextsAt(16, 200).empty());
    EXPECT_EQ(TextsNamed("*Select your characters!*").size(), 1u);
}

TEST_F(SelectDrawTest, PartyRowIconsAndCursorTiles)
{
    ClickIcon(ClassFlameMage);
    ClickIcon(ClassFighter);
    PointAt(40, 70);
    DrawOnly();
    // Calls are compared in order: the party row at y = 16 steps 32 to the right; then icons 0 to
    // 7, where chosen icons 0 and 3 show tile 11 instead of their own; then the cursor, drawn 16
    // pixels up and left of (40, 70) with tile 10.
    const std::vector<std::vector<long long>> expected = {
        {16, 16, 1003, 1}, {48, 16, 1000, 1},  // party row
        {32, 64, 1011, 1}, {96, 64, 1001, 1},  {160, 64, 1002, 1}, {224, 64, 1011, 1}, {32, 96, 1004, 1},
        {96, 96, 1005, 1}, {160, 96, 1006, 1}, {224, 96, 1007, 1}, {24, 54, 1010, 1},  // cursor, centred
    };
    std::vector<std::vector<long long>> drawn;
    for (const testkit::Call& c : testkit::CallsNamed("DrawGraphAt")) drawn.push_back(c.args);
    EXPECT_EQ(drawn, expected);
}

TEST_F(SelectDrawTest, StartHintAppearsWithTheFirstHeroAndTurnsYellowWhenFull)
{
    const std::string hint = "Press C to start game";
    DrawOnly();
    // With nobody chosen, the start hint is not drawn at all.
    EXPECT_TRUE(TextsNamed(hint).empty());

    ClickIcon(ClassMedic);
    DrawOnly();
    ASSERT_EQ(TextsNamed(hint).size(), 1u);
    // One hero brings the hint in at y = 47, drawn in white.
    EXPECT_EQ(TextsNamed(hint)[0].args[1], 47);
    EXPECT_EQ(TextsNamed(hint)[0].args[2], MakeColor(255, 255, 255));

    // Four more picks make five heroes, a full party, and the hint turns yellow.
    for (int i = 0; i < 4; ++i) ClickIcon(i);
    DrawOnly();
    ASSERT_EQ(TextsNamed(hint).size(), 1u);
    EXPECT_EQ(TextsNamed(hint)[0].args[2], MakeColor(255, 255, 0));
    // The panel after it is white again.
    PointAt(SelectIconX[ClassBard] + 3, SelectIconY[ClassBard] + 3);
    // The panel drawn after the hint is white again, so the yellow covers only the hint.
    DrawOnly();
    ASSERT_EQ(TextsAt(16, 160).size(), 1u);
    EXPECT_EQ(TextsAt(16, 160)[0].args[2], MakeColor(255, 255, 255));
}

}  // namespace

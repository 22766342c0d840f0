// The ending: rising text, credits, the party's pictures and the stopped clock.
#include "game/endings/ending.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/combatant.h"
#include "support/game_test.h"

namespace {

struct DrawnText {
    std::string text;
    int y;
};

// Gathers every recorded "DrawTextAt" call since the last ClearCalls, in call order, taking the
// call's second argument, truncated to int, as the y coordinate.
std::vector<DrawnText> DrawnTexts()
{
    std::vector<DrawnText> out;
    for (const auto& c : testkit::CallsNamed("DrawTextAt")) out.push_back({c.text, static_cast<int>(c.args[1])});
    return out;
}

// Needs an exact match of the whole string; the first matching call wins, so a text drawn twice
// reports only its first y.
int YOf(const std::string& utf8)
{
    for (const DrawnText& t : DrawnTexts())
        if (t.text == utf8) return t.y;
    return -9999;  // not drawn
}

// Same sentinel that YOf returns on a miss; the case tables use it for lines that are expected to
// be culled.
constexpr int NotDrawn = -9999;

class EndingTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Gives every tile slot a distinct non-zero handle (1000, 1001, …) so picture calls carry
        // recognisable values.
        for (int i = 0; i < TileSlotCount; ++i) TileHandles[i] = 1000 + i;
    }

    // Sets the scroll directly and clears the recorded calls before drawing, so the calls
    // inspected afterwards belong to this single draw at exactly this scroll.
    static void DrawAt(double scroll)
    {
        EndingScroll = scroll;
        testkit::ClearCalls();
        DrawEnding();
    }
};

TEST_F(EndingTest, ScrollRisesHalfAPixelAndTwoAndAHalfWithXHeld)
{
    Scene = SceneEnding;
    // Four plain frames at -0.5 each reach -2.0.
    RunFrames(4);
    EXPECT_EQ(EndingScroll, -2.0);
    Hold({KeyX});
    // With X held, each frame moves -2.5: -2.0 - 2 × 2.5 = -7.0.
    RunFrames(2);
    EXPECT_EQ(EndingScroll, -7.0);
    ReleaseAll();
    // Once X is released, the step drops back to -0.5: -7.0 - 0.5 = -7.5.
    DrawOneFrame();
    EXPECT_EQ(EndingScroll, -7.5);
}

// Line i sits at 240 + 12·i + scroll, truncated toward zero, and is drawn only when that y lies in
// -20..260 inclusive; for example, at scroll -52 the last line (i = 6) is at 240 + 72 - 52 = 260,
// which is still drawn.
TEST_F(EndingTest, LinesRiseTwelvePixelsApartWithinTheVisibleBand)
{
    const std::string first = U(EndingLines[0]);
    const std::string last = U(EndingLines[6]);
    const struct {
        double scroll;
        int firstY;
        int lastY;
    } cases[] = {
        {0, 240, NotDrawn},
        {-52, 188, 260},             // last line at the bottom bound
        {-51.5, 188, 260},           // 260.5 truncates to 260
        {-51, 189, NotDrawn},        // 261
        {-260, -20, 52},             // first line at the top bound
        {-260.5, -20, 51},           // -20.5 truncates to -20
        {-261, NotDrawn, 51},        // -21
        {-400, NotDrawn, NotDrawn},  // -88
    };
    for (const auto& c : cases) {
        DrawAt(c.scroll);
        EXPECT_EQ(YOf(first), c.firstY) << "scroll " << c.scroll;
        EXPECT_EQ(YOf(last), c.lastY) << "scroll " << c.scroll;
    }
    // Empty lines keep their row: line 2 stands 24 pixels under line 0.
    DrawAt(-100);
    EXPECT_EQ(YOf(U(EndingLines[2])) - YOf(first), 24);
    EXPECT_EQ(YOf(U(EndingLines[4])) - YOf(first), 48);
}

TEST_F(EndingTest, EasyModeShowsItsOwnText)
{
    EasyMode = 1;
    // At scroll -150, easy line i is at 240 - 150 + 12·i = 90 + 12·i.
    DrawAt(-150);
    int lines = 0;
    for (int i = 0; EasyEndingLines[i] != nullptr; ++i, ++lines) {
        // Empty entries are skipped because they take a row but draw no text that YOf could find.
        if (EasyEndingLines[i][0] == '\0') continue;
        EXPECT_EQ(YOf(U(EasyEndingLines[i])), 90 + 12 * i) << "line " << i;
    }
    EXPECT_EQ(lines, 13);
    EXPECT_EQ(YOf(U(EndingLines[0])), NotDrawn);
    // This text is expected at the row of index 12, the last of the 13 entries.
    EXPECT_EQ(YOf(U("ゆとりモードクリアおめでとう！")), 90 + 144);
}

TEST_F(EndingTest, CreditsAppearOnceTheTextHasPassed)
{
    const struct {
        int easy;
        bool holdX;
        int update;
    } cases[] = {{0, false, 689}, {1, false, 833}, {0, true, 138}, {1, true, 167}};
    const std::string music = U("音楽：Quorvane team");
    for (const auto& c : cases) {
        SCOPED_TRACE("easy " + std::to_string(c.easy) + " X " + std::to_string(c.holdX));
        // Resets the whole game state for each case, since the scroll and the scene carry over
        // from the previous one.
        GameTest::SetUp();
        Scene = SceneEnding;
        EasyMode = c.easy;
        if (c.holdX) Hold({KeyX});
        int appeared = 0;
        // Stops at the first update that draws the music credit; the bound of 900 covers the
        // slowest case, which is 833.
        for (int update = 1; update <= 900 && appeared == 0; ++update) {
            testkit::ClearCalls();
            DrawOneFrame();
            if (YOf(music) != NotDrawn) appeared = update;
        }
        EXPECT_EQ(appeared, c.update);
        EXPECT_EQ(YOf(music), 93);
        EXPECT_EQ(YOf(U("ドット絵：Quorvane team")), 105);
        EXPECT_EQ(YOf(U("プログラム制作：Quorvane team")), 117);
        // The whole text has left the screen by then.
        for (const DrawnText& t : DrawnTexts())
            EXPECT_TRUE(t.y == 1 || t.y == 93 || t.y == 105 || t.y == 117) << t.text << " at " << t.y;
    }
}

TEST_F(EndingTest, PartyPicturesInARow)
{
    Party[0].maxHp = 10;
    Party[0].hp = 10;
    Party[0].tile = 6;
    DrawAt(0);
    auto pictures = testkit::CallsNamed("DrawGraphAt");
    // Only the record with maxHp set is drawn; its picture goes at (16, 192) with the graphic
    // PartyTiles[tile].
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].args[0], 16);
    EXPECT_EQ(pictures[0].args[1], 192);
    EXPECT_EQ(pictures[0].args[2], PartyTiles[6]);
    EXPECT_EQ(pictures[0].args[3], 1);

    for (int j = 0; j < PartySize; ++j) {
        Party[j].maxHp = 10;
        Party[j].hp = j == 3 ? 0 : 10;  // a fallen hero shows its class picture
        Party[j].tile = j;
    }
    DrawAt(0);
    pictures = testkit::CallsNamed("DrawGraphAt");
    ASSERT_EQ(pictures.size(), 5u);
    for (int j = 0; j < PartySize; ++j) {
        // Pictures step 32 pixels to the right per party index, and the fallen hero at index 3
        // keeps its place in the row.
        EXPECT_EQ(pictures[j].args[0], 16 + 32 * j);
        EXPECT_EQ(pictures[j].args[2], PartyTiles[j]);
    }
}

TEST_F(EndingTest, ClockStandsAtTheFinalVictory)
{
    Scene = SceneEnding;
    FrameCount = 3210;
    RunFrames(30);
    // The frame count stays at 3210 through 30 ending frames, so the clock shown reads " 64.20" at
    // (1, 1) on every frame.
    EXPECT_EQ(FrameCount, 3210);
    const auto texts = testkit::CallsNamed("DrawTextAt");
    ASSERT_FALSE(texts.empty());
    bool clock = false;
    for (const auto& t : texts)
        if (t.text == " 64.20" && t.args[0] == 1 && t.args[1] == 1) clock = true;
    EXPECT_TRUE(clock);
}

}  // namespace

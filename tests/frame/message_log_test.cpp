/*
 * Checks the message log, a fixed array of slots that is shared state across calls, which is why
 * table cases call ClearMessages first. A push puts a line at y 160 and lifts older lines so the
 * lowest sits at 149 at most. Each update raises every used line by half a pixel and ages it, and
 * frees lines that are too old or too high. Drawing is checked through the recorded DrawTextAt
 * calls, and PushedLines captures what the push hook receives.
 */
#include "frame/message_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/text.h"
#include "platform/kit.h"
#include "support/frame_test.h"

namespace {

class MessageLogTest : public FrameTest {
protected:
    // Counts slots whose used flag is nonzero, whatever their y or age.
    static int UsedCount()
    {
        int n = 0;
        for (const MessageLine& line : MessageLog) n += line.used != 0;
        return n;
    }
    static void Updates(int n)
    {
        for (int i = 0; i < n; ++i) UpdateMessages();
    }
};

// On an empty log the push takes slot 0, and PushMessage gives it color 1.
TEST_F(MessageLogTest, FirstLineGoesTo160)
{
    PushMessage("first");
    EXPECT_EQ(MessageLog[0].used, 1);
    EXPECT_EQ(MessageLog[0].color, 1);
    EXPECT_EQ(MessageLog[0].age, 0);
    EXPECT_EQ(MessageLog[0].y, 160.0);
    EXPECT_STREQ(MessageLog[0].text, "first");
    EXPECT_EQ(UsedCount(), 1);
}

// An older line drifts for some updates, then a new one is pushed.
TEST_F(MessageLogTest, PushMovesTheLowestLineTo149AtMost)
{
    struct Case {
        int updatesBetween;
        double olderY;
    };
    // Each update lifts a line by 0.5, so after n updates the older line is at 160 - 0.5n. A push
    // then lifts it by whatever brings it to 149, or by nothing when it is already at or above
    // 149. With 23 updates it is at 160 - 11.5 = 148.5 and stays there.
    const Case cases[] = {
        {0, 149.0},   // same frame: 160 -> 149
        {1, 149.0},   // 159.5 moves up by 10.5
        {22, 149.0},  // exactly 149: shifted by 0
        {23, 148.5},  // below 149: nothing moves
        {30, 145.0},
    };
    for (const Case& c : cases) {
        ClearMessages();
        PushMessageColored(3, "older");
        Updates(c.updatesBetween);
        PushMessageColored(11, "newer");
        EXPECT_DOUBLE_EQ(MessageLog[0].y, c.olderY) << c.updatesBetween;
        EXPECT_EQ(MessageLog[1].y, 160.0) << c.updatesBetween;
        EXPECT_EQ(MessageLog[1].color, 11);
        EXPECT_EQ(MessageLog[1].age, 0);
    }
}

TEST_F(MessageLogTest, ShiftKeepsTheSpacingOfAllOlderLines)
{
    PushMessage("a");
    Updates(4);        // a at 158
    PushMessage("b");  // a 149, b 160
    Updates(30);       // a 134, b 145
    PushMessage("c");  // nothing moves
    Updates(2);        // a 133, b 144, c 159
    PushMessage("d");  // shift by 10
    // The shift is 159 - 149 = 10, applied to every used line, so a and b keep their 11-pixel gap.
    EXPECT_DOUBLE_EQ(MessageLog[0].y, 123.0);
    EXPECT_DOUBLE_EQ(MessageLog[1].y, 134.0);
    EXPECT_DOUBLE_EQ(MessageLog[2].y, 149.0);
    EXPECT_DOUBLE_EQ(MessageLog[3].y, 160.0);
}

TEST_F(MessageLogTest, FullLogDropsThePushWithoutMovingAnything)
{
    // Records each (color, text) pair the push hook receives while it lives; a dropped push must
    // add none.
    PushedLines pushed;
    for (int i = 0; i < MessageLineCount; ++i) PushMessage(("line" + std::to_string(i)).c_str());
    ASSERT_EQ(UsedCount(), 32);
    // A byte copy of the whole array, so a change to any slot, used or free, shows in the memcmp.
    MessageLine before[MessageLineCount];
    std::memcpy(before, MessageLog, sizeof before);

    PushMessageColored(12, "dropped");
    EXPECT_EQ(std::memcmp(before, MessageLog, sizeof before), 0);
    EXPECT_EQ(pushed.lines().size(), 32u);
    EXPECT_EQ(pushed.lines().back().second, "line31");

    // Once a line is freed, a push takes the lowest free index.
    MessageLog[5].used = 0;
    PushMessageColored(12, "taken");
    EXPECT_STREQ(MessageLog[5].text, "taken");
    EXPECT_EQ(pushed.lines().back(), (std::pair<int, std::string>{12, "taken"}));
}

TEST_F(MessageLogTest, LineLivesFor250Updates)
{
    PushMessage("old");
    // 250 updates lift the line by 125, from 160 to 35; it is kept at age 250 and freed on update
    // 251.
    Updates(250);
    EXPECT_EQ(MessageLog[0].used, 1);
    EXPECT_DOUBLE_EQ(MessageLog[0].y, 35.0);
    EXPECT_EQ(MessageLog[0].age, 250);
    UpdateMessages();
    EXPECT_EQ(MessageLog[0].used, 0);
    EXPECT_DOUBLE_EQ(MessageLog[0].y, 35.0);  // freed lines do not move
}

TEST_F(MessageLogTest, LinePushedAboveMinus32IsFreedByTheNextUpdate)
{
    struct Case {
        int laterPushes;
        bool kept;
    };
    // Pushes in one frame lift the first line by 11 each. After 17 it is at 160 - 187 = -27 and is
    // kept. After 18 it is at -38 and the next update frees it, while the newest line stays.
    const Case cases[] = {{17, true}, {18, false}};
    for (const Case& c : cases) {
        ClearMessages();
        PushMessage("top");
        for (int i = 0; i < c.laterPushes; ++i) PushMessage("later");
        EXPECT_DOUBLE_EQ(MessageLog[0].y, 160.0 - 11.0 * c.laterPushes);
        UpdateMessages();
        EXPECT_EQ(MessageLog[0].used != 0, c.kept) << c.laterPushes;
        EXPECT_EQ(MessageLog[1].used, 1);
    }
}

TEST_F(MessageLogTest, DrawPutsAllShadowsBeforeAnyText)
{
    PushMessageColored(3, "one");
    PushMessageColored(14, "two");
    MessageLog[0].y = 100.5;
    MessageLog[1].y = -0.5;
    SelectTextColor(7);
    testkit::ClearCalls();
    DrawMessages();

    // Each line is drawn five times: four black shadows one pixel off, then the text at x 1 in its
    // own color. Each shadow pass covers every line before the next pass starts, so two lines give
    // ten calls.
    const auto texts = testkit::CallsNamed("DrawTextAt");
    ASSERT_EQ(texts.size(), 10u);
    const long long black = ColorValue(0, 0, 0);
    const long long orange = ColorValue(255, 128, 0);
    const long long cyan = ColorValue(0, 255, 255);
    struct Expected {
        int x, y;
        const char* text;
        long long color;
    };
    // y truncates toward zero, not down: the line at -0.5 draws at 0, and its upper shadow at -1.5
    // draws at -1.
    const Expected expected[] = {
        {0, 100, "one", black},  {0, 0, "two", black},   // left
        {2, 100, "one", black},  {2, 0, "two", black},   // right
        {1, 99, "one", black},   {1, -1, "two", black},  // above
        {1, 101, "one", black},  {1, 0, "two", black},   // below: 0.5 truncates to 0
        {1, 100, "one", orange}, {1, 0, "two", cyan},
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].args[0], expected[i].x) << i;
        EXPECT_EQ(texts[i].args[1], expected[i].y) << i;
        EXPECT_EQ(texts[i].text, expected[i].text) << i;
        EXPECT_EQ(texts[i].args[2], expected[i].color) << i;
    }
    // Drawing leaves the selected text color at the last line's color.
    EXPECT_EQ(TextColor, 14);

    ClearMessages();
    SelectTextColor(7);
    testkit::ClearCalls();
    DrawMessages();
    EXPECT_TRUE(testkit::CallsNamed("DrawTextAt").empty());
    // With no line to draw, the selected color is left as it was.
    EXPECT_EQ(TextColor, 7);
}

TEST_F(MessageLogTest, FormatPushesInWhiteAndCallsTheHook)
{
    PushedLines pushed;
    // The hook gets the text passed through SjisToUtf8, while the log keeps the formatted bytes as
    // they are.
    PushMessageFormat("%sは倒れた", "ゴブリン");
    PushMessageFormat("%d damage", 42);
    ASSERT_EQ(pushed.lines().size(), 2u);
    EXPECT_EQ(pushed.lines()[0], (std::pair<int, std::string>{1, testkit::SjisToUtf8("ゴブリンは倒れた")}));
    EXPECT_EQ(pushed.lines()[1], (std::pair<int, std::string>{1, "42 damage"}));
    EXPECT_STREQ(MessageLog[0].text, "ゴブリンは倒れた");
    EXPECT_EQ(MessageLog[1].color, 1);
}

TEST_F(MessageLogTest, OverlongTextsAreCutToTheLine)
{
    PushedLines pushed;
    const std::string longText(600, 'q');
    PushMessageColored(3, longText.c_str());
    // The log keeps the first 259 bytes, and the hook receives the same cut text.
    EXPECT_EQ(std::strlen(MessageLog[0].text), 259u);
    EXPECT_EQ(pushed.lines()[0].second, std::string(259, 'q'));

    const std::string huge(3000, 'w');
    // The formatted result runs past 3000 bytes, yet the line still holds only its first 259.
    PushMessageFormat("%s%s", huge.c_str(), "tail");
    EXPECT_EQ(std::string(MessageLog[1].text), std::string(259, 'w'));
}

TEST_F(MessageLogTest, ClearAndResetEmptyTheLog)
{
    PushMessage("a");
    PushMessage("b");
    ClearMessages();
    for (const MessageLine& line : MessageLog) {
        EXPECT_EQ(line.used, 0);
        EXPECT_EQ(line.y, 0.0);
        EXPECT_EQ(line.text[0], '\0');
    }
    PushMessage("c");
    ResetMessageLogState();
    EXPECT_EQ(UsedCount(), 0);
    // A log with no used line reports 0 as its lowest y.
    EXPECT_EQ(GetLowestMessageY(), 0.0);
}

TEST_F(MessageLogTest, LowestYIgnoresLinesAboveZero)
{
    PushMessage("a");
    MessageLog[0].y = -5.0;
    // A used line above 0 counts as 0. That is within 149, so the push below lifts nothing.
    EXPECT_EQ(GetLowestMessageY(), 0.0);
    PushMessage("b");  // y0 0: nothing moves
    EXPECT_EQ(MessageLog[0].y, -5.0);
    EXPECT_EQ(MessageLog[1].y, 160.0);
}

}  // namespace

/*
 * Checks the text helpers against the kit's recorded calls. It looks at each draw call's position,
 * text and palette colour, and at the MakeColor and GetTextWidth calls behind them. The selected
 * colour is kept in TextColor and carries over from one call to the next. So each case selects its
 * colour first and clears the record before it draws.
 */
#include "frame/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit.h"
#include "support/frame_test.h"

namespace {

class TextTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Each test starts with an empty call record, so an index into CallsNamed counts only this
        // test's calls.
        testkit::ClearCalls();
    }
    static std::vector<testkit::Call> Texts() { return testkit::CallsNamed("DrawTextAt"); }
};

TEST_F(TextTest, PutTextMakesThePaletteColorForEveryCall)
{
    struct Case {
        int index;
        int r, g, b;
    };
    // The indexes span the palette from 0 to 31. Index 31 comes last, so the check after the loop
    // still finds it selected.
    const Case cases[] = {
        {0, 0, 0, 0},  {1, 255, 255, 255},  {6, 0, 0, 255},    {14, 0, 255, 255},
        {16, 0, 0, 0}, {17, 175, 255, 255}, {26, 165, 0, 255}, {31, 200, 170, 70},
    };
    for (const Case& c : cases) {
        testkit::ClearCalls();
        SelectTextColor(c.index);
        PutText(7, 9, "abc");
        PutText(8, 10, "def");
        const auto colors = testkit::CallsNamed("MakeColor");
        // There is one MakeColor per PutText and none from SelectTextColor, because the colour is
        // made anew on every call.
        ASSERT_EQ(colors.size(), 2u) << c.index;
        EXPECT_EQ(colors[0].args, (std::vector<long long>{c.r, c.g, c.b})) << c.index;
        const auto texts = Texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].args, (std::vector<long long>{7, 9, PaletteValue(c.index), 0}));
        EXPECT_EQ(texts[0].text, "abc");
        EXPECT_EQ(texts[1].args[0], 8);
    }
    EXPECT_EQ(TextColor, 31);
}

TEST_F(TextTest, CentredTextIsShiftedByHalfItsMeasuredWidth)
{
    // The string is 16 bytes long, and 16 is the length the width measure is asked for.
    PutTextCentered(160, 50, "Press X to Start");
    const auto widths = testkit::CallsNamed("GetTextWidth");
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_EQ(widths[0].args, (std::vector<long long>{16}));
    const int w = GetTextWidth("Press X to Start", 16);
    ASSERT_GT(w, 0);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    // With an odd width the halving truncates, so a width of 121 gives x = 160 - 60 = 100.
    EXPECT_EQ(texts[0].args[0], 160 - w / 2);
    EXPECT_EQ(texts[0].args[1], 50);
}

TEST_F(TextTest, CentredEmptyTextIsNeitherMeasuredNorDrawn)
{
    PutTextCentered(160, 50, "");
    // Nothing is recorded at all: no MakeColor, no GetTextWidth and no DrawTextAt.
    EXPECT_TRUE(testkit::Calls().empty());
}

TEST_F(TextTest, MenuListCases)
{
    const char* three[] = {"Attack", "Skill", "Guard", nullptr};
    const char* emptyFirst[] = {"", "Skill", nullptr};
    const char* stopAtEmpty[] = {"Attack", "", "Guard", nullptr};
    std::vector<std::string> many(25);
    std::vector<const char*> manyItems;
    for (int i = 0; i < 25; ++i) {
        many[i] = "item" + std::to_string(i);
        manyItems.push_back(many[i].c_str());
    }
    manyItems.push_back(nullptr);

    struct Case {
        const char* name;
        const char* const* items;
        int cursor;
        int drawn;
        int cursorRow;   // -1: none marked
        int colorAfter;  // TextColor was 5 before
    };
    // drawn counts the rows before the first empty item, up to 20. colorAfter is the last drawn
    // row's colour, 14 if that row is marked and 1 if not, and it stays 5 when no row is drawn.
    const Case cases[] = {
        {"cursor on second", three, 1, 3, 1, 1},
        {"cursor on last", three, 2, 3, 2, 14},
        {"no cursor", three, -1, 3, -1, 1},
        {"first empty", emptyFirst, 0, 0, -1, 5},
        {"empty ends the list", stopAtEmpty, 0, 1, 0, 14},
        {"twenty at most", manyItems.data(), 19, 20, 19, 14},
    };
    for (const Case& c : cases) {
        testkit::ClearCalls();
        SelectTextColor(5);
        PutMenuList(30, 40, c.items, c.cursor);
        const auto texts = Texts();
        ASSERT_EQ(static_cast<int>(texts.size()), c.drawn) << c.name;
        for (int i = 0; i < c.drawn; ++i) {
            const bool marked = i == c.cursorRow;
            // The marked prefix is written in Shift-JIS and compared as the UTF-8 the kit records.
            // Unmarked rows get three spaces.
            const std::string expected = (marked ? testkit::SjisToUtf8("＞ ") : std::string("   ")) + c.items[i];
            EXPECT_EQ(texts[i].text, expected) << c.name << " row " << i;
            EXPECT_EQ(texts[i].args[0], 30) << c.name;
            // Rows are 12 pixels apart.
            EXPECT_EQ(texts[i].args[1], 40 + 12 * i) << c.name;
            EXPECT_EQ(texts[i].args[2], PaletteValue(marked ? 14 : 1)) << c.name << " row " << i;
        }
        EXPECT_EQ(TextColor, c.colorAfter) << c.name;
    }
}

TEST_F(TextTest, MenuLineIsCutToItsBuffer)
{
    const std::string longItem(400, 'm');
    const char* items[] = {longItem.c_str(), nullptr};
    PutMenuList(0, 0, items, -1);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    // The line holds the three prefix spaces and 252 of the item's 400 bytes, so it is cut at 255
    // bytes.
    EXPECT_EQ(texts[0].text, "   " + std::string(252, 'm'));
}

TEST_F(TextTest, WrappedTextCases)
{
    struct Case {
        std::string text;
        int perLine;
        std::vector<std::string> lines;
    };
    // An empty text still draws one empty line. A text of exactly perLine bytes takes one line,
    // with no empty line after it.
    const Case cases[] = {
        {"", 4, {""}},
        {"abcd", 4, {"abcd"}},
        {"abcde", 4, {"abcd", "e"}},
        {"abcdefghij", 3, {"abc", "def", "ghi", "j"}},
        {"abcdefgh", 4, {"abcd", "efgh"}},
    };
    for (const Case& c : cases) {
        testkit::ClearCalls();
        PutTextWrapped(10, 20, c.perLine, c.text.c_str());
        const auto texts = Texts();
        ASSERT_EQ(texts.size(), c.lines.size()) << c.text;
        for (size_t k = 0; k < c.lines.size(); ++k) {
            EXPECT_EQ(texts[k].text, c.lines[k]) << c.text;
            EXPECT_EQ(texts[k].args[0], 10);
            // Wrapped lines are 11 pixels apart.
            EXPECT_EQ(texts[k].args[1], 20 + 11 * static_cast<int>(k));
        }
    }
}

TEST_F(TextTest, WrappedTwoByteTextKeepsWholeCharacters)
{
    // 56 bytes a line: 28 two-byte characters.
    const std::string line1 = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふ";
    const std::string line2 = "へほ";
    const std::string whole = line1 + line2;
    PutTextWrapped(0, 0, 56, whole.c_str());
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, testkit::SjisToUtf8(line1.c_str()));
    EXPECT_EQ(texts[1].text, testkit::SjisToUtf8(line2.c_str()));
}

TEST_F(TextTest, SelectedColorStaysUntilChangedAndResetRestoresWhite)
{
    SelectTextColor(12);
    PutText(0, 0, "a");
    PutTextCentered(100, 0, "b");
    PutTextWrapped(0, 0, 10, "c");
    // Centred and wrapped text draw in the selected colour as well, not only PutText.
    for (const auto& call : Texts()) EXPECT_EQ(call.args[2], PaletteValue(12));
    // ResetTextState puts back index 1, which is white in the palette cases above.
    ResetTextState();
    EXPECT_EQ(TextColor, 1);
}

}  // namespace

// Text: Shift-JIS conversion, widths from the real font, drawn pixels.
#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/test_backend.h"
#include "support/texts.h"

namespace {

// Shift-JIS bytes spelled out, so these tests do not depend on the
// compiler's execution character set.
constexpr const char* FullAB = "\x82\x60\x82\x61";                  // ＡＢ
constexpr const char* Attack = "\x83\x41\x83\x5E\x83\x62\x83\x4E";  // アタック
constexpr const char* Mixed = "HP:\x82\xA0\x8A\xBF";                // HP:あ漢

// Each test starts from a reset test backend with the screen mode set, the library started (a
// nonzero result ends the test at once) and a default font of size 10 and thickness 0; teardown
// resets again so pixels and recorded calls never reach the next test.
class PlatformTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testkit::Reset();
        SetScreenMode(320, 240, 16, 60);
        ASSERT_EQ(StartLibrary(), 0);
        SetDefaultFontFace("\x82\x6C\x82\x72 \x96\xBE\x92\xA9", -1);  // ＭＳ 明朝
        SetDefaultFontSize(10);
        SetDefaultFontThickness(0);
    }
    void TearDown() override { testkit::Reset(); }
};

TEST_F(PlatformTextTest, ConvertsWindowsShiftJis)
{
    const struct {
        const char* sjis;
        const char8_t* utf8;
    } cases[] = {
        {"AB 12", u8"AB 12"}, {FullAB, u8"ＡＢ"}, {Attack, u8"アタック"},
        {"\x81\x60", u8"～"},  // a plain SHIFT_JIS table gives the wave dash
        {"\x87\x40", u8"①"},   // only in the Windows table
        {"\xB1\xB2", u8"ｱｲ"},  // half-width katakana
        {"", u8""},
    };
    // Each case is compared as UTF-8 text; the empty case expects no bytes out.
    for (const auto& c : cases) EXPECT_EQ(testkit::SjisToUtf8(c.sjis), Utf8(c.utf8));
}

// The cases show the rule: 5 per single-byte character and 10 per two-byte one, counted up to the
// byte limit. For example, Mixed at 7 bytes is 3×5 + 2×10 = 35, and FullAB at 3 bytes is 10
// because the lone lead byte adds nothing.
TEST_F(PlatformTextTest, WidthsAreHalfAndFullCells)
{
    const struct {
        const char* text;
        int bytes;
        int want;
    } cases[] = {
        {"AB", 2, 10},   {FullAB, 4, 20}, {FullAB, 2, 10},                  // first character only
        {FullAB, 3, 10},                                                    // half a character adds nothing
        {Attack, 8, 40}, {Mixed, 7, 35},  {"AB", 0, 0},    {"AB", 10, 10},  // stops at the end of the text
        {"", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTextWidth(c.text, c.bytes), c.want) << testkit::SjisToUtf8(c.text) << " " << c.bytes;
}

// The width is measured with pixel drawing off and then on, and the two must match.
TEST_F(PlatformTextTest, WidthsDoNotDependOnPixels)
{
    const int off = GetTextWidth(Mixed, 7);
    testkit::SetPixels(true);
    EXPECT_EQ(GetTextWidth(Mixed, 7), off);
}

// Attack is four full-width cells of 10, so at (20,30) its ink must lie in x 20–59 and y 30–39.
// The scan window is wider so stray pixels are caught. The clipped copy spans y -4 to 5, above the
// window, so it adds no ink.
TEST_F(PlatformTextTest, DrawnTextStaysInItsCellsInItsColor)
{
    testkit::SetPixels(true);
    SetDrawTarget(BackBuffer);
    ClearDrawTarget();
    const unsigned cyan = MakeColor(0, 255, 255);
    DrawTextAt(20, 30, Attack, cyan, 0);
    DrawTextAt(-8, -4, Attack, cyan, 0);  // clipped, must not fault
    FlipScreen();
    int ink = 0;
    for (int y = 20; y < 50; ++y)
        for (int x = 10; x < 80; ++x) {
            const unsigned p = testkit::PixelAt(x, y);
            if (p == 0) continue;
            EXPECT_EQ(p, cyan);
            EXPECT_TRUE(x >= 20 && x < 60 && y >= 30 && y < 40) << x << "," << y;
            ++ink;
        }
    EXPECT_GT(ink, 40);  // four full-width characters leave real strokes
}

TEST_F(PlatformTextTest, TextBlendsLikeEverythingElse)
{
    testkit::SetPixels(true);
    SetDrawTarget(BackBuffer);
    ClearDrawTarget();
    // White drawn over the cleared target with blend mode 1 at 128 is expected to give exactly 128
    // per channel, so each pixel in FullAB's 20×10 cells is either untouched or that grey.
    SetBlendMode(1, 128);
    DrawTextAt(0, 0, FullAB, MakeColor(255, 255, 255), 0);
    FlipScreen();
    bool sawHalf = false;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const unsigned p = testkit::PixelAt(x, y);
            EXPECT_TRUE(p == 0 || p == MakeColor(128, 128, 128)) << std::hex << p;
            sawHalf |= p != 0;
        }
    EXPECT_TRUE(sawHalf);
}

TEST_F(PlatformTextTest, SameTextDrawsTheSameEveryTime)
{
    testkit::SetPixels(true);
    SetDrawTarget(BackBuffer);
    ClearDrawTarget();
    DrawTextAt(0, 0, Mixed, MakeColor(255, 255, 255), 0);
    // Attack is drawn between the two Mixed copies, so the check also shows one text's drawing
    // does not change the next.
    DrawTextAt(0, 20, Attack, MakeColor(255, 255, 255), 0);
    DrawTextAt(0, 40, Mixed, MakeColor(255, 255, 0), 0);
    FlipScreen();
    // Only which pixels are lit is compared, not their colour, because the copy at y 40 is yellow.
    // The x range of 40 covers Mixed's width of 35.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(testkit::PixelAt(x, y) != 0, testkit::PixelAt(x, y + 40) != 0) << x << "," << y;
}

TEST_F(PlatformTextTest, RecordsTextsAsUtf8)
{
    // This drops calls recorded earlier, such as in SetUp, so each name below is found only once.
    testkit::ClearCalls();
    DrawTextAt(3, 4, Attack, 0xFFFF, 0);
    GetTextWidth(FullAB, 2);
    const auto draws = testkit::CallsNamed("DrawTextAt");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].text, Utf8(u8"アタック"));
    EXPECT_EQ(draws[0].args, (std::vector<long long>{3, 4, 0xFFFF, 0}));
    const auto widths = testkit::CallsNamed("GetTextWidth");
    ASSERT_EQ(widths.size(), 1u);
    // Only the 2 bytes measured are recorded, as Ａ, and the byte count is the only argument.
    EXPECT_EQ(widths[0].text, Utf8(u8"Ａ"));
    EXPECT_EQ(widths[0].args, (std::vector<long long>{2}));
}

}  // namespace

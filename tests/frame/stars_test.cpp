#include "frame/stars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/random.h"
#include "platform/kit.h"
#include "support/frame_test.h"

namespace {

class StarsTest : public FrameTest {
protected:
    // The next n outputs after `skip` draws from seed 1234, leaving the
    // generator seeded and `skip` draws in, ready to replay them.
    static std::vector<uint32_t> PeekAfter(int skip, int n)
    {
        SfmtSeed(1234);
        for (int i = 0; i < skip; ++i) SfmtNext32();
        std::vector<uint32_t> out;
        for (int i = 0; i < n; ++i) out.push_back(SfmtNext32());
        SfmtSeed(1234);
        for (int i = 0; i < skip; ++i) SfmtNext32();
        return out;
    }
    // The first number of draws to skip so that the next output's low four
    // bits are (or are not) 1.
    static int SkipToSpawnTest(bool passes)
    {
        SfmtSeed(1234);
        for (int skip = 0;; ++skip) {
            if (((SfmtNext32() & 15u) == 1u) == passes) return skip;
        }
    }
    static int UsedStars()
    {
        int n = 0;
        for (const Star& s : StarPool) n += s.used != 0;
        return n;
    }
};

// One step on an empty field, by the count it reaches and the spawn test.
TEST_F(StarsTest, DrawsPerStepInTheirOrder)
{
    struct Case {
        int framesBefore;
        bool testPasses;  // only for counts that are not multiples of 4
        bool spawnTest;   // a number is drawn for the test
        bool spawns;
        bool color;
    };
    const Case cases[] = {
        {0, false, true, false, true},                                    // count 1
        {0, true, true, true, true},     {3, false, false, true, true},   // count 4: spawn without a test draw
        {29, false, true, false, false},                                  // count 30: color kept
        {29, true, true, true, false},   {30, false, true, false, true},  // count 31: new color
        {59, false, false, true, false},                                  // count 60: spawn, color kept: two draws
    };
    for (const Case& c : cases) {
        ResetStarsState();
        StarColor = 777;
        StarFrames = c.framesBefore;
        const int skip = SkipToSpawnTest(c.testPasses);
        const std::vector<uint32_t> next = PeekAfter(skip, 5);
        SfmtDrawCount = 0;
        testkit::ClearCalls();
        UpdateStars();

        const int expectedDraws = (c.spawnTest ? 1 : 0) + (c.spawns ? 2 : 0) + (c.color ? 2 : 0);
        SCOPED_TRACE(c.framesBefore + 1);
        EXPECT_EQ(StarFrames, c.framesBefore + 1);
        EXPECT_EQ(SfmtDrawCount, static_cast<uint64_t>(expectedDraws));
        size_t k = c.spawnTest ? 1 : 0;
        if (c.spawns) {
            ASSERT_EQ(UsedStars(), 1);
            const double u = SfmtToUnitReal(next[k + 1]);
            EXPECT_EQ(StarPool[0].x, static_cast<double>(next[k] % 320u));
            EXPECT_EQ(StarPool[0].vx, 0.0);
            EXPECT_EQ(StarPool[0].vy, -(11.0 * u + 3.0));
            EXPECT_EQ(StarPool[0].y, 241.0 + StarPool[0].vy);  // moved in its spawn step
            k += 2;
        } else {
            EXPECT_EQ(UsedStars(), 0);
        }
        if (c.color) {
            const uint32_t blue = next[k] % 200u + 40u;
            const uint32_t green = next[k + 1] % 200u + 40u;
            const auto colors = testkit::CallsNamed("MakeColor");
            ASSERT_EQ(colors.size(), 1u);
            EXPECT_EQ(colors[0].args, (std::vector<long long>{255, green, blue}));
            EXPECT_EQ(StarColor, ColorValue(255, static_cast<int>(green), static_cast<int>(blue)));
        } else {
            EXPECT_EQ(StarColor, 777u);
            EXPECT_TRUE(testkit::CallsNamed("MakeColor").empty());
        }
    }
}

TEST_F(StarsTest, StarIsFreedBelowMinus16Only)
{
    struct Case {
        double y, vy;
        bool kept;
    };
    const Case cases[] = {
        {-13.0, -3.0, true},   // lands on -16
        {-14.0, -3.0, false},  // -17
        {-2.0, -14.0, true},
        {-3.0, -14.0, false},
    };
    for (const Case& c : cases) {
        ResetStarsState();
        StarPool[0] = Star{1, 17.0, c.y, 0.0, c.vy};
        UpdateStars();
        EXPECT_EQ(StarPool[0].used != 0, c.kept) << c.y << " " << c.vy;
        EXPECT_EQ(StarPool[0].x, 17.0);
    }
}

TEST_F(StarsTest, SlowestStarLives86Steps)
{
    // All the other slots hold still stars, so the full pool spawns nothing.
    for (Star& s : StarPool) s = Star{1, 0.0, 100.0, 0.0, 0.0};
    StarPool[0] = Star{1, 5.0, 241.0 - 3.0, 0.0, -3.0};  // after its spawn step
    int steps = 1;
    while (StarPool[0].used != 0) {
        UpdateStars();
        ++steps;
    }
    EXPECT_EQ(steps, 86);
}

TEST_F(StarsTest, FullPoolSkipsTheSpawnAndItsDraws)
{
    for (Star& s : StarPool) s = Star{1, 3.0, 100.0, 0.0, 0.0};
    StarFrames = 3;  // count 4: spawn without a test draw
    SfmtDrawCount = 0;
    UpdateStars();
    EXPECT_EQ(SfmtDrawCount, 2u);  // the color only
    EXPECT_EQ(UsedStars(), StarPoolSize);
}

TEST_F(StarsTest, ResetRunsAThousandStepsFromTheCountItFinds)
{
    // Reference: the same thousand steps by hand.
    StarFrames = 7;
    for (int i = 0; i < 1000; ++i) UpdateStars();
    const uint64_t referenceDraws = SfmtDrawCount;
    std::vector<Star> reference(StarPool, StarPool + StarPoolSize);

    ResetStarsState();
    SfmtSeed(1234);
    SfmtDrawCount = 0;
    for (Star& s : StarPool) s = Star{1, 1.0, 1.0, 0.0, 0.0};  // emptied first
    StarFrames = 7;
    testkit::ClearCalls();
    ResetStars();

    EXPECT_EQ(SfmtDrawCount, referenceDraws);
    EXPECT_EQ(std::memcmp(reference.data(), StarPool, sizeof StarPool), 0);
    EXPECT_EQ(StarFrames, 0);
    EXPECT_EQ(StarColor, ColorValue(255, 240, 240));
    const auto colors = testkit::CallsNamed("MakeColor");
    ASSERT_FALSE(colors.empty());
    EXPECT_EQ(colors.back().args, (std::vector<long long>{255, 240, 240}));

    const int used = UsedStars();
    EXPECT_GT(used, 0);
    EXPECT_LE(used, 86);
    for (const Star& s : StarPool) {
        if (s.used == 0) continue;
        EXPECT_EQ(s.x, static_cast<double>(static_cast<int>(s.x)));
        EXPECT_GE(s.x, 0.0);
        EXPECT_LE(s.x, 319.0);
        EXPECT_LE(s.vy, -3.0);
        EXPECT_GE(s.vy, -14.0);
        EXPECT_GE(s.y, -16.0);
    }

    // The next step is count 1: a test draw and a new color.
    const uint64_t before = SfmtDrawCount;
    UpdateStars();
    EXPECT_GE(SfmtDrawCount - before, 3u);
    EXPECT_NE(StarColor, ColorValue(255, 240, 240));
}

TEST_F(StarsTest, DrawTruncatesTowardZeroInOneColor)
{
    StarColor = ColorValue(255, 100, 50);
    StarPool[2] = Star{1, 12.0, 10.9, 0.0, -3.0};
    StarPool[7] = Star{1, 300.0, -0.5, 0.0, -3.0};
    StarPool[9] = Star{0, 1.0, 1.0, 0.0, -3.0};
    testkit::ClearCalls();
    DrawStars();
    const auto dots = testkit::CallsNamed("DrawDot");
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0].args, (std::vector<long long>{12, 10, StarColor}));
    EXPECT_EQ(dots[1].args, (std::vector<long long>{300, 0, StarColor}));
}

}  // namespace

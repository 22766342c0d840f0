/*
 * Checks the SFMT generator against a reference list of 1000 outputs for seed 1234. It also checks
 * how seeding and resetting affect the output and the global SfmtDrawCount, and how an output maps
 * to a real in [0, 1]. The dice, percent and unit helpers are checked by drawing outputs first,
 * reseeding with 1234 and replaying them, so each expectation comes from the same stream.
 */
#include "frame/sfmt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "build_paths.h"
#include "frame/random.h"
#include "support/frame_test.h"

namespace {

std::vector<uint32_t> ReadReferenceVector()
{
    // Reads one number per whitespace-separated token and stops at the first token that fails, so
    // a missing file yields an empty vector and the size check below reports it.
    std::ifstream in(QUORVANE_SOURCE_DIR "/tests/data/sfmt19937_seed1234.txt");
    std::vector<uint32_t> values;
    unsigned long long v = 0;
    while (in >> v) values.push_back(static_cast<uint32_t>(v));
    return values;
}

std::vector<uint32_t> Draw(int n)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(SfmtNext32());
    return out;
}

class SfmtTest : public FrameTest {};

TEST_F(SfmtTest, MatchesPublishedVectorForSeed1234AcrossRegenerations)
{
    const std::vector<uint32_t> expected = ReadReferenceVector();
    ASSERT_EQ(expected.size(), 1000u) << "reference vector missing or short";
    ResetSfmtState();
    SfmtSeed(1234);
    // 1000 draws span the first regeneration and the second, at draw 625.
    EXPECT_EQ(Draw(1000), expected);
    // The count starts from the reset, so it holds exactly these 1000 draws.
    EXPECT_EQ(SfmtDrawCount, 1000u);
}

TEST_F(SfmtTest, ReseedingRestartsTheSequenceButNotTheDrawCount)
{
    const std::vector<uint32_t> first = Draw(700);
    SfmtSeed(1234);
    EXPECT_EQ(Draw(700), first);
    // Reseeding does not clear the count: 700 draws before plus 700 after.
    EXPECT_EQ(SfmtDrawCount, 1400u);

    SfmtSeed(1235);
    EXPECT_NE(Draw(700), first);
}

TEST_F(SfmtTest, ResetLeavesTheGeneratorUnseeded)
{
    Draw(3);
    ResetSfmtState();
    EXPECT_EQ(SfmtDrawCount, 0u);
    // A draw before any seed aborts, with a message containing "initialized".
    EXPECT_DEATH(SfmtNext32(), "initialized");
    SfmtSeed(1234);
    EXPECT_EQ(SfmtNext32(), 3440181298u);
}

TEST_F(SfmtTest, UnitRealCoversTheClosedInterval)
{
    struct Case {
        uint32_t v;
        double expected;
    };
    // The values fit v / (2^32 - 1): 4294967295 maps to exactly 1, and 2147483648 to 0.5 + 2^-33
    // because the divisor is one below 2^32.
    const Case cases[] = {
        {0u, 0.0},
        {2147483648u, 0.5000000001164153},
        {4294967295u, 1.0},
        {1u, 2.3283064370807974e-10},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(SfmtToUnitReal(c.v), c.expected) << c.v;
    }
    EXPECT_EQ(SfmtToUnitReal(4294967295u), 1.0);
    EXPECT_EQ(SfmtToUnitReal(2147483648u), 0.5 + 0x1p-33);
}

class RandomTest : public FrameTest {};

TEST_F(RandomTest, RollDiceDrawsOncePerDie)
{
    struct Case {
        int count;
        unsigned sides;
        int min, max;
        uint64_t draws;
    };
    // A count of zero or less returns the count without drawing. One side gives 1 per die.
    // Otherwise n dice give n to 6n with one draw each.
    const Case cases[] = {
        {0, 6, 0, 0, 0}, {-3, 6, -3, -3, 0}, {2, 1, 2, 2, 2}, {8, 6, 8, 48, 8}, {16, 6, 16, 96, 16},
    };
    for (const Case& c : cases) {
        const uint64_t before = SfmtDrawCount;
        const int r = RollDice(c.count, c.sides);
        EXPECT_GE(r, c.min) << c.count << "d" << c.sides;
        EXPECT_LE(r, c.max) << c.count << "d" << c.sides;
        EXPECT_EQ(SfmtDrawCount - before, c.draws) << c.count << "d" << c.sides;
    }
}

TEST_F(RandomTest, RollDiceAddsOneToEachOutputModuloSides)
{
    const std::vector<uint32_t> outputs = Draw(5);
    SfmtSeed(1234);
    // Each die adds 1 plus its output modulo the sides, so 5 dice start from 5.
    int expected = 5;
    for (uint32_t v : outputs) expected += static_cast<int>(v % 6u);
    EXPECT_EQ(RollDice(5, 6), expected);
}

TEST_F(RandomTest, RollPercentAlwaysDrawsOnce)
{
    struct Case {
        int percent;
        int expected;
    };
    // A roll succeeds when output modulo 100 is below the percent. So 0 or less never succeeds and
    // 100 or more always does, yet one draw is made either way.
    const Case cases[] = {{0, 0}, {-20, 0}, {100, 1}, {120, 1}};
    for (const Case& c : cases) {
        for (int i = 0; i < 50; ++i) {
            const uint64_t before = SfmtDrawCount;
            EXPECT_EQ(RollPercent(c.percent), c.expected) << c.percent;
            EXPECT_EQ(SfmtDrawCount - before, 1u) << c.percent;
        }
    }
}

TEST_F(RandomTest, RollPercentComparesOutputModulo100)
{
    const std::vector<uint32_t> outputs = Draw(200);
    SfmtSeed(1234);
    for (uint32_t v : outputs) {
        EXPECT_EQ(RollPercent(37), static_cast<int>(v % 100u) < 37 ? 1 : 0);
    }
}

TEST_F(RandomTest, RandUnitMapsTheNextOutput)
{
    const std::vector<uint32_t> outputs = Draw(10);
    SfmtSeed(1234);
    for (uint32_t v : outputs) {
        const double u = RandUnit();
        EXPECT_EQ(u, SfmtToUnitReal(v));
        EXPECT_GE(u, 0.0);
        EXPECT_LE(u, 1.0);
    }
    // Ten draws collected the outputs and ten more went through RandUnit.
    EXPECT_EQ(SfmtDrawCount, 20u);
}

}  // namespace

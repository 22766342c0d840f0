/*
 * Tests the effect pool through the fake backend's recorded calls: spawning into pool slots, aging
 * and pruning on each update, the draw order and the arguments of each draw. The tests read
 * EffectPool slots directly and walk the live list from the EffectList head. Random use is
 * followed through SfmtDrawCount and by replaying generator outputs. ParticleImageTest adds a
 * scratch folder so the particle image can be present or absent.
 */
#include "frame/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/random.h"
#include "frame/text.h"
#include "support/frame_test.h"
#include "support/scratch_dir.h"

namespace {

class EffectsTest : public FrameTest {
protected:
    // Counts the nodes after the EffectList head, which is itself not counted.
    static int ListLength()
    {
        int n = 0;
        for (const Effect* e = EffectList.next; e != nullptr; e = e->next) ++n;
        return n;
    }
    static void Updates(int n)
    {
        for (int i = 0; i < n; ++i) UpdateEffects();
    }
};

TEST_F(EffectsTest, ParticleAlphaAndScaleByAge)
{
    ParticleSprite.handle = 9;
    struct Case {
        int age;
        int alpha;
        double f;
    };
    // Alpha is 255 - 8 × age, capped at 255 and raised to 1 below 0: age 16 gives 127, age 40
    // gives -65, which becomes 1. The scale factor is f = (28 - age) / 32, and only f = 0, at age
    // 28, skips the draw.
    const Case cases[] = {
        {0, 255, 28.0 / 32},   {1, 247, 27.0 / 32}, {16, 127, 12.0 / 32},
        {27, 39, 1.0 / 32},    {28, 31, 0.0},        // f is 0: not drawn
        {29, 23, -1.0 / 32},                         // small but above 0 again
        {31, 7, -3.0 / 32},    {40, 1, -12.0 / 32},  // negative alpha becomes 1
        {-10, 255, 38.0 / 32},
    };
    for (const Case& c : cases) {
        Effect e{};
        e.used = e.alive = 1;
        e.kind = EffectParticle;
        e.x = 20.9;
        e.y = -3.7;
        e.angle = 0.25;
        e.size = 80.0;
        e.age = c.age;
        testkit::ClearCalls();
        DrawEffect(&e);
        const auto blends = testkit::CallsNamed("SetBlendMode");
        ASSERT_EQ(blends.size(), 1u) << c.age;
        // Blend mode 2, with the alpha for this age.
        EXPECT_EQ(blends[0].args, (std::vector<long long>{2, c.alpha})) << c.age;
        const auto draws = testkit::CallsNamed("DrawGraphRotated");
        if (c.f == 0.0) {
            EXPECT_TRUE(draws.empty()) << c.age;
            continue;
        }
        ASSERT_EQ(draws.size(), 1u) << c.age;
        // Positions are truncated toward zero (20.9 becomes 20, -3.7 becomes -3), followed by
        // handle 9 and two zeros.
        EXPECT_EQ(draws[0].args, (std::vector<long long>{20, -3, 9, 0, 0})) << c.age;
        // The drawn scale is f² × size / 64. For example, at age 0 with size 80 it is (28/32)² ×
        // 1.25 ≈ 0.957.
        EXPECT_DOUBLE_EQ(draws[0].reals[0], c.f * c.f * 80.0 / 64.0) << c.age;
        EXPECT_EQ(draws[0].reals[1], 0.25);
    }
    // Age 31 is the smallest scale still drawn.
    EXPECT_DOUBLE_EQ((3.0 / 32) * (3.0 / 32) * 0.015625, 0.0001373291015625);
}

TEST_F(EffectsTest, StillParticleFadesInPlaceAndDiesAtAge32)
{
    SpawnParticle(100.0, 50.0, 0.0, 0.0, 64.0);
    // After 31 updates the particle is age 31 and still listed. The 32nd update prunes it, frees
    // slot 0 and empties the list.
    Updates(31);
    ASSERT_EQ(ListLength(), 1);
    EXPECT_EQ(EffectPool[0].x, 100.0);
    EXPECT_EQ(EffectPool[0].y, 50.0);
    EXPECT_EQ(EffectPool[0].age, 31);
    EXPECT_EQ(EffectPool[0].alive, 1);
    UpdateEffects();
    EXPECT_EQ(ListLength(), 0);
    EXPECT_EQ(EffectPool[0].used, 0);
    EXPECT_EQ(EffectList.next, nullptr);
}

TEST_F(EffectsTest, FloatTextRisesAndSlowsForForty)
{
    SpawnFloatText(160.0, 100.0, 11, "123");
    const Effect& e = EffectPool[0];
    EXPECT_EQ(e.kind, EffectText);
    EXPECT_EQ(e.vy, -4.0);
    EXPECT_STREQ(e.text, "123");
    UpdateEffects();
    // The velocity is damped by 0.91 before it is applied, so the first step rises 4 × 0.91 =
    // 3.64.
    EXPECT_DOUBLE_EQ(100.0 - e.y, 3.64);
    Updates(38);
    EXPECT_EQ(e.age, 39);
    EXPECT_EQ(e.alive, 1);
    // After 39 updates the rise is 4 × (0.91 + 0.91² + ... + 0.91³⁹), about 39.4.
    EXPECT_NEAR(100.0 - e.y, 4.0 * 0.91 * (1 - std::pow(0.91, 39)) / 0.09, 1e-9);
    EXPECT_NEAR(100.0 - e.y, 39.4, 0.05);
    EXPECT_EQ(e.x, 160.0);
    UpdateEffects();
    EXPECT_EQ(e.used, 0);
    EXPECT_EQ(ListLength(), 0);
}

TEST_F(EffectsTest, SparkleDrawsThreeUnitsThenTravels17AndAHalfTimesItsSpeed)
{
    std::vector<uint32_t> outputs;
    // The first 18 outputs are recorded and then seed 1234 is set again. The comparisons below
    // hold only if that seed replays the recorded outputs.
    for (int i = 0; i < 18; ++i) outputs.push_back(SfmtNext32());
    SfmtSeed(1234);
    SfmtDrawCount = 0;
    // Over its 32 steps a particle covers 0.96 + 0.96^2 + ... + 0.96^32 = 17.5 times its speed.
    const double stepsSum = 0.96 * (1 - std::pow(0.96, 32)) / 0.04;
    EXPECT_NEAR(stepsSum, 17.5, 0.01);
    // Each sparkle draws speed, angle and size in that order, so sparkle i uses outputs 3i to
    // 3i+2. Speed falls in [1, 8) and size in [10, 13].
    for (int i = 0; i < 6; ++i) {
        // Clears the pool so each sparkle lands in slot 0. The generator goes on, as the draw
        // count keeps rising by three.
        ResetEffectsState();
        SpawnSparkle(50.0, 60.0);
        EXPECT_EQ(SfmtDrawCount, 3u * (i + 1));
        const Effect& e = EffectPool[0];
        const double speed = 7.0 * SfmtToUnitReal(outputs[3 * i]) + 1.0;
        EXPECT_EQ(e.kind, EffectParticle);
        EXPECT_EQ(e.speed, speed);
        EXPECT_EQ(e.angle, 6.283185307179586 * SfmtToUnitReal(outputs[3 * i + 1]));
        EXPECT_EQ(e.size, 3.0 * SfmtToUnitReal(outputs[3 * i + 2]) + 10.0);
        EXPECT_GE(e.size, 10.0);
        EXPECT_LE(e.size, 13.0);

        Updates(32);
        EXPECT_EQ(e.used, 0);
        // The 32nd step's move is applied before the effect is pruned.
        const double travelled = std::hypot(e.x - 50.0, e.y - 60.0);
        EXPECT_NEAR(travelled, stepsSum * speed, 1e-9);
        EXPECT_GE(travelled, 17.5 - 0.01);
        // The largest speed is 8, and 17.5 × 8 = 140.
        EXPECT_LE(travelled, 140.0 + 0.1);
        EXPECT_EQ(SfmtDrawCount, 3u * (i + 1));  // stepping draws nothing
    }
}

TEST_F(EffectsTest, FullPoolDropsSpawnsButSparklesStillDraw)
{
    // New effects go to the front of the list, so the last slot filled heads it.
    for (int i = 0; i < EffectPoolSize; ++i) SpawnParticle(i, 0.0, 0.0, 0.0, 64.0);
    ASSERT_EQ(ListLength(), EffectPoolSize);
    Effect* head = EffectList.next;
    EXPECT_EQ(head, &EffectPool[EffectPoolSize - 1]);

    const uint64_t before = SfmtDrawCount;
    // With no free slot, the sparkle still draws its three values. The other two spawns draw
    // nothing, and none of the three is added.
    SpawnSparkle(1.0, 1.0);
    SpawnParticle(1.0, 1.0, 0.0, 0.0, 64.0);
    SpawnFloatText(1.0, 1.0, 1, "x");
    EXPECT_EQ(SfmtDrawCount - before, 3u);
    EXPECT_EQ(EffectList.next, head);
    EXPECT_EQ(ListLength(), EffectPoolSize);

    // Some die in the next step; the next spawn takes the lowest free index.
    EffectPool[17].alive = 0;
    EffectPool[3000].alive = 0;
    UpdateEffects();
    EXPECT_EQ(ListLength(), EffectPoolSize - 2);
    SpawnFloatText(5.0, 5.0, 3, "hi");
    EXPECT_EQ(EffectList.next, &EffectPool[17]);
    EXPECT_EQ(EffectPool[17].kind, EffectText);
    EXPECT_EQ(EffectPool[17].age, 0);
}

TEST_F(EffectsTest, DrawOrderIsParticlesThenTextsOldestFirst)
{
    ParticleSprite.handle = 4;
    SpawnFloatText(10.0, 10.0, 3, "A");
    SpawnParticle(11.0, 0.0, 0.0, 0.0, 64.0);
    SpawnFloatText(12.0, 10.0, 14, "B");
    SpawnParticle(13.0, 0.0, 0.0, 0.0, 64.0);
    SpawnParticle(99.0, 0.0, 0.0, 0.0, 64.0);
    // Slot 4 holds the particle at x 99.
    EffectPool[4].alive = 0;  // dead but not yet pruned: not drawn
    SelectTextColor(7);
    testkit::ClearCalls();
    DrawEffects();

    std::vector<std::string> seen;
    for (const auto& call : testkit::Calls()) {
        if (call.op == "DrawGraphRotated") seen.push_back("P" + std::to_string(call.args[0]));
        if (call.op == "DrawTextAt") seen.push_back("T" + call.text);
        if (call.op == "SetBlendMode" && call.args[0] == 0) seen.push_back("blend0");
    }
    // Particles come first in spawn order (slots 1 and 3), then a blend reset, then texts in spawn
    // order, then a final reset. The text colour is set back to 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"P11", "P13", "blend0", "TA", "TB", "blend0"}));
    EXPECT_EQ(TextColor, 1);
    const auto& calls = testkit::Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().op, "SetBlendMode");
    EXPECT_EQ(calls.back().args, (std::vector<long long>{0, 0}));
}

TEST_F(EffectsTest, DrawWithNothingAliveStillRestoresColorAndBlend)
{
    SelectTextColor(9);
    testkit::ClearCalls();
    DrawEffects();
    EXPECT_EQ(TextColor, 1);
    const auto blends = testkit::CallsNamed("SetBlendMode");
    ASSERT_FALSE(blends.empty());
    EXPECT_EQ(blends.back().args, (std::vector<long long>{0, 0}));
    EXPECT_TRUE(testkit::CallsNamed("DrawGraphRotated").empty());
}

TEST_F(EffectsTest, OnlyTheNewest1024AreDrawn)
{
    // The 1024 drawn are the newest, from x 76 to 1099, oldest first.
    for (int i = 0; i < 1100; ++i) SpawnParticle(i, 0.0, 0.0, 0.0, 64.0);
    testkit::ClearCalls();
    DrawEffects();
    const auto draws = testkit::CallsNamed("DrawGraphRotated");
    ASSERT_EQ(draws.size(), 1024u);
    EXPECT_EQ(draws.front().args[0], 1100 - 1024);
    EXPECT_EQ(draws.back().args[0], 1099);
}

TEST_F(EffectsTest, FloatTextIsCutToItsRecord)
{
    const std::string longText(100, 'z');
    SpawnFloatText(0.0, 0.0, 1, longText.c_str());
    // The text record keeps 63 characters.
    EXPECT_EQ(std::string(EffectPool[0].text), std::string(63, 'z'));
}

TEST_F(EffectsTest, SpawnSetsVelocityFromAngleAndSpeed)
{
    // Speed 2 at an angle of 1 radian.
    SpawnParticle(0.0, 0.0, 2.0, 1.0, 64.0);
    const Effect& e = EffectPool[0];
    EXPECT_EQ(e.vx, std::cos(1.0) * 2.0);
    EXPECT_EQ(e.vy, std::sin(1.0) * 2.0);
    EXPECT_EQ(e.used, 1);
    EXPECT_EQ(e.alive, 1);
    UpdateEffects();
    // Each update multiplies the speed by 0.96 and moves by the velocity rebuilt from it, so the
    // first move is already slowed.
    EXPECT_EQ(e.speed, 2.0 * 0.96);
    EXPECT_EQ(e.x, std::cos(1.0) * (2.0 * 0.96));
    EXPECT_EQ(e.y, std::sin(1.0) * (2.0 * 0.96));
}

class ParticleImageTest : public EffectsTest {
protected:
    // A 1x1 24-bit BMP; the loader goes by the content, not the name.
    void WriteTinyImage(const char* name)
    {
        // 58 bytes: the 54-byte header and one pixel row padded to four bytes, with pixel bytes 54
        // to 56 set to 0xFF.
        std::string bmp(58, '\0');
        const unsigned char header[30] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                          0,   0,   0,  1, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
        std::copy(header, header + sizeof header, bmp.begin());
        bmp[34] = 4;  // image size
        bmp[54] = bmp[55] = bmp[56] = '\xFF';
        dir.Write(name, bmp);
    }
    ScratchDir dir;
};

TEST_F(ParticleImageTest, MissingImageReportsFailure)
{
    ParticleSprite.handle = 42;
    // A missing file gives 0 and a handle of -1, after one load of "bmpaa.png".
    EXPECT_EQ(LoadParticleImage(), 0);
    EXPECT_EQ(ParticleSprite.handle, -1);
    const auto loads = testkit::CallsNamed("LoadGraphFile");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].text, "bmpaa.png");
}

TEST_F(ParticleImageTest, LoadedImageKeepsItsHandle)
{
    WriteTinyImage("bmpaa.png");
    EXPECT_EQ(LoadParticleImage(), 1);
    EXPECT_GT(ParticleSprite.handle, 0);
    // Resetting the effects puts the sprite handle back to 0.
    ResetEffectsState();
    EXPECT_EQ(ParticleSprite.handle, 0);
}

}  // namespace

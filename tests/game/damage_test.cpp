// Blows and heals on heroes and enemies: HP, numbers, sounds, fall lines and
// the random draws of picking a new enemy target.
#include "game/battle/damage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/effects.h"
#include "frame/sfmt.h"
#include "game/battle/combatant.h"
#include "game/sounds.h"
#include "support/game_test.h"

namespace {

// Position, speed and size of one non-text effect.
struct SeenParticle {
    double x, y, speed, size;
};

// Collects every live effect that is not floating text, in order of creation.
std::vector<SeenParticle> Particles()
{
    std::vector<SeenParticle> out;
    for (const Effect* e : LiveEffects()) {
        if (e->kind != EffectText) out.push_back({e->x, e->y, e->speed, e->size});
    }
    return out;
}

class DamageHealingTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseFakeSoundHandles();
        // Starts each test with an empty call log, so sound and draw checks see only this test's
        // calls.
        testkit::ClearCalls();
    }

    // Hero 0 at (100.75, 60.5). Floating numbers for heroes appear offset by (+16, +30) from this
    // point.
    static Combatant& Hero(int hp, int maxHp)
    {
        Combatant& hero = Party[0];
        std::strcpy(hero.name, "ファイター");
        hero.hp = hp;
        hero.maxHp = maxHp;
        hero.x = 100.75;
        hero.y = 60.5;
        return hero;
    }

    // Side 1 marks an enemy. The fractional position (20.6, 30.4) shows where enemy effect points
    // are truncated and where they are not.
    static Combatant& Enemy(int index, int hp, int maxHp)
    {
        Combatant& enemy = Enemies[index];
        std::strcpy(enemy.name, "風のロスカナ");
        enemy.side = 1;
        enemy.hp = hp;
        enemy.maxHp = maxHp;
        enemy.x = 20.6;
        enemy.y = 30.4;
        return enemy;
    }

    PushedLines pushed;
};

struct GuardCase {
    int amount;
    int taken;
};

void PrintTo(const GuardCase& c, std::ostream* os)
{
    *os << "blow of " << c.amount << " takes " << c.taken;
}

// Runs the guarded-hit test once for each row of the table below.
class DamageGuardCutTest : public DamageHealingTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(DamageGuardCutTest, GuardingMemberTakesTheCutAmountButShowsTheFullOne)
{
    const GuardCase c = GetParam();
    Combatant& hero = Hero(10000, 10000);
    hero.status[StatusGuard] = 1;

    HitOrHealMember(hero, c.amount, 0);

    // HP drops by the cut amount, but the floating number still shows the full blow.
    EXPECT_EQ(hero.hp, 10000 - c.taken);
    const auto texts = FloatTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, std::to_string(c.amount));
    EXPECT_EQ(texts[0].color, 12);
    EXPECT_DOUBLE_EQ(texts[0].x, 116.75);
    EXPECT_DOUBLE_EQ(texts[0].y, 90.5);
    EXPECT_EQ(PlayedSounds(), std::vector<int>{SoundMemberHit});
    EXPECT_TRUE(pushed.lines().empty());
}

// Each row's cut equals the blow times 2/3, rounded down, with at least 1 taken. For example 10
// gives 6, 5 gives 3, 9999 gives 6666, and 1 still takes 1.
INSTANTIATE_TEST_SUITE_P(Table, DamageGuardCutTest,
                         ::testing::Values(GuardCase{1, 1}, GuardCase{2, 1}, GuardCase{3, 2}, GuardCase{4, 2},
                                           GuardCase{5, 3}, GuardCase{10, 6}, GuardCase{9, 6}, GuardCase{9999, 6666}));

TEST_F(DamageHealingTest, UnguardedMemberTakesTheWholeBlow)
{
    Combatant& hero = Hero(100, 140);
    HitOrHealMember(hero, 9, 0);
    EXPECT_EQ(hero.hp, 91);
}

TEST_F(DamageHealingTest, MissLeavesHpAndPlaysTheMissSound)
{
    Combatant& hero = Hero(40, 140);
    // Amount -1 is a miss in both calls, whatever the heal flag, and leaves HP unchanged.
    HitOrHealMember(hero, -1, 0);
    HitOrHealMember(hero, -1, 1);  // a miss whatever the heal flag

    EXPECT_EQ(hero.hp, 40);
    const auto texts = FloatTexts();
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& t : texts) {
        EXPECT_EQ(t.text, "miss!");
        EXPECT_EQ(t.color, 1);
        EXPECT_DOUBLE_EQ(t.x, 116.75);
        EXPECT_DOUBLE_EQ(t.y, 90.5);
    }
    EXPECT_EQ(PlayedSounds(), (std::vector<int>{SoundMiss, SoundMiss}));
}

TEST_F(DamageHealingTest, FallLineComesOnceAndHpStopsAtZero)
{
    // A blow of 7 on 5 HP stops at 0. The second blow on the fallen hero still shows its number
    // and sound, but no second fall line.
    Combatant& hero = Hero(5, 140);
    HitOrHealMember(hero, 7, 0);
    EXPECT_EQ(hero.hp, 0);
    HitOrHealMember(hero, 7, 0);
    EXPECT_EQ(hero.hp, 0);

    ASSERT_EQ(pushed.lines().size(), 1u);
    EXPECT_EQ(pushed.lines()[0].first, 1);
    EXPECT_EQ(pushed.lines()[0].second, U("ファイターは倒れた"));
    const auto texts = FloatTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, "7");
    EXPECT_EQ(PlayedSounds(), (std::vector<int>{SoundMemberHit, SoundMemberHit}));
}

TEST_F(DamageHealingTest, GuardedDeathBlowStillFells)
{
    Combatant& hero = Hero(160, 160);
    hero.status[StatusGuard] = 1;
    // Even after the guard cut, 9999 exceeds 160 HP, so the hero falls and the fall line is
    // logged.
    HitOrHealMember(hero, 9999, 0);
    EXPECT_EQ(hero.hp, 0);
    EXPECT_EQ(pushed.texts(), std::vector<std::string>{U("ファイターは倒れた")});
}

TEST_F(DamageHealingTest, HealsRaiseTheFallenAndStopAtMaxHp)
{
    struct Case {
        int hp, maxHp, amount, after;
    };
    // The three cases: a fallen hero healed to 52, a heal that overshoots and is capped at 140,
    // and a heal larger than a max HP of 40.
    for (const Case c : {Case{0, 140, 52, 52}, Case{130, 140, 52, 140}, Case{0, 40, 52, 40}}) {
        SCOPED_TRACE(c.hp);
        // Party[0] is reused in every case, so effects and calls are cleared first to keep the
        // counts per case.
        ResetEffectsState();
        testkit::ClearCalls();
        Combatant& hero = Hero(c.hp, c.maxHp);
        HitOrHealMember(hero, c.amount, 1);
        EXPECT_EQ(hero.hp, c.after);
        const auto texts = FloatTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, std::to_string(c.amount));
        EXPECT_EQ(texts[0].color, 14);
        EXPECT_TRUE(PlayedSounds().empty());
    }
    // Healing never logs a line, not even when it raises a fallen hero.
    EXPECT_TRUE(pushed.lines().empty());
}

TEST_F(DamageHealingTest, HeroDamageAndHealDrawNothing)
{
    Combatant& hero = Hero(100, 140);
    const uint64_t before = SfmtDrawCount;
    HitOrHealMember(hero, 30, 0);
    HitOrHealMember(hero, 30, 1);
    HitOrHealMember(hero, -1, 0);
    // Hero hits, heals and misses make no random draws, so they cannot shift later random results.
    EXPECT_EQ(SfmtDrawCount, before);
}

TEST_F(DamageHealingTest, EnemyDeathBlowShowsOutlinedNumberSparklesParticleAndLine)
{
    Combatant& enemy = Enemy(1, 10, 200);
    const uint64_t before = SfmtDrawCount;

    DamageEnemy(enemy, 25);

    EXPECT_EQ(enemy.hp, 0);
    EXPECT_EQ(enemy.shakeTimer, 20);
    // All 27 draws go to the sparkles. The big particle and the numbers draw nothing.
    EXPECT_EQ(SfmtDrawCount - before, 27u);  // nine sparkles of three draws

    // Number point: (20.6 + 32, 30.4 + 42) truncated to (52, 72).
    const auto texts = FloatTexts();
    ASSERT_EQ(texts.size(), 5u);
    // Four outline copies in color 0, offset by one point left, right, up and down, then the
    // number itself in color 1 at the center.
    const double expected[5][3] = {{51, 72, 0}, {53, 72, 0}, {52, 71, 0}, {52, 73, 0}, {52, 72, 1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(texts[i].text, "25");
        EXPECT_DOUBLE_EQ(texts[i].x, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(texts[i].y, expected[i][1]) << i;
        EXPECT_EQ(texts[i].color, static_cast<int>(expected[i][2])) << i;
    }

    const auto particles = Particles();
    ASSERT_EQ(particles.size(), 10u);
    for (int i = 0; i < 9; ++i) {
        // The sparkles start at (enemy x + 32, enemy y + 32) without truncation, which is why they
        // keep the .6 and .4 fractions.
        EXPECT_DOUBLE_EQ(particles[i].x, 52.6);
        EXPECT_DOUBLE_EQ(particles[i].y, 62.4);
        EXPECT_GE(particles[i].size, 10.0);
        EXPECT_LE(particles[i].size, 13.0);
    }
    // Only a killing blow adds this tenth particle: motionless, size 80, at the same point.
    EXPECT_DOUBLE_EQ(particles[9].x, 52.6);
    EXPECT_DOUBLE_EQ(particles[9].y, 62.4);
    EXPECT_DOUBLE_EQ(particles[9].speed, 0.0);
    EXPECT_DOUBLE_EQ(particles[9].size, 80.0);

    EXPECT_EQ(PlayedSounds(), std::vector<int>{SoundEnemyHit});
    ASSERT_EQ(pushed.lines().size(), 1u);
    EXPECT_EQ(pushed.lines()[0].first, 12);
    EXPECT_EQ(pushed.lines()[0].second, U("風のロスカナは倒れた"));
}

TEST_F(DamageHealingTest, EnemyHitThatLeavesItStandingHasNoFallOrBigParticle)
{
    Combatant& enemy = Enemy(0, 200, 200);
    DamageEnemy(enemy, 25);
    EXPECT_EQ(enemy.hp, 175);
    // A blow that leaves the enemy standing keeps the nine sparkles but adds neither the big
    // particle nor a fall line.
    EXPECT_EQ(Particles().size(), 9u);
    EXPECT_TRUE(pushed.lines().empty());
}

TEST_F(DamageHealingTest, StrikingAFallenEnemyAnnouncesTheFallAgain)
{
    Combatant& enemy = Enemy(0, 0, 200);
    // For enemies the fall line follows every blow that leaves HP at 0, even when HP was already
    // 0; heroes get it only once.
    DamageEnemy(enemy, 3);
    EXPECT_EQ(enemy.hp, 0);
    EXPECT_EQ(pushed.texts(), std::vector<std::string>{U("風のロスカナは倒れた")});
    EXPECT_EQ(FloatTexts().size(), 5u);
    EXPECT_EQ(PlayedSounds(), std::vector<int>{SoundEnemyHit});
}

TEST_F(DamageHealingTest, HealEnemyShowsCyanOutlinedAmountAndCapsHp)
{
    Combatant& enemy = Enemy(2, 190, 200);
    const uint64_t before = SfmtDrawCount;
    HealEnemy(enemy, 30);
    // 190 + 30 is capped at 200. Healing neither shakes the enemy nor draws random numbers.
    EXPECT_EQ(enemy.hp, 200);
    EXPECT_EQ(enemy.shakeTimer, 0);
    EXPECT_EQ(SfmtDrawCount, before);
    const auto texts = FloatTexts();
    ASSERT_EQ(texts.size(), 5u);
    // The heal uses the same five-copy outline at the same truncated point as damage, with only
    // the center copy in a different color.
    EXPECT_EQ(texts[4].text, "30");
    EXPECT_EQ(texts[4].color, 14);
    EXPECT_DOUBLE_EQ(texts[4].x, 52);
    EXPECT_DOUBLE_EQ(texts[4].y, 72);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(texts[i].color, 0);
    EXPECT_TRUE(PlayedSounds().empty());
    EXPECT_TRUE(pushed.lines().empty());
}

TEST_F(DamageHealingTest, HealEnemyLeavesTheFallenAlone)
{
    Combatant& enemy = Enemy(2, 0, 200);
    // A fallen enemy is not healed and gets no floating text either.
    HealEnemy(enemy, 30);
    EXPECT_EQ(enemy.hp, 0);
    EXPECT_TRUE(LiveEffects().empty());
}

TEST_F(DamageHealingTest, ResolveKeepsALivingTargetWithoutDrawing)
{
    Enemy(2, 50, 200);
    const uint64_t before = SfmtDrawCount;
    // Target id 7 names enemy 2 (ids run from 5 for enemy 0). A living target is kept without a
    // draw.
    EXPECT_EQ(ResolveEnemyTarget(7), 2);
    EXPECT_EQ(SfmtDrawCount, before);
}

TEST_F(DamageHealingTest, ResolveRejectsIdsThatNameNoEnemy)
{
    Enemy(0, 50, 200);
    const uint64_t before = SfmtDrawCount;
    // Only ids 5 to 10 name enemies, so each of these gives -1 with no draw, even though enemy 0
    // lives.
    for (int id : {4, -3, -2, 0, 11}) EXPECT_EQ(ResolveEnemyTarget(id), -1) << id;
    EXPECT_EQ(SfmtDrawCount, before);
}

TEST_F(DamageHealingTest, ResolveKeepsTheFallenTargetWhenNobodyLives)
{
    Enemy(2, 0, 200);
    Enemy(3, 0, 200);
    const uint64_t before = SfmtDrawCount;
    // With no living enemy, the fallen target is returned as is rather than -1.
    EXPECT_EQ(ResolveEnemyTarget(7), 2);
    EXPECT_EQ(SfmtDrawCount, before);
}

TEST_F(DamageHealingTest, ResolvePicksALivingEnemyWithOneDrawEach)
{
    Enemy(0, 50, 200);
    Enemy(2, 0, 200);
    Enemy(4, 50, 200);
    int picked0 = 0;
    int picked4 = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        // Reference: r1 mod 1 always picks enemy 0, r2 mod 2 == 0 moves it to 4.
        SfmtSeed(seed);
        SfmtNext32();
        const int expected = SfmtNext32() % 2 == 0 ? 4 : 0;

        SfmtSeed(seed);
        const uint64_t before = SfmtDrawCount;
        const int got = ResolveEnemyTarget(7);
        // One draw per living enemy: two here, with fallen enemy 2 skipped.
        ASSERT_EQ(SfmtDrawCount - before, 2u);
        ASSERT_EQ(got, expected) << "seed " << seed;
        (got == 0 ? picked0 : picked4) += 1;
    }
    // Equal chances: both come up often over 200 seeds.
    EXPECT_GT(picked0, 60);
    EXPECT_GT(picked4, 60);
}

}  // namespace

/*
 * Tests how enemies act in battle: which action each kind takes on each turn, how many frames an
 * action lasts, and how targets, parries, strikes, spells, summons and heals work out. Most tests
 * predict random outcomes by peeking at the generator's next values for a seed, which reseeds it
 * so the code under test draws the same values. They then check hit points, status, log lines with
 * their colours, sounds and floating texts. They also compare SfmtDrawCount before and after,
 * which fixes how many values each step draws and in what order; for example, spell dice are drawn
 * before target weights.
 */
#include "game/battle/enemy_behaviour.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frame/buttons.h"
#include "frame/effects.h"
#include "frame/sfmt.h"
#include "game/battle/action_order.h"
#include "game/battle/combatant.h"
#include "game/battle/tables.h"
#include "game/battle/waves.h"
#include "game/sounds.h"
#include "support/game_test.h"

namespace {

// The next n values of the generator for this seed; the generator is left
// reseeded, so the code under test sees the same values.
std::vector<uint32_t> PeekDraws(uint32_t seed, int n)
{
    SfmtSeed(seed);
    std::vector<uint32_t> values;
    for (int i = 0; i < n; ++i) values.push_back(SfmtNext32());
    SfmtSeed(seed);
    return values;
}

// The first seed whose next n values satisfy the test; leaves the generator on it.
uint32_t FindSeed(int n, const std::function<bool(const std::vector<uint32_t>&)>& wanted)
{
    // Every PeekDraws call reseeds, so returning right away leaves the generator on the found
    // seed; if the search fails, it returns 0 and the generator is left on seed 99999.
    for (uint32_t seed = 1; seed < 100000; ++seed) {
        if (wanted(PeekDraws(seed, n))) return seed;
    }
    ADD_FAILURE() << "no seed found";
    return 0;
}

const Effect* FindFloatText(const char* text)
{
    // Returns the first in-use text effect whose text matches exactly, or null if there is none.
    for (const Effect& e : EffectPool) {
        if (e.used && e.kind == EffectText && std::strcmp(e.text, text) == 0) return &e;
    }
    return nullptr;
}

class EnemyBehaviourTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseFakeSoundHandles();
    }
    // Back to a fresh game inside one test, for tables of cases.
    static void Restart()
    {
        // StartFresh resets the game state; the fake sound handles are then set again, as SetUp
        // does.
        StartFresh();
        UseFakeSoundHandles();
    }
    static ActionSlot EnemySlot(int index)
    {
        // Builds a slot for enemy record index: side 1, which is also the side summoned enemies
        // get, with initiative 1; value-initialisation leaves frameCounter and done at zero.
        ActionSlot slot{};
        slot.used = 1;
        slot.side = 1;
        slot.index = index;
        slot.initiative = 1;
        return slot;
    }
    // Captures each line pushed to the battle log as a (colour, text) pair; loops over cases clear
    // it between runs.
    PushedLines log;
};

// ---------------------------------------------------------------------------
// The turn cycles: which line follows "%sの行動" for each kind and turn.

struct CycleCase {
    int kind;
    // The 1-based turn being tested; the test sets turnCount to turn - 1 because the action
    // increments it first.
    int turn;
    const char8_t* line;  // null: a plain strike, which has no line of its own
    // Colour of the second log line: 3 for the destroyer's chants, 1 otherwise.
    int color;
    bool lineOnly;  // the action is this line alone: no further line, no draw
};

// The cycles can be read off the rows: wind repeats laugh, storm, laugh every three turns; fire,
// water, the demon king and the destroyer each repeat every four turns; earth, tentacle and golem
// always strike.
const CycleCase CycleCases[] = {
    {EnemyWind, 1, u8"風のロスカナはくすくす笑った", 1, true},
    {EnemyWind, 2, u8"[ストーム]", 1, false},
    {EnemyWind, 3, u8"風のロスカナはくすくす笑った", 1, true},
    {EnemyWind, 4, u8"風のロスカナはくすくす笑った", 1, true},
    {EnemyWind, 5, u8"[ストーム]", 1, false},
    {EnemyWind, 6, u8"風のロスカナはくすくす笑った", 1, true},
    {EnemyFire, 1, u8"[ダンシングフレイム]", 1, false},
    {EnemyFire, 2, nullptr, 1, false},
    {EnemyFire, 3, nullptr, 1, false},
    {EnemyFire, 4, u8"[イクスプロジア]", 1, false},
    {EnemyFire, 5, u8"[ダンシングフレイム]", 1, false},
    {EnemyWater, 1, u8"[ヒーリングアクア]", 1, false},
    {EnemyWater, 2, u8"[ヒーリングアクア]", 1, false},
    {EnemyWater, 3, nullptr, 1, false},
    {EnemyWater, 4, u8"[ヒーリングアクア]", 1, false},
    {EnemyEarth, 1, nullptr, 1, false},
    {EnemyEarth, 2, nullptr, 1, false},
    {EnemyDemonKing, 1, u8"[なぞなぞ]", 1, false},
    {EnemyDemonKing, 2, u8"[なぞなぞ]", 1, false},
    {EnemyDemonKing, 3, u8"魔王は奇妙な身振りをした", 1, false},
    {EnemyDemonKing, 4, u8"魔王「臭ぇんだよ失せろ、この田舎者めが」", 1, true},
    {EnemyDemonKing, 5, u8"[なぞなぞ]", 1, false},
    {EnemyTentacle, 1, nullptr, 1, false},
    {EnemyDestroyer, 1, u8"*[TOWBFLARMATMDD]*", 3, false},
    {EnemyDestroyer, 2, u8"*[TITDOLOD]*", 3, false},
    {EnemyDestroyer, 3, nullptr, 1, false},
    {EnemyDestroyer, 4, u8"*[TTMBADI]*", 3, false},
    {EnemyDestroyer, 5, u8"*[TOWBFLARMATMDD]*", 3, false},
    {EnemyGolem, 1, nullptr, 1, false},
};

TEST_F(EnemyBehaviourTest, EachKindFollowsItsCycleByTurnCount)
{
    for (const CycleCase& c : CycleCases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " turn " << c.turn);
        Restart();
        log.clear();
        // The hero has 50000 HP so that no strike can fell it, and lineOnly rows can check that
        // its HP is untouched.
        PutHero(0, "A", 50000);
        Combatant& enemy = PutEnemy(3, c.kind);
        enemy.turnCount = c.turn - 1;
        ActionSlot slot = EnemySlot(3);
        const uint64_t drawsBefore = SfmtDrawCount;

        // One call runs a single frame of the action (frame counter 0 to 1), so the action is not
        // yet done.
        ExecuteEnemyAction(slot, enemy);

        EXPECT_EQ(enemy.turnCount, c.turn);
        EXPECT_EQ(enemy.actFlashTimer, 20);
        EXPECT_EQ(slot.frameCounter, 1);
        EXPECT_EQ(slot.done, 0);
        const auto& lines = log.lines();
        ASSERT_GE(lines.size(), 1u);
        // The enemy's name is converted from Shift-JIS before being compared with the UTF-8 log
        // line.
        EXPECT_EQ(lines[0], std::make_pair(1, testkit::SjisToUtf8(enemy.name) + Utf8(u8"の行動")));
        const uint64_t draws = SfmtDrawCount - drawsBefore;
        if (c.line == nullptr) {
            // A strike on the one hero without parry stance: weight, two hit draws, maybe damage.
            EXPECT_EQ(lines.size(), 1u);
            EXPECT_TRUE(draws == 3 || draws == 4) << draws;
        } else {
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[1], std::make_pair(c.color, Utf8(c.line)));
            if (c.lineOnly) {
                EXPECT_EQ(lines.size(), 2u);
                // Zero draws shows that a line-only turn chooses no target and rolls nothing.
                EXPECT_EQ(draws, 0u);
                EXPECT_EQ(Party[0].hp, 50000);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Action length, the frames that hit, and X held.

struct LengthCase {
    int kind;
    int turn;
    bool holdX;
    int frames;                // frames until the done flag is set
    std::set<int> drawFrames;  // counters of the frames that draw (every hit draws)
};

TEST_F(EnemyBehaviourTest, ActionsLastTheirFramesAndXNeverDropsAHit)
{
    // Without X, every action here lasts 41 frames; X shortens it, but the hit frames stay the
    // same (for the destroyer, 0, 8, 16 and 22).
    const LengthCase cases[] = {
        {EnemyEarth, 1, false, 41, {0}},
        {EnemyEarth, 1, true, 12, {0}},
        {EnemyFire, 4, true, 12, {0}},
        {EnemyFire, 1, false, 41, {0, 8, 16}},
        {EnemyFire, 1, true, 22, {0, 8, 16}},
        {EnemyDestroyer, 2, false, 41, {0, 8, 16, 22}},
        {EnemyDestroyer, 2, true, 32, {0, 8, 16, 22}},
        {EnemyDestroyer, 3, true, 12, {0}},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " turn " << c.turn << " X " << c.holdX);
        Restart();
        // HP 100000 keeps the hero alive through every hit, so no hit is skipped for want of a
        // target.
        PutHero(0, "A", 100000, 1);
        Combatant& enemy = PutEnemy(0, c.kind);
        enemy.turnCount = c.turn - 1;
        if (c.holdX) Hold({KeyX});
        // Reads the held X into the button state before the first frame of the action.
        UpdateButtons();
        ActionSlot slot = EnemySlot(0);

        std::set<int> drawFrames;
        int frames = 0;
        // The cap of 100 ends the loop if done is never set.
        while (!slot.done && frames < 100) {
            const int counter = slot.frameCounter;
            const uint64_t before = SfmtDrawCount;
            ExecuteEnemyAction(slot, enemy);
            // The frame is recorded under the counter value it had before the call, so the first
            // frame is counter 0.
            if (SfmtDrawCount != before) drawFrames.insert(counter);
            ++frames;
            EXPECT_EQ(enemy.turnCount, c.turn);
        }
        EXPECT_EQ(frames, c.frames);
        // The counter ends equal to the number of calls, which shows it advances exactly once per
        // frame.
        EXPECT_EQ(slot.frameCounter, c.frames);
        EXPECT_EQ(drawFrames, c.drawFrames);
    }
}

// ---------------------------------------------------------------------------
// ChooseEnemyTarget

TEST_F(EnemyBehaviourTest, NoLivingHeroMeansNoTargetAndNoDraw)
{
    PutHero(0, "A", 0);  // fallen; records 1-4 empty
    const uint64_t before = SfmtDrawCount;
    // Weights are drawn only for living heroes, so with none alive there is no draw at all.
    EXPECT_EQ(ChooseEnemyTarget(), nullptr);
    EXPECT_EQ(SfmtDrawCount, before);
}

TEST_F(EnemyBehaviourTest, LoneHeroFourIsChosenEvenWithWeightMinusOne)
{
    PutHero(0, "A", 0);
    PutHero(4, "E", 80);
    // r mod 50 = 0 gives hero 4 the weight -1, below a zero-seeded maximum.
    FindSeed(1, [](const std::vector<uint32_t>& r) { return r[0] % 50 == 0; });
    const uint64_t before = SfmtDrawCount;
    // The first living hero is taken whatever its weight, and later heroes replace it only with a
    // larger weight; with a single living hero, even a weight of -1 wins.
    EXPECT_EQ(ChooseEnemyTarget(), &Party[4]);
    EXPECT_EQ(SfmtDrawCount - before, 1u);
}

TEST_F(EnemyBehaviourTest, EqualWeightsGoToTheLowerIndex)
{
    PutHero(1, "B", 80);
    PutHero(3, "D", 80);
    // Hero 1: r0 mod 50 + 5; hero 3: r1 mod 50 + 1.
    FindSeed(2, [](const std::vector<uint32_t>& r) { return r[0] % 50 + 5 == r[1] % 50 + 1; });
    // A tie keeps the earlier hero, because only a strictly greater weight replaces it.
    EXPECT_EQ(ChooseEnemyTarget(), &Party[1]);
}

TEST_F(EnemyBehaviourTest, TauntWidensTheRandomRange)
{
    PutHero(0, "A", 80);
    PutHero(4, "E", 80).status[StatusTaunt] = 30;
    // Hero 4 wins only because its range is 0-79, not 0-49.
    FindSeed(2, [](const std::vector<uint32_t>& r) {
        // Hero 0's weight is r mod 50 + 7; hero 4's taunted weight is r mod 80 - 1, and the seed
        // is chosen so that it wins only with the wider modulus.
        const int w0 = static_cast<int>(r[0] % 50) + 7;
        return static_cast<int>(r[1] % 80) - 1 > w0 && static_cast<int>(r[1] % 50) - 1 <= w0;
    });
    EXPECT_EQ(ChooseEnemyTarget(), &Party[4]);
}

TEST_F(EnemyBehaviourTest, TargetIsTheHighestWeightOfTheLivingHeroes)
{
    const int taunts[5] = {0, 30, 60, 0, 90};
    int wins[5] = {};
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        // Heroes are placed again for each seed; hero 2 is placed with 0 HP.
        for (int i = 0; i < 5; ++i) PutHero(i, "H", i == 2 ? 0 : 80).status[StatusTaunt] = taunts[i];
        const std::vector<uint32_t> r = PeekDraws(seed, 4);
        // One draw per living hero, in index order; hero 2 is down and draws nothing.
        const int living[4] = {0, 1, 3, 4};
        int best = -1, bestWeight = 0;
        for (int k = 0; k < 4; ++k) {
            const int i = living[k];
            // Taunt adds to the modulus, and the index term costs 2 per step, so later heroes need
            // more taunt to win.
            const int w = static_cast<int>(r[k] % static_cast<uint32_t>(taunts[i] + 50)) + 7 - 2 * i;
            // Mirrors the rule shown above: the first living hero is taken unconditionally, and
            // later ones replace it only when strictly heavier.
            if (best < 0 || w > bestWeight) {
                best = i;
                bestWeight = w;
            }
        }
        const uint64_t before = SfmtDrawCount;
        Combatant* chosen = ChooseEnemyTarget();
        ASSERT_EQ(chosen, &Party[best]) << "seed " << seed;
        // One draw for each of the four living heroes, in index order.
        ASSERT_EQ(SfmtDrawCount - before, 4u);
        ++wins[best];
    }
    // The fallen hero never wins; both the most-taunted hero and hero 0 win for some seeds.
    EXPECT_EQ(wins[2], 0);
    EXPECT_GT(wins[4], 0);
    EXPECT_GT(wins[0], 0);
}

// ---------------------------------------------------------------------------
// TryParry

TEST_F(EnemyBehaviourTest, NoParryWithoutTheStanceAndNoDraw)
{
    Combatant& hero = PutHero(0, "A", 80, 200);
    Combatant& enemy = PutEnemy(0, EnemyEarth);
    const uint64_t before = SfmtDrawCount;
    // The stance is checked before any draw, so a high Agi alone does not parry and costs no
    // random values.
    EXPECT_FALSE(TryParry(hero, enemy));
    EXPECT_EQ(SfmtDrawCount, before);
}

TEST_F(EnemyBehaviourTest, ParryNeedsTheSecondDrawStrictlyBelowTheFirst)
{
    // Defender Agi 1: p1 = r mod 12; attacker Agi 12: p2 = r mod 12.
    Combatant& hero = PutHero(0, "A", 80, 1);
    hero.status[StatusParry] = 1;
    Combatant& enemy = PutEnemy(0, EnemyEarth);
    enemy.baseStats[StatAgi] = 12;
    int parried = 0, equalRefused = 0, refused = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        const std::vector<uint32_t> r = PeekDraws(seed, 2);
        const uint32_t p1 = r[0] % 12, p2 = r[1] % 12;
        const uint64_t before = SfmtDrawCount;
        const bool result = TryParry(hero, enemy);
        // A parry needs the second value strictly below the first; a tie is refused. The counters
        // below show that all three outcomes came up among the seeds.
        ASSERT_EQ(result, p2 < p1) << "seed " << seed;
        ASSERT_EQ(SfmtDrawCount - before, 2u);
        if (result)
            ++parried;
        else if (p1 == p2)
            ++equalRefused;
        else
            ++refused;
    }
    EXPECT_GT(parried, 0);
    EXPECT_GT(equalRefused, 0);
    EXPECT_GT(refused, 0);
}

// ---------------------------------------------------------------------------
// EnemyStrike

TEST_F(EnemyBehaviourTest, StrikeWithNoLivingHeroDoesNothing)
{
    PutHero(0, "A", 0);
    Combatant& enemy = PutEnemy(0, EnemyEarth);
    testkit::ClearCalls();
    const uint64_t before = SfmtDrawCount;
    // With no target there is no draw, no log line, no sound and no change to HP.
    EnemyStrike(enemy);
    EXPECT_EQ(SfmtDrawCount, before);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(PlayedSounds().empty());
    EXPECT_EQ(Party[0].hp, 0);
}

TEST_F(EnemyBehaviourTest, StrikeDrawsTargetThenParryThenHitThenDamage)
{
    // Hero 1 without stance and with a huge Def (every hit does 1); hero 3 in
    // parry stance with a high Agi, so parries and misses both come up.
    int parries = 0, hits = 0, misses = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Restart();
        log.clear();
        PutHero(1, "B", 5000, 100, 4000);
        PutHero(3, "D", 5000, 200, 40).status[StatusParry] = 1;
        Combatant& enemy = PutEnemy(0, EnemyEarth);  // Atk 80, Agi 11

        const std::vector<uint32_t> r = PeekDraws(seed, 7);
        // Target weights follow the r mod 50 + 7 - 2·index rule: +5 for hero 1 and +1 for hero 3,
        // and hero 3 wins only when strictly heavier.
        const int w1 = static_cast<int>(r[0] % 50) + 5;
        const int w3 = static_cast<int>(r[1] % 50) + 1;
        const int target = w3 > w1 ? 3 : 1;
        size_t k = 2;
        bool parried = false;
        if (target == 3) {
            // Only hero 3, who is in parry stance, costs two parry draws; the first value is taken
            // modulo 200 + 11 and the second modulo the enemy's Agi of 11.
            const uint32_t p1 = r[k++] % (200 + 11);
            const uint32_t p2 = r[k++] % 11;
            parried = p2 < p1;
        }
        bool hit = false;
        int damage = 0;
        if (!parried) {
            const uint32_t h1 = r[k++] % (11 + 120);
            const uint32_t h2 = r[k++] % ((target == 3 ? 200 : 100) / 2 + 1);
            // The hit roll is r mod (11 + 120) against r mod (defender Agi / 2 + 1), and it must
            // be strictly greater to hit.
            hit = h1 > h2;
            if (hit) {
                // Damage is Atk + 1d6 - Def / 4 with a floor of 1: hero 1's Def of 4000 always
                // gives 1, and hero 3 takes 80 + (1..6) - 10, that is 71 to 76.
                damage = 80 + static_cast<int>(r[k++] % 6) + 1 - (target == 3 ? 40 : 4000) / 4;
                if (damage < 1) damage = 1;
            }
        }
        testkit::ClearCalls();
        const uint64_t before = SfmtDrawCount;

        EnemyStrike(enemy);

        // Matching k pins the order target, parry, hit, damage, and shows that skipped steps draw
        // nothing.
        ASSERT_EQ(SfmtDrawCount - before, k);
        const Combatant& struck = Party[target];
        const Combatant& other = Party[target == 3 ? 1 : 3];
        EXPECT_EQ(other.hp, 5000);
        if (parried) {
            ++parries;
            EXPECT_EQ(struck.hp, 5000);
            EXPECT_EQ(struck.shakeTimer, 0);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0], std::make_pair(1, Utf8(u8"Dは攻撃を受け流した！")));
            EXPECT_EQ(PlayedSounds(), std::vector<int>{SoundParry});
            // The parry text floats at the struck hero's position offset by (16, 32), in colour 1.
            const Effect* text = FindFloatText("Parry!");
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->x, struck.x + 16);
            EXPECT_EQ(text->y, struck.y + 32);
            EXPECT_EQ(text->color, 1);
        } else if (hit) {
            ++hits;
            EXPECT_EQ(struck.hp, 5000 - damage);
            // A hit sets the shake timer to 20 and writes no log line; only the sound marks it.
            EXPECT_EQ(struck.shakeTimer, 20);
            EXPECT_TRUE(log.lines().empty());
            EXPECT_EQ(PlayedSounds(), std::vector<int>{SoundMemberHit});
        } else {
            ++misses;
            EXPECT_EQ(struck.hp, 5000);
            EXPECT_EQ(struck.shakeTimer, 0);
            EXPECT_EQ(PlayedSounds(), std::vector<int>{SoundMiss});
            EXPECT_NE(FindFloatText("miss!"), nullptr);
        }
    }
    EXPECT_GT(parries, 0);
    EXPECT_GT(hits, 0);
    EXPECT_GT(misses, 0);
}

// ---------------------------------------------------------------------------
// Spells

TEST_F(EnemyBehaviourTest, BlastAllFallsByTwoPerLivingHeroAfterEachReduction)
{
    // Caster Tec 70: its term is 70 / 12 = 5.
    Combatant& caster = PutEnemy(0, EnemyWind);
    PutHero(0, "A", 500, 50, 40, 80);  // 80/8+1-5 = 6
    PutHero(1, "B", 0);
    PutHero(2, "C", 500, 50, 40, 20);  // 20/8+1-5 < 0 -> 0
    PutHero(3, "D", 500, 50, 40, 48);  // 48/8+1-5 = 2
    PutHero(4, "E", 0);
    const uint64_t before = SfmtDrawCount;

    // The base falls by two after each living hero: 33 for hero 0, 31 for hero 2 and 29 for hero
    // 3. Fallen heroes neither take damage nor lower the base. No values are drawn and no hero
    // shakes.
    EnemyBlastAll(caster, 33);

    EXPECT_EQ(SfmtDrawCount, before);
    EXPECT_EQ(Party[0].hp, 500 - (33 - 6));
    EXPECT_EQ(Party[2].hp, 500 - 31);
    EXPECT_EQ(Party[3].hp, 500 - (29 - 2));
    EXPECT_EQ(Party[1].hp, 0);
    EXPECT_EQ(Party[4].hp, 0);
    for (const Combatant& hero : Party) EXPECT_EQ(hero.shakeTimer, 0);
}

TEST_F(EnemyBehaviourTest, BlastAllNeverDoesLessThanOne)
{
    Combatant& caster = PutEnemy(0, EnemyWind);
    PutHero(0, "A", 500, 50, 40, 400);  // reduction 46
    PutHero(1, "B", 500, 50, 40, 20);   // reduction 0
    // Both heroes end at the floor of 1: 3 - 46 for hero 0, and 1 - 0 for hero 1, whose base has
    // already fallen by two.
    EnemyBlastAll(caster, 3);
    EXPECT_EQ(Party[0].hp, 499);
    EXPECT_EQ(Party[1].hp, 499);  // base 3 - 2 = 1
}

TEST_F(EnemyBehaviourTest, BlastOneIsSoftenedByTheCastersTecOnly)
{
    Combatant& caster = PutEnemy(0, EnemyFire);  // Tec 50: always 7 off
    PutHero(4, "E", 500, 50, 40, 300);
    uint64_t before = SfmtDrawCount;
    EnemyBlastOne(caster, 30);
    // The target's Tec of 300 changes nothing: 30 - 7 = 23.
    EXPECT_EQ(Party[4].hp, 500 - 23);
    // The one draw is the target weight for the lone living hero.
    EXPECT_EQ(SfmtDrawCount - before, 1u);
    EXPECT_EQ(Party[4].shakeTimer, 0);

    before = SfmtDrawCount;
    EnemyBlastOne(caster, 5);
    // 5 - 7 falls to the floor of 1 damage.
    EXPECT_EQ(Party[4].hp, 500 - 23 - 1);
    EXPECT_EQ(SfmtDrawCount - before, 1u);
}

TEST_F(EnemyBehaviourTest, SpellDiceComeBeforeTheTargetWeights)
{
    // "[イクスプロジア]": 13d6 first, then one weight per living hero.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Restart();
        PutHero(0, "A", 5000);
        PutHero(1, "B", 5000);
        Combatant& enemy = PutEnemy(0, EnemyFire);  // Tec 50: 7 off
        enemy.turnCount = 3;
        const std::vector<uint32_t> r = PeekDraws(seed, 15);
        int dice = 13;
        // 13d6 is counted as 13 + Σ(r mod 6), using draws 0 to 12 in order.
        for (int k = 0; k < 13; ++k) dice += static_cast<int>(r[k] % 6);
        const int w0 = static_cast<int>(r[13] % 50) + 7;
        const int w1 = static_cast<int>(r[14] % 50) + 5;
        // Draws 13 and 14 are the target weights: +7 for hero 0 and +5 for hero 1.
        const int target = w1 > w0 ? 1 : 0;
        ActionSlot slot = EnemySlot(0);
        const uint64_t before = SfmtDrawCount;

        ExecuteEnemyAction(slot, enemy);

        ASSERT_EQ(SfmtDrawCount - before, 15u);
        // Damage is the dice total minus the caster's 7; the other hero is untouched.
        EXPECT_EQ(Party[target].hp, 5000 - (dice - 7));
        EXPECT_EQ(Party[1 - target].hp, 5000);
    }
}

TEST_F(EnemyBehaviourTest, DancingFlameAimsEachHitAnew)
{
    // Five living heroes and three hits: the hits' targets must follow the
    // weights drawn before each hit, not the first choice.
    bool sawTwoTargets = false;
    for (uint32_t seed = 1; seed <= 40 && !sawTwoTargets; ++seed) {
        Restart();
        for (int i = 0; i < 5; ++i) PutHero(i, "H", 5000);
        Combatant& enemy = PutEnemy(5, EnemyFire);
        ActionSlot slot = EnemySlot(5);
        SfmtSeed(seed);
        std::set<int> struck;
        // Frames 0 to 16 cover all three hit frames (0, 8 and 16), and each of them must strike
        // exactly one hero.
        for (int f = 0; f < 17; ++f) {
            int hpBefore[5];
            for (int i = 0; i < 5; ++i) hpBefore[i] = Party[i].hp;
            ExecuteEnemyAction(slot, enemy);
            int hitCount = 0;
            for (int i = 0; i < 5; ++i) {
                if (Party[i].hp != hpBefore[i]) {
                    struck.insert(i);
                    ++hitCount;
                }
            }
            EXPECT_EQ(hitCount, (f == 0 || f == 8 || f == 16) ? 1 : 0) << "frame " << f;
        }
        // A second struck hero for any seed shows that the target is chosen again before each hit.
        sawTwoTargets = struck.size() > 1;
    }
    EXPECT_TRUE(sawTwoTargets);
}

TEST_F(EnemyBehaviourTest, ResistanceIsFortyPlusTecBySevenPlusWard)
{
    struct {
        int tec, ward, expected;
    } cases[] = {
        {1, 0, 40}, {6, 0, 40}, {7, 0, 41}, {70, 0, 50}, {70, 30, 80}, {420, 0, 100},
    };
    for (const auto& c : cases) {
        Combatant& hero = PutHero(0, "A", 80, 50, 40, c.tec);
        hero.status[StatusWard] = c.ward;
        EXPECT_EQ(GetResistance(hero), c.expected) << c.tec << " " << c.ward;
    }
}

TEST_F(EnemyBehaviourTest, RiddleRollsOncePerLivingHeroAgainstResistance)
{
    int stunned = 0, resisted = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Restart();
        log.clear();
        PutHero(0, "A", 80, 50, 40, 70);  // resistance 50
        PutHero(1, "B", 0);
        PutHero(2, "C", 80, 50, 40, 420);  // resistance 100: never stunned
        PutHero(3, "D", 80, 50, 40, 1);    // resistance 40
        const std::vector<uint32_t> r = PeekDraws(seed, 3);
        // A hero is stunned when r mod 100 < 100 - resistance: below 50 for hero 0 and below 60
        // for hero 3.
        const bool expect0 = r[0] % 100 < 50;
        const bool expect3 = r[2] % 100 < 60;
        testkit::ClearCalls();
        const uint64_t before = SfmtDrawCount;

        CastRiddle();

        // Three draws: hero 2, whose resistance is 100, still rolls even though it can never be
        // stunned; the fallen hero 1 does not roll.
        ASSERT_EQ(SfmtDrawCount - before, 3u);
        EXPECT_EQ(Party[0].status[StatusStun], expect0 ? 1 : 0);
        EXPECT_EQ(Party[1].status[StatusStun], 0);
        EXPECT_EQ(Party[2].status[StatusStun], 0);
        EXPECT_EQ(Party[3].status[StatusStun], expect3 ? 1 : 0);
        const std::vector<std::string> expected = {
            expect0 ? Utf8(u8"Aはよろめいた……") : Utf8(u8"Aは魔法に抵抗した"),
            Utf8(u8"Cは魔法に抵抗した"),
            expect3 ? Utf8(u8"Dはよろめいた……") : Utf8(u8"Dは魔法に抵抗した"),
        };
        // One line per living hero in index order, and no sound is played.
        EXPECT_EQ(log.texts(), expected);
        EXPECT_TRUE(PlayedSounds().empty());
        stunned += expect0 + expect3;
        resisted += !expect0 + !expect3;
    }
    EXPECT_GT(stunned, 0);
    EXPECT_GT(resisted, 0);
}

TEST_F(EnemyBehaviourTest, DeathSentenceIsAlwaysResistedFromResistance120)
{
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Restart();
        log.clear();
        Combatant& hero = PutHero(2, "C", 80, 50, 40, 7);  // 41 ...
        hero.status[StatusWard] = 79;                      // ... + 79 = 120
        SfmtSeed(seed);
        testkit::ClearCalls();
        const uint64_t before = SfmtDrawCount;

        CastDeathSentence();

        // Two draws: one target weight for the lone hero, then the resistance roll, which never
        // succeeds at resistance 120.
        EXPECT_EQ(SfmtDrawCount - before, 2u);
        EXPECT_EQ(hero.hp, 80);
        const std::vector<std::pair<int, std::string>> expected = {{3, Utf8(u8"死の宣告だ！")},
                                                                   {1, Utf8(u8"Cは即死に抵抗した！")}};
        EXPECT_EQ(log.lines(), expected);
        EXPECT_EQ(PlayedSounds(), std::vector<int>{SoundMiss});
    }
}

TEST_F(EnemyBehaviourTest, DeathSentenceFellsAGuardingHero)
{
    Combatant& hero = PutHero(0, "A", 9000, 50, 40, 1);  // resistance 40: 80 in 100
    hero.status[StatusGuard] = 1;
    // At resistance 40, the second value, the resistance roll, fells the hero when r mod 100 is
    // below 80.
    FindSeed(2, [](const std::vector<uint32_t>& r) { return r[1] % 100 < 80; });
    CastDeathSentence();
    EXPECT_EQ(hero.hp, 0);
    // A felled hero shows the float text "9999", even with guard set.
    EXPECT_NE(FindFloatText("9999"), nullptr);
    ASSERT_GE(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], std::make_pair(3, Utf8(u8"死の宣告だ！")));
}

TEST_F(EnemyBehaviourTest, DeathSentenceWithoutTargetSaysNothing)
{
    PutHero(0, "A", 0);
    const uint64_t before = SfmtDrawCount;
    CastDeathSentence();
    // The target is chosen before the announcement, so with no target there is neither a draw nor
    // a line.
    EXPECT_EQ(SfmtDrawCount, before);
    EXPECT_TRUE(log.lines().empty());
}

// ---------------------------------------------------------------------------
// Summons and heals

TEST_F(EnemyBehaviourTest, SummonsFillTheFirstDownRecordAmongTheFrontThree)
{
    PutEnemy(0, EnemyDemonKing);
    // Record 1 empty, record 2 a fallen tentacle with leftovers, 3-5 empty.
    Combatant& fallen = PutEnemy(2, EnemyTentacle);
    fallen.hp = 0;
    fallen.turnCount = 6;
    fallen.status[StatusStun] = 1;
    fallen.statBonus[StatAtk] = 12;
    fallen.shakeTimer = 9;
    fallen.x = 999;

    // Record 1 is taken before record 2: an empty record and a fallen one both count as down, and
    // the lower index wins.
    SummonEnemy(EnemyTentacle);
    EXPECT_EQ(Enemies[1].hp, 130);
    EXPECT_EQ(Enemies[1].maxHp, 130);
    EXPECT_EQ(Enemies[1].classOrKind, EnemyTentacle);
    EXPECT_EQ(Enemies[1].side, 1);
    EXPECT_EQ(Enemies[1].homeX, EnemyHomeX[1]);
    EXPECT_EQ(Enemies[1].homeY, EnemyHomeY[1]);
    EXPECT_EQ(Enemies[1].x, EnemyHomeX[1]);
    EXPECT_EQ(Enemies[1].y, EnemyHomeY[1]);
    EXPECT_EQ(Enemies[2].hp, 0);

    // Reusing record 2 resets its leftover turn count, status, bonuses, shake timer and position
    // to a fresh tentacle at its home spot.
    SummonEnemy(EnemyTentacle);
    const Combatant& second = Enemies[2];
    EXPECT_EQ(second.hp, 130);
    EXPECT_EQ(second.turnCount, 0);
    EXPECT_EQ(second.status[StatusStun], 0);
    EXPECT_EQ(second.statBonus[StatAtk], 0);
    EXPECT_EQ(second.shakeTimer, 0);
    EXPECT_EQ(second.x, EnemyHomeX[2]);
    EXPECT_EQ(second.y, EnemyHomeY[2]);

    // Front three all standing: record 3 stays empty and nothing is said.
    SummonEnemy(EnemyTentacle);
    // With records 1 to 3 all standing, the summon changes nothing and logs nothing, so only two
    // summon lines appear.
    for (int j = 3; j < 6; ++j) EXPECT_EQ(Enemies[j].maxHp, 0);
    const std::vector<std::string> expected = {Utf8(u8"おぞましき触手が召喚された"),
                                               Utf8(u8"おぞましき触手が召喚された")};
    EXPECT_EQ(log.texts(), expected);
}

TEST_F(EnemyBehaviourTest, GestureWithTentaclesStandingIsOnlyALine)
{
    PutHero(0, "A", 80);
    Combatant& king = PutEnemy(0, EnemyDemonKing);
    // turnCount 2 makes this the third turn, the gesture turn of the cycle.
    king.turnCount = 2;
    PutEnemy(1, EnemyTentacle);
    PutEnemy(2, EnemyTentacle);
    ActionSlot slot = EnemySlot(0);
    ExecuteEnemyAction(slot, king);
    const std::vector<std::string> expected = {Utf8(u8"魔王の行動"), Utf8(u8"魔王は奇妙な身振りをした")};
    EXPECT_EQ(log.texts(), expected);
    // With records 1 and 2 standing, record 3 stays empty.
    EXPECT_EQ(Enemies[3].maxHp, 0);
}

TEST_F(EnemyBehaviourTest, HealAllEnemiesSkipsFallenAndEmptyRecords)
{
    PutEnemy(0, EnemyWind).hp = 100;  // of 200
    PutEnemy(1, EnemyFire).hp = 0;
    PutEnemy(2, EnemyWater).hp = 290;  // of 300
    HealAllEnemies(40);
    EXPECT_EQ(Enemies[0].hp, 140);
    EXPECT_EQ(Enemies[1].hp, 0);
    // 290 + 40 is clamped to the maximum of 300.
    EXPECT_EQ(Enemies[2].hp, 300);
    EXPECT_EQ(Enemies[3].hp, 0);
    // The empty record is left untouched: both its HP and its maximum stay at 0.
    EXPECT_EQ(Enemies[3].maxHp, 0);
}

TEST_F(EnemyBehaviourTest, HealingAquaHealsEveryLivingEnemyByOneRoll)
{
    PutHero(0, "A", 80);
    PutEnemy(0, EnemyWind).hp = 50;
    PutEnemy(1, EnemyFire).hp = 0;
    Combatant& healer = PutEnemy(2, EnemyWater);
    healer.hp = 100;
    const std::vector<uint32_t> r = PeekDraws(77, 2);
    // One roll of 2d6 + 33 serves every enemy: 2 + r0 mod 6 + r1 mod 6 + 33.
    const int amount = 2 + static_cast<int>(r[0] % 6) + static_cast<int>(r[1] % 6) + 33;
    ActionSlot slot = EnemySlot(2);
    const uint64_t before = SfmtDrawCount;

    ExecuteEnemyAction(slot, healer);

    // Only the two dice are drawn; no target is chosen.
    EXPECT_EQ(SfmtDrawCount - before, 2u);
    EXPECT_EQ(healer.hp, 100 + amount);
    // The healer heals itself too; the fallen enemy and the hero are left as they were.
    EXPECT_EQ(Enemies[0].hp, 50 + amount);
    EXPECT_EQ(Enemies[1].hp, 0);
    EXPECT_EQ(Party[0].hp, 80);
}

}  // namespace

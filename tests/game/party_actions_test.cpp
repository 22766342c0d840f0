// The heroes' actions frame by frame: timings with and without X, where the
// hero stands, the strike's draws, and what every skill leaves behind.
#include "game/battle/party_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frame/buttons.h"
#include "frame/effects.h"
#include "frame/message_log.h"
#include "frame/random.h"
#include "frame/sfmt.h"
#include "game/battle/action_order.h"
#include "game/battle/battle_draw.h"
#include "game/battle/combatant.h"
#include "game/battle/damage.h"
#include "game/battle/tables.h"
#include "game/sounds.h"
#include "support/game_test.h"

namespace {

// Live effects that are not text and have the given size; used to find the single size-64 particle
// a skill's opening leaves.
std::vector<const Effect*> ParticlesOfSize(double size)
{
    std::vector<const Effect*> out;
    for (const Effect* e : LiveEffects()) {
        if (e->kind != EffectText && e->size == size) out.push_back(e);
    }
    return out;
}

// Hero 0's home point, set in SetUp. The approach points checked below are offsets from it.
constexpr double HomeX = 240, HomeY = 100;

class PartyActionsTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseFakeSoundHandles();
        testkit::ClearCalls();
        Combatant& hero = Party[0];
        std::strcpy(hero.name, "アイスメイジ");
        hero.hp = hero.maxHp = 100;
        // Hero stats, read from the expectations below: Atk 60, Def 40, Agi 55, Tec 70.
        const int stats[4] = {60, 40, 55, 70};
        std::copy(stats, stats + 4, hero.baseStats);
        hero.homeX = hero.x = HomeX;
        hero.homeY = hero.y = HomeY;
        // Four enemies with 20000 HP and Atk 50, Def 40, Agi 88. Homes are at (30+10i, 20+50i):
        // enemy 1 at (40, 70), enemy 2 at (50, 120), enemy 3 at (60, 170).
        for (int i = 0; i < 4; ++i) {
            Combatant& enemy = Enemies[i];
            std::snprintf(enemy.name, sizeof enemy.name, "敵%d", i);
            enemy.side = 1;
            enemy.hp = enemy.maxHp = 20000;
            const int es[4] = {50, 40, 88, 40};
            std::copy(es, es + 4, enemy.baseStats);
            enemy.homeX = enemy.x = 30 + 10 * i;
            enemy.homeY = enemy.y = 20 + 50 * i;
        }
    }

    // A second, third and fourth hero for the party-wide effects; the third has fallen.
    static void AddCompanions()
    {
        // Heroes 1 to 3 stand at x 260, y 40, 80 and 120, with 140 max HP; hero 2 has 0 HP.
        const char* names[] = {"ファイター", "メディック", "バード"};
        for (int i = 1; i <= 3; ++i) {
            Combatant& h = Party[i];
            std::strcpy(h.name, names[i - 1]);
            h.maxHp = 140;
            h.hp = i == 2 ? 0 : 100;
            h.baseStats[0] = h.baseStats[1] = h.baseStats[2] = h.baseStats[3] = 50;
            h.homeX = h.x = 260;
            h.homeY = h.y = 40.0 * i;
        }
    }

    // A used slot with the given kind and target. skillSlot selects the entry in the hero's skills
    // array.
    static ActionSlot Slot(int kind, int target, int skillSlot = 0)
    {
        ActionSlot slot{};
        slot.used = 1;
        slot.kind = kind;
        slot.target = target;
        slot.skillSlot = skillSlot;
        return slot;
    }

    static ActionSlot SkillSlotAction(int skill, int uses, int target)
    {
        // Puts the skill with the given uses into hero 0's first skill entry; the slot's skillSlot
        // 0 then selects it.
        Party[0].skills[0] = {1, skill, uses};
        return Slot(ActionSkill, target, 0);
    }

    // Runs the action to its end; the number of frames it took.
    static int RunAction(ActionSlot& slot, bool xHeld, int limit = 1000)
    {
        // Sets the X button for the whole run. The frame count returned is the number of
        // ExecutePartyAction calls until done.
        Buttons[ButtonX].down = xHeld ? 1 : 0;
        int frames = 0;
        // The limit stops an action that never finishes, so the test fails instead of hanging.
        while (!slot.done && frames < limit) {
            ExecutePartyAction(slot, Party[0]);
            ++frames;
        }
        return frames;
    }

    PushedLines pushed;
};

// --- timings -----------------------------------------------------------------

struct LengthCase {
    const char* name;
    // Which of the three kinds the case runs, chosen in the test body.
    int kind;   // ActionGuard, ActionAttack or ActionSkill
    int skill;  // for ActionSkill
    bool doubleAttack;
    bool stunned;
    bool xHeld;
    int frames;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class PartyActionLengthTest : public PartyActionsTest, public ::testing::WithParamInterface<LengthCase> {};

// Both returned frames and the slot's own counter must match the table, and the hero must end
// exactly at home.
TEST_P(PartyActionLengthTest, ActionEndsOnItsFrame)
{
    const LengthCase c = GetParam();
    Party[0].status[StatusDoubleAttack] = c.doubleAttack ? 1 : 0;
    Party[0].status[StatusStun] = c.stunned ? 1 : 0;
    // Skill cases target all enemies with five uses; the others target id 6, enemy 1.
    ActionSlot slot = c.kind == ActionSkill ? SkillSlotAction(c.skill, 5, TargetIdEnemies) : Slot(c.kind, 6);
    EXPECT_EQ(RunAction(slot, c.xHeld), c.frames);
    EXPECT_EQ(slot.frameCounter, c.frames);
    EXPECT_DOUBLE_EQ(Party[0].x, HomeX);
    EXPECT_DOUBLE_EQ(Party[0].y, HomeY);
}

// X shortens guard and attack from 41 frames to 12; with double attack it gives 24, since the
// second strike comes at frame 12. The ultimate skill takes 421 frames either way, and a stunned
// caster staggers for the 41/12 timing.
INSTANTIATE_TEST_SUITE_P(Table, PartyActionLengthTest,
                         ::testing::Values(LengthCase{"guard", ActionGuard, 0, false, false, false, 41},
                                           LengthCase{"guardX", ActionGuard, 0, false, false, true, 12},
                                           LengthCase{"attack", ActionAttack, 0, false, false, false, 41},
                                           LengthCase{"attackX", ActionAttack, 0, false, false, true, 12},
                                           LengthCase{"double", ActionAttack, 0, true, false, false, 41},
                                           LengthCase{"doubleX", ActionAttack, 0, true, false, true, 24},
                                           LengthCase{"efb", ActionSkill, SkillEfb, false, false, false, 421},
                                           LengthCase{"efbX", ActionSkill, SkillEfb, false, false, true, 421},
                                           LengthCase{"staggeredEfb", ActionSkill, SkillEfb, false, true, false, 41},
                                           LengthCase{"staggeredEfbX", ActionSkill, SkillEfb, false, true, true, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartyActionsTest, DoubleAttackStrikesAgainAtFrame12EvenWithXHeld)
{
    Party[0].status[StatusDoubleAttack] = 1;
    ActionSlot slot = Slot(ActionAttack, 6);
    Buttons[ButtonX].down = 1;
    std::vector<int> hpAfter;
    // Steps up to 24 frames with X held and records enemy 1's HP after each one.
    for (int c = 0; c < 24 && !slot.done; ++c) {
        const size_t linesBefore = pushed.lines().size();
        ExecutePartyAction(slot, Party[0]);
        hpAfter.push_back(Enemies[1].hp);
        const std::vector<std::string> texts = pushed.texts();
        // Only the lines pushed during this frame are searched, so the announcement is pinned to
        // the exact frame 12.
        const bool announced =
            std::find(texts.begin() + linesBefore, texts.end(), U("ダブルアタック！")) != texts.end();
        EXPECT_EQ(announced, c == 12) << "c " << c;
    }
    EXPECT_TRUE(slot.done);
    EXPECT_EQ(pushed.texts().front(), U("アイスメイジは敵1を攻撃！"));
    // Two rolls of the strike: the second one shows a number or a miss of its own.
    EXPECT_EQ(hpAfter[12] == hpAfter[11], FloatTexts().back().text == "miss!");
}

TEST_F(PartyActionsTest, DoubleAttackAfterFellingItsTargetStrikesAnotherLivingEnemy)
{
    // Agi 1 gives the enemy a hit roll of 0, so only a hero roll of 0 misses.
    for (int i = 0; i < 2; ++i) Enemies[i].baseStats[StatAgi] = 1;
    // Enemy 0 with 1 HP falls to the first strike; enemies 2 and 3 are already down, leaving enemy
    // 1 as the only living choice.
    Enemies[0].hp = 1;
    Enemies[1].hp = 500;
    Enemies[2].hp = Enemies[3].hp = 0;
    Party[0].status[StatusDoubleAttack] = 1;
    ActionSlot slot = Slot(ActionAttack, 5);
    Buttons[ButtonX].down = 0;

    ExecutePartyAction(slot, Party[0]);
    ASSERT_EQ(Enemies[0].hp, 0);
    // Frames 1 to 12 bring the second strike, which must land on enemy 1 instead of the fallen
    // original target.
    for (int c = 1; c <= 12; ++c) ExecutePartyAction(slot, Party[0]);
    EXPECT_LT(Enemies[1].hp, 500);
    EXPECT_EQ(Enemies[0].hp, 0);
}

// --- where the hero stands ---------------------------------------------------

TEST_F(PartyActionsTest, AttackerStandsBesideTheEnemyThenOneStepTowardHome)
{
    // Target id 7 is enemy 2, so the approach point is its home plus (60, 16): (110, 136).
    ActionSlot slot = Slot(ActionAttack, 7);  // enemy 2, home (50, 120)
    const double ax = 50 + 60, ay = 120 + 16;
    const double dist = std::hypot(HomeX - ax, HomeY - ay);
    // One 60-unit step from the approach point toward home. The distance is hypot(130, -36) ≈
    // 134.9, which gives about (167.8, 120.0).
    const double backX = ax + (HomeX - ax) / dist * 60, backY = ay + (HomeY - ay) / dist * 60;
    Buttons[ButtonX].down = 0;
    // Frames 0 to 10 hold at the approach point, 11 to 39 at the one-step point, and frame 40
    // snaps home and ends.
    for (int c = 0; c <= 40; ++c) {
        ExecutePartyAction(slot, Party[0]);
        SCOPED_TRACE(c);
        if (c <= 10) {
            EXPECT_DOUBLE_EQ(Party[0].x, ax);
            EXPECT_DOUBLE_EQ(Party[0].y, ay);
        } else if (c < 40) {
            EXPECT_NEAR(Party[0].x, backX, 1e-9);
            EXPECT_NEAR(Party[0].y, backY, 1e-9);
        } else {
            EXPECT_DOUBLE_EQ(Party[0].x, HomeX);
            EXPECT_DOUBLE_EQ(Party[0].y, HomeY);
        }
    }
    EXPECT_TRUE(slot.done);
}

TEST_F(PartyActionsTest, ApproachPointByTarget)
{
    struct Case {
        int kind, target;
        double x, y;
    };
    // Skills and staggers stand 20 left of home whatever the target. Attacks on ids 5 to 8 stand
    // at the enemy's home plus (60, 16); id 10 reads a record whose home is (0, 0). A guard or an
    // attack on id 11 stands 10 left of home.
    const Case cases[] = {
        {ActionSkill, TargetIdParty, HomeX - 20, HomeY},
        {ActionSkill, TargetIdEnemies, HomeX - 20, HomeY},
        {ActionSkill, 0, HomeX - 20, HomeY},
        {ActionSkill, 4, HomeX - 20, HomeY},
        {ActionAttack, 5, 30 + 60, 20 + 16},
        {ActionAttack, 8, 60 + 60, 170 + 16},
        {ActionAttack, 10, 0 + 60, 0 + 16},
        {ActionStaggered, 6, HomeX - 20, HomeY},
        {ActionGuard, TargetIdUnset, HomeX - 10, HomeY},
        {ActionAttack, 11, HomeX - 10, HomeY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ComputeApproachPoint(Party[0], Slot(c.kind, c.target));
        EXPECT_DOUBLE_EQ(Party[0].approachX, c.x);
        EXPECT_DOUBLE_EQ(Party[0].approachY, c.y);
    }
}

TEST_F(PartyActionsTest, TargetNames)
{
    AddCompanions();
    // Ids 0 to 4 name party members and 5 to 8 name enemies, while group ids, the unset id and 11
    // give fixed names.
    const std::pair<int, const char*> cases[] = {
        {TargetIdParty, "冒険者たち"},
        {TargetIdEnemies, "テキ全員"},
        {0, "アイスメイジ"},
        {2, "メディック"},
        {5, "敵0"},
        {8, "敵3"},
        {TargetIdUnset, "何か攻撃対象"},
        {11, "何か攻撃対象"},
    };
    for (const auto& [id, name] : cases) EXPECT_EQ(U(GetTargetName(id)), U(name)) << id;
}

TEST_F(PartyActionsTest, StunnedSkillUserStaggersWithoutSpendingTheSkill)
{
    Party[0].status[StatusStun] = 1;
    // The stun turns the skill into a stagger: the hero steps 20 left for frames 0 to 10, then
    // goes home.
    ActionSlot slot = SkillSlotAction(SkillIceWind, 8, 5);
    Buttons[ButtonX].down = 0;
    for (int c = 0; c <= 40; ++c) {
        ExecutePartyAction(slot, Party[0]);
        SCOPED_TRACE(c);
        EXPECT_DOUBLE_EQ(Party[0].x, c <= 10 ? HomeX - 20 : HomeX);
        EXPECT_DOUBLE_EQ(Party[0].y, HomeY);
    }
    EXPECT_TRUE(slot.done);
    // The slot itself is rewritten to the stagger kind. The skill's eight uses remain, and no
    // flash, effect, sound or damage is produced.
    EXPECT_EQ(slot.kind, ActionStaggered);
    EXPECT_EQ(Party[0].status[StatusStun], 0);
    EXPECT_EQ(Party[0].skills[0].usesLeft, 8);
    EXPECT_EQ(pushed.texts(), std::vector<std::string>{U("アイスメイジはよろめいている")});
    EXPECT_EQ(FlashTimer, 0);
    EXPECT_TRUE(LiveEffects().empty());
    EXPECT_TRUE(PlayedSounds().empty());
    EXPECT_EQ(Enemies[0].hp, 20000);
}

TEST_F(PartyActionsTest, StunnedChainFollowerLosesTheStunAndFollows)
{
    Party[0].status[StatusStun] = 1;
    ActionSlot slot = Slot(ActionChainFollow, 0);
    // Unlike a skill, a chain follow keeps its kind and runs its full 41 frames; the stun is still
    // consumed.
    EXPECT_EQ(RunAction(slot, false), 41);
    EXPECT_EQ(slot.kind, ActionChainFollow);
    EXPECT_EQ(Party[0].status[StatusStun], 0);
    EXPECT_EQ(pushed.texts(), std::vector<std::string>{U("アイスメイジは連携行動をとった")});
}

TEST_F(PartyActionsTest, GuardLogsItsLine)
{
    ActionSlot slot = Slot(ActionGuard, 0);
    RunAction(slot, false);
    ASSERT_EQ(pushed.lines().size(), 1u);
    // The guard line is pushed once, with number 1, over the whole run.
    EXPECT_EQ(pushed.lines()[0].first, 1);
    EXPECT_EQ(pushed.lines()[0].second, U("アイスメイジは防御している"));
}

// --- the strike --------------------------------------------------------------

struct StrikeDraws {
    // The first five 32-bit draws after a seed, in order.
    uint32_t r[5];
};

StrikeDraws DrawsFor(uint32_t seed)
{
    SfmtSeed(seed);
    StrikeDraws d{};
    for (uint32_t& v : d.r) v = SfmtNext32();
    return d;
}

struct StrikeCase {
    const char* name;
    bool fire;
    int behead;
    int outcome;  // 0 miss, 1 hit (behead succeeds), 2 hit with a failed behead
};

void PrintTo(const StrikeCase& c, std::ostream* os)
{
    *os << c.name;
}

class PartyStrikeDrawTest : public PartyActionsTest, public ::testing::WithParamInterface<StrikeCase> {};

TEST_P(PartyStrikeDrawTest, DrawsComeInOrderAndOnlyOnAHit)
{
    const StrikeCase c = GetParam();
    // Hero Agi 55: h1 = r1 mod 175; enemy Agi 88: h2 = r2 mod 45.
    uint32_t seed = 1;
    StrikeDraws d{};
    // Searches seeds from 1 for the case's outcome. A hit needs r0%175 > r1%45. With fire, draw 3
    // goes to the fire damage, so the behead uses draw 4, otherwise draw 3. The behead here counts
    // as succeeding when its draw mod 8 is nonzero.
    for (;; ++seed) {
        d = DrawsFor(seed);
        const bool hit = d.r[0] % 175 > d.r[1] % 45;
        const int beheadDraw = c.fire ? 4 : 3;
        if ((c.outcome == 0) == hit) continue;
        if (c.outcome != 0 && c.behead && ((d.r[beheadDraw] % 8 != 0) != (c.outcome == 1))) continue;
        break;
    }
    Party[0].status[StatusFire] = c.fire ? 1 : 0;
    // Reseeds so PartyStrike consumes the same draws the search inspected.
    SfmtSeed(seed);
    const uint64_t before = SfmtDrawCount;

    PartyStrike(Party[0], 6, c.behead);

    std::vector<std::pair<int, std::string>> lines;
    if (c.outcome == 0) {
        // A miss takes exactly the two hit draws, leaves HP alone, and shows one miss text in
        // colour 1 at enemy 1's home plus (32, 40).
        EXPECT_EQ(SfmtDrawCount - before, 2u);
        EXPECT_EQ(Enemies[1].hp, 20000);
        const auto texts = FloatTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "miss!");
        EXPECT_EQ(texts[0].color, 1);
        EXPECT_DOUBLE_EQ(texts[0].x, 40 + 32);
        EXPECT_DOUBLE_EQ(texts[0].y, 70 + 40);
        EXPECT_TRUE(PlayedSounds().empty());
    } else {
        // Base damage is Atk 60 + (r2 mod 6 + 1) - Def 40 / 4. For example r2 mod 6 = 3 gives 60 +
        // 4 - 10 = 54.
        int damage = 60 + static_cast<int>(d.r[2] % 6) + 1 - 40 / 4;
        int next = 3;
        if (c.fire) {
            lines.emplace_back(3, U("ファイア！"));
            // Fire adds r3 mod 50 + 56 and moves the next draw index on.
            damage += static_cast<int>(d.r[next++] % 50) + 56;
        }
        if (c.behead) {
            ++next;
            if (c.outcome == 1) {
                lines.emplace_back(12, U("首を切り落とした！"));
                // A successful behead replaces the damage with 9994 whatever came before.
                damage = 9994;
            } else {
                lines.emplace_back(1, U("しかし首切りは失敗した"));
            }
        }
        // A hit uses draws up to index next plus 27 more after the strike's rolls.
        EXPECT_EQ(SfmtDrawCount - before, static_cast<uint64_t>(next + 27));
        EXPECT_EQ(Enemies[1].hp, 20000 - damage);
        EXPECT_EQ(FloatTexts().back().text, std::to_string(damage));
        EXPECT_EQ(PlayedSounds(), std::vector<int>{SoundEnemyHit});
    }
    EXPECT_EQ(pushed.lines(), lines);
}

INSTANTIATE_TEST_SUITE_P(Table, PartyStrikeDrawTest,
                         ::testing::Values(StrikeCase{"plainHit", false, 0, 1}, StrikeCase{"fireHit", true, 0, 1},
                                           StrikeCase{"beheadHit", false, 1, 1},
                                           StrikeCase{"fireBeheadHit", true, 1, 1},
                                           StrikeCase{"fireBeheadFails", true, 1, 2},
                                           StrikeCase{"beheadFails", false, 1, 2},
                                           StrikeCase{"fireBeheadMiss", true, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartyActionsTest, StrikeDamageIsAtLeastOne)
{
    // Def 1000 drives the formula far below zero, yet the blow still takes exactly 1 HP.
    Enemies[1].baseStats[StatDef] = 1000;
    Enemies[1].baseStats[StatAgi] = 1;  // h2 is always 0
    SfmtSeed(7);
    // Seed 7's first draw is checked to give a hero roll above 0, so with the enemy roll pinned at
    // 0 the strike hits.
    const bool hit = SfmtNext32() % 175 > 0;
    ASSERT_TRUE(hit);
    SfmtSeed(7);
    PartyStrike(Party[0], 6, 0);
    EXPECT_EQ(Enemies[1].hp, 19999);
}

TEST_F(PartyActionsTest, AttackOnAFallenEnemyLandsOnALivingOne)
{
    Enemies[1].hp = 0;
    Enemies[2].hp = Enemies[3].hp = 0;
    // Enemy 0 is the only one alive, and its Agi 1 makes any nonzero hero roll a hit.
    Enemies[0].baseStats[StatAgi] = 1;  // any hero roll above 0 hits
    ActionSlot slot = Slot(ActionAttack, 6);
    const uint64_t before = SfmtDrawCount;
    Buttons[ButtonX].down = 0;
    ExecutePartyAction(slot, Party[0]);

    // Beside the fallen enemy's home, the line names it, the blow goes to enemy 0.
    EXPECT_DOUBLE_EQ(Party[0].x, 40 + 60);
    EXPECT_DOUBLE_EQ(Party[0].y, 70 + 16);
    EXPECT_EQ(pushed.texts().front(), U("アイスメイジは敵1を攻撃！"));
    EXPECT_EQ(Enemies[1].hp, 0);
    EXPECT_LT(Enemies[0].hp, 20000);
    EXPECT_EQ(SfmtDrawCount - before, 1u + 3u + 27u);  // one living enemy to pick from
}

// --- skills ------------------------------------------------------------------

TEST_F(PartyActionsTest, SkillOpeningSpendsAUseFlashesAndPlaysTheSkillSound)
{
    // The skill has one use left, so the opening must bring it to exactly 0.
    ActionSlot slot = SkillSlotAction(SkillIceWind, 1, 6);
    SfmtSeed(99);
    // The same seed is rolled ahead to learn the 8d6 the skill will draw, then reset so the skill
    // sees the identical dice.
    const int dice = RollDice(8, 6);
    SfmtSeed(99);
    Buttons[ButtonX].down = 0;
    ExecutePartyAction(slot, Party[0]);

    EXPECT_EQ(Party[0].skills[0].usesLeft, 0);
    EXPECT_EQ(FlashTimer, 10);
    EXPECT_EQ(FlashColor[0], 240);
    EXPECT_EQ(FlashColor[1], 240);
    EXPECT_EQ(FlashColor[2], 240);
    const auto big = ParticlesOfSize(64);
    ASSERT_EQ(big.size(), 1u);
    EXPECT_DOUBLE_EQ(big[0]->x, 40 + 60 + 16);  // from the approach point beside enemy 1
    EXPECT_DOUBLE_EQ(big[0]->y, 70 + 16 + 16);
    EXPECT_DOUBLE_EQ(big[0]->speed, 0);
    // The skill sound plays on the opening frame, followed by the hit sound of the damage.
    EXPECT_EQ(PlayedSounds(), (std::vector<int>{SoundSkill, SoundEnemyHit}));
    EXPECT_EQ(Enemies[1].hp, 20000 - (dice + 88));
}

TEST_F(PartyActionsTest, UnlimitedSkillKeepsItsCount)
{
    // A use count of -1 is left unchanged by casting.
    ActionSlot slot = SkillSlotAction(SkillDoubleAttack, -1, 0);
    RunAction(slot, false);
    EXPECT_EQ(Party[0].skills[0].usesLeft, -1);
    EXPECT_EQ(Party[0].status[StatusDoubleAttack], 1);
    EXPECT_EQ(pushed.texts(), std::vector<std::string>{U("アイスメイジは連続攻撃のかまえを取った")});
}

TEST_F(PartyActionsTest, IceWindWithoutAnEnemyTargetHitsNobody)
{
    // With the unset target id the skill only logs that there is no target, and every enemy keeps
    // full HP.
    ActionSlot slot = SkillSlotAction(SkillIceWind, 8, TargetIdUnset);
    RunAction(slot, false);
    EXPECT_EQ(pushed.texts(), std::vector<std::string>{U("アイスメイジの対象がいない")});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Enemies[i].hp, 20000);
}

TEST_F(PartyActionsTest, IceWindOnAFallenTargetPicksAnotherBeforeRollingItsDice)
{
    Enemies[1].hp = 0;
    Enemies[2].hp = Enemies[3].hp = 0;
    ActionSlot slot = SkillSlotAction(SkillIceWind, 8, 6);
    SfmtSeed(31);
    // One draw goes to picking a living enemy before the dice, so the test skips it when
    // precomputing the 8d6.
    SfmtNext32();  // the pick among the living: enemy 0 is the only one
    const int dice = RollDice(8, 6);
    SfmtSeed(31);
    const uint64_t before = SfmtDrawCount;
    Buttons[ButtonX].down = 0;

    ExecutePartyAction(slot, Party[0]);

    // One pick draw, eight dice draws and 27 more.
    EXPECT_EQ(SfmtDrawCount - before, 1u + 8u + 27u);
    EXPECT_EQ(Enemies[0].hp, 20000 - (dice + 88));
    EXPECT_EQ(Enemies[1].hp, 0);
}

TEST_F(PartyActionsTest, RageAddsTheLostHpClamped)
{
    struct Case {
        int hp, maxHp, bonus;
    };
    // The bonus is the HP lost, at least 1 and at most 130: 0 lost gives 1, 50 gives 50, 130 gives
    // 130 and 280 gives 130.
    for (const Case c : {Case{100, 100, 1}, Case{50, 100, 50}, Case{100, 230, 130}, Case{20, 300, 130}}) {
        SCOPED_TRACE(c.maxHp - c.hp);
        Party[0].hp = c.hp;
        Party[0].maxHp = c.maxHp;
        Party[0].statBonus[StatAtk] = 3;
        ActionSlot slot = SkillSlotAction(SkillRage, 5, 0);
        ExecutePartyAction(slot, Party[0]);
        EXPECT_EQ(Party[0].statBonus[StatAtk], 3 + c.bonus);
    }
    EXPECT_EQ(pushed.texts().front(), U("アイスメイジは怒りを攻撃力に変えた！"));
}

TEST_F(PartyActionsTest, ProvokeRaisesTauntAndDefence)
{
    ActionSlot slot = SkillSlotAction(SkillProvoke, 10, 0);
    ExecutePartyAction(slot, Party[0]);
    // A second frame must leave taunt at 30, the Def bonus at 4 and the single line as they were.
    ExecutePartyAction(slot, Party[0]);  // later frames add nothing
    EXPECT_EQ(Party[0].status[StatusTaunt], 30);
    EXPECT_EQ(Party[0].statBonus[StatDef], 4);
    EXPECT_EQ(pushed.texts(), std::vector<std::string>{U("アイスメイジは敵を挑発し、狙われ率が上がった")});
}

TEST_F(PartyActionsTest, BuffPartyTextsFollowEachHeroAndReachTheFallen)
{
    AddCompanions();
    Party[0].x = HomeX - 20;  // the actor stands at its approach point

    // Three party-wide buffs; the zero Agi buff adds no text, so only eight texts appear for four
    // heroes.
    BuffParty(StatDef, 20);
    BuffParty(StatAtk, -5);
    BuffParty(StatAgi, 0);

    auto texts = FloatTexts();
    ASSERT_EQ(texts.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Party[i].statBonus[StatDef], 20);
        EXPECT_EQ(Party[i].statBonus[StatAtk], -5);
        EXPECT_EQ(Party[i].statBonus[StatAgi], 0);
        EXPECT_EQ(texts[i].text, "Def UP");
        EXPECT_EQ(texts[i].color, 14);
        // Each text sits at its hero's current position plus (16, 16), so the actor's text follows
        // it to its approach point: HomeX - 20 + 16 = HomeX - 4.
        EXPECT_DOUBLE_EQ(texts[i].x, Party[i].x + 16);
        EXPECT_DOUBLE_EQ(texts[i].y, Party[i].y + 16);
        EXPECT_EQ(texts[4 + i].text, "Atk Down");
        EXPECT_EQ(texts[4 + i].color, 4);
    }
    EXPECT_DOUBLE_EQ(texts[0].x, HomeX - 4);
    EXPECT_EQ(Party[4].statBonus[StatDef], 0);  // no hero there
}

// One party-wide skill: its expected log lines and a check run after its first frame.
struct PartySkillCase {
    const char* name;
    int skill;
    std::vector<const char*> lines;
    std::function<void()> check;
};

TEST_F(PartyActionsTest, PartyWideSkillsReachEveryExistingHero)
{
    const std::vector<PartySkillCase> cases = {
        {"ward",
         SkillWardSong,
         {"アイスメイジは加護の歌を歌った", "パーティの防御力が上がった"},
         [] {
             for (int i = 0; i < 4; ++i) {
                 EXPECT_EQ(Party[i].status[StatusWard], 40);
                 EXPECT_EQ(Party[i].statBonus[StatDef], 20);
             }
             const auto texts = FloatTexts();
             ASSERT_EQ(texts.size(), 4u);
             EXPECT_EQ(texts[0].text, "Def UP");
             EXPECT_DOUBLE_EQ(texts[0].x, HomeX - 20 + 16);  // the singer's approach point
         }},
        {"hero",
         SkillHeroSong,
         {"アイスメイジは英雄の歌を歌った", "パーティの攻撃力がアップした"},
         [] {
             for (int i = 0; i < 4; ++i) EXPECT_EQ(Party[i].statBonus[StatAtk], 20);
         }},
        {"dance",
         SkillSwiftDance,
         {"アイスメイジは韋駄天の舞踏を使った", "パーティの素早さが上がった！"},
         [] {
             for (int i = 0; i < 4; ++i) EXPECT_EQ(Party[i].statBonus[StatAgi], 33);
             EXPECT_EQ(FloatTexts()[1].text, "Agi UP");
         }},
        {"afterHeal",
         SkillAfterHeal,
         {"アイスメイジは戦後治療の準備をした"},
         [] {
             for (int i = 0; i < 4; ++i) EXPECT_EQ(Party[i].status[StatusAfterHeal], 1);
         }},
        {"dragon",
         SkillDragonHeart,
         {"アイスメイジはパーティ全員に炎の魂を授けた"},
         [] {
             EXPECT_EQ(FlashColor[0], 254);
             EXPECT_EQ(FlashColor[1], 40);
             EXPECT_EQ(FlashColor[2], 20);
             const auto texts = FloatTexts();
             ASSERT_EQ(texts.size(), 4u);
             for (int i = 0; i < 4; ++i) {
                 EXPECT_EQ(Party[i].status[StatusFire], 1);
                 EXPECT_EQ(texts[i].text, "FireSoul!");
                 EXPECT_EQ(texts[i].color, 12);
                 EXPECT_DOUBLE_EQ(texts[i].x, Party[i].homeX + 16);  // the caster's home too
                 EXPECT_DOUBLE_EQ(texts[i].y, Party[i].homeY + 32);
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // State is reset and SetUp rerun for each case, so a case never sees the statuses or texts
        // of the one before it.
        ResetGameState();
        SetUp();
        AddCompanions();
        ActionSlot slot = SkillSlotAction(c.skill, 5, TargetIdParty);
        ExecutePartyAction(slot, Party[0]);
        std::vector<std::string> expected;
        for (const char* line : c.lines) expected.push_back(U(line));
        EXPECT_EQ(pushed.texts(), expected);
        // Record 4 holds no hero; it must stay without max HP or any of these statuses.
        EXPECT_EQ(Party[4].maxHp, 0);
        EXPECT_EQ(Party[4].status[StatusWard] + Party[4].status[StatusFire] + Party[4].status[StatusAfterHeal], 0);
        c.check();
        pushed.clear();
    }
}

TEST_F(PartyActionsTest, HealSkillsStandTheFallenUpAndStopAtMaxHp)
{
    AddCompanions();
    // The heal uses the effective Tec, base 70 plus bonus 5, and lifts fallen hero 2 from 0 to 75.
    Party[0].statBonus[StatTec] = 5;  // heals for the effective Tec, 75
    ActionSlot heal = SkillSlotAction(SkillHeal, 10, 2);
    ExecutePartyAction(heal, Party[0]);
    EXPECT_EQ(Party[2].hp, 75);
    EXPECT_EQ(pushed.texts(), std::vector<std::string>{U("アイスメイジは治療を行った")});

    // Hero 2 down again, hero 3 down with max HP 40, hero 1 at 10.
    Party[2].hp = 0;
    Party[3].maxHp = 40;
    Party[3].hp = 0;
    Party[1].hp = 10;
    pushed.clear();
    ActionSlot wide = SkillSlotAction(SkillWideHeal, 3, TargetIdParty);
    ExecutePartyAction(wide, Party[0]);
    // Here each hero gains 52, capped at max HP: hero 1 goes from 10 to 62, hero 2 from 0 to 52
    // and hero 3 from 0 to its cap of 40; hero 0 stays at full.
    EXPECT_EQ(Party[0].hp, 100);
    EXPECT_EQ(Party[1].hp, 62);
    EXPECT_EQ(Party[2].hp, 52);
    EXPECT_EQ(Party[3].hp, 40);
    EXPECT_EQ(pushed.texts(), std::vector<std::string>{U("アイスメイジは全体治療を行った！")});
}

TEST_F(PartyActionsTest, ExplosionRollsItsOwnDiceForEachLivingEnemy)
{
    // Enemy 1 has fallen and record 3 does not exist, so only enemies 0 and 2 are struck.
    Enemies[1].hp = 0;
    Enemies[3].maxHp = Enemies[3].hp = 0;
    Party[0].baseStats[StatTec] = 70;
    Party[0].statBonus[StatTec] = 100;  // the bonus does not count
    // Precomputes enemy 0's 8d6, skips the 27 draws that follow it, then rolls enemy 2's 8d6, and
    // reseeds for the real call.
    SfmtSeed(5);
    const int d0 = RollDice(8, 6);
    for (int i = 0; i < 27; ++i) SfmtNext32();  // enemy 0's sparkles
    const int d2 = RollDice(8, 6);
    SfmtSeed(5);
    const uint64_t before = SfmtDrawCount;

    StrikeAllEnemies(Party[0], 4);

    EXPECT_EQ(SfmtDrawCount - before, 2u * (8 + 27));
    EXPECT_EQ(Enemies[0].hp, 20000 - (d0 + 17 + 22));
    EXPECT_EQ(Enemies[2].hp, 20000 - (d2 + 17 + 22));
    EXPECT_EQ(Enemies[1].hp, 0);
    EXPECT_EQ(FloatTexts().size(), 10u);  // two outlined numbers, none over the fallen
    EXPECT_TRUE(pushed.lines().empty());
}

TEST_F(PartyActionsTest, UltimateSpellChantsByFrameAndStrikesAt400)
{
    // Enemy 0 with 300 HP is the only living enemy, so the strike must fell it with one 9999 blow.
    Enemies[0].hp = 300;
    Enemies[1].hp = 0;
    Enemies[2].maxHp = Enemies[2].hp = 0;
    Enemies[3].maxHp = Enemies[3].hp = 0;
    ActionSlot slot = SkillSlotAction(SkillEfb, 1, TargetIdEnemies);

    struct Frame {
        std::vector<std::pair<int, std::string>> lines;
        int flash[3];
        std::vector<int> sounds;
    };
    std::map<int, Frame> seen;
    Buttons[ButtonX].down = 1;
    for (int c = 0; c < 500 && !slot.done; ++c) {
        pushed.clear();
        testkit::ClearCalls();
        // FlashTimer is zeroed before each frame, so a value of 10 afterwards means a flash
        // started on this very frame.
        FlashTimer = 0;
        ExecutePartyAction(slot, Party[0]);
        Frame f{pushed.lines(), {-1, -1, -1}, PlayedSounds()};
        if (FlashTimer == 10) std::copy(FlashColor, FlashColor + 3, f.flash);
        // Only frames that pushed a line, flashed or played a sound are kept, so the map must hold
        // exactly the nine expected frames.
        if (!f.lines.empty() || FlashTimer == 10 || !f.sounds.empty()) seen[c] = f;
        // The caster holds at its approach point through frame 418 and is home when the action
        // ends at 421.
        if (c <= 418) {
            EXPECT_DOUBLE_EQ(Party[0].x, HomeX - 20) << c;
        }
    }
    EXPECT_EQ(slot.frameCounter, 421);
    EXPECT_DOUBLE_EQ(Party[0].x, HomeX);

    // The chant alternates every 50 frames between a number-14 title and a number-1 incantation.
    // The blizzard sound plays at 350, and the strike and fallen line come at 400.
    const std::map<int, Frame> expected = {
        {0, {{}, {240, 240, 240}, {SoundSkill}}},
        {50, {{{14, U("究極魔法発動！")}}, {64, 64, 255}, {}}},
        {100, {{{1, U("氷の精よ……")}}, {-1, -1, -1}, {}}},
        {150, {{{14, U("＊エターナル＊")}}, {64, 64, 128}, {}}},
        {200, {{{1, U("永久凍土の風よ……")}}, {-1, -1, -1}, {}}},
        {250, {{{14, U("＊フォース＊")}}, {64, 64, 196}, {}}},
        {300, {{{1, U("今こそ現れ、仇なすもの全てを氷結せよ！")}}, {-1, -1, -1}, {}}},
        {350, {{{14, U("＊＊ブリザード！！＊＊")}}, {64, 64, 255}, {SoundBlizzard}}},
        {400, {{{12, U("敵0は倒れた")}}, {64, 64, 255}, {SoundEnemyHit}}},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (const auto& [c, want] : expected) {
        SCOPED_TRACE(c);
        ASSERT_TRUE(seen.count(c));
        const Frame& got = seen.at(c);
        EXPECT_EQ(got.lines, want.lines);
        EXPECT_EQ(std::vector<int>(got.flash, got.flash + 3), std::vector<int>(want.flash, want.flash + 3));
        EXPECT_EQ(got.sounds, want.sounds);
    }
    EXPECT_EQ(Enemies[0].hp, 0);
    EXPECT_EQ(Party[0].skills[0].usesLeft, 0);
    EXPECT_EQ(FloatTexts().back().text, "9999");
}

// At the climax the line comes first, then the flash, then the sound.
std::vector<std::string> ClimaxOrder;
// Called when a line is pushed: records the flash's blue value and the number of sound calls so
// far at that moment.
void RecordClimax(int, const char*)
{
    ClimaxOrder.push_back("line flash=" + std::to_string(FlashColor[2]) +
                          " sounds=" + std::to_string(testkit::CallsNamed("PlaySoundHandle").size()));
}

TEST_F(PartyActionsTest, ClimaxLineComesBeforeItsFlashAndSound)
{
    ActionSlot slot = SkillSlotAction(SkillEfb, 1, TargetIdEnemies);
    // Starts the slot at frame 350, the climax, without running the chant before it.
    slot.frameCounter = 350;
    FlashColor[2] = 196;  // as left by frame 250
    ClimaxOrder.clear();
    MessagePushHook = &RecordClimax;
    ExecutePartyAction(slot, Party[0]);
    MessagePushHook = nullptr;
    // A blue of 196 and no sounds at push time show the line is pushed before the flash turns blue
    // 255 and before the blizzard sound plays.
    EXPECT_EQ(ClimaxOrder, std::vector<std::string>{"line flash=196 sounds=0"});
    EXPECT_EQ(FlashColor[2], 255);
    EXPECT_EQ(PlayedSounds(), std::vector<int>{SoundBlizzard});
}

}  // namespace

// Action order: the 40 slots of a turn, chain follows, guard and parry
// stances, initiative rolls and their draws, and the stable sort.
#include "game/battle/action_order.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "frame/sfmt.h"
#include "game/battle/combatant.h"
#include "game/battle/command_input.h"
#include "game/battle/tables.h"
#include "game/game_state.h"
#include "platform/test_backend.h"
#include "support/game_test.h"

namespace {

// Fixed seed for SfmtSeed, so one test can read the values ahead and then replay the same sequence
// into the code under test.
constexpr uint32_t Seed = 1234;

// Each test starts from GameTest's state, with command slots reset before anything is chosen.
class ActionOrderTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Without this reset, choices confirmed in an earlier test would still be in CommandSlots
        // when BuildActionOrder reads them.
        ResetCommandSlots();
    }

    // Wipes the whole record before setting fields, so statuses and skills from earlier tests
    // cannot leak in; hp 0 makes the member fallen.
    static void SetHero(int i, int hp, int agi, int agiBonus = 0)
    {
        Combatant& h = Party[i];
        h = Combatant{};
        h.side = 0;
        h.hp = hp;
        h.maxHp = 100;
        h.baseStats[StatAgi] = agi;
        h.statBonus[StatAgi] = agiBonus;
    }
    // Enemy counterpart of SetHero on side 1; an index that is never passed here stays as the
    // fixture left it and counts as absent in these tests.
    static void SetEnemy(int k, int hp, int agi)
    {
        Combatant& e = Enemies[k];
        e = Combatant{};
        e.side = 1;
        e.hp = hp;
        e.maxHp = 200;
        e.baseStats[StatAgi] = agi;
    }
    // Sets the member's command and skill cursors and target, and marks the choice confirmed;
    // unconfirmed slots keep whatever cursors they hold.
    static void Choose(int i, int command, int skillSlot, int target)
    {
        CommandSlots[i].commandCursor = command;
        CommandSlots[i].skillCursor = skillSlot;
        CommandSlots[i].target = target;
        CommandSlots[i].confirmed = 1;
    }
    static void Grant(int i, int slot, int skillId) { Party[i].skills[slot] = SkillSlot{1, skillId, 5}; }
    // The agility the tests expect the roll to use: base plus bonus, raised to at least 1, so
    // agility -5 counts as 1 and its half is 0.
    static int Effective(const Combatant& c)
    {
        const int v = c.baseStats[StatAgi] + c.statBonus[StatAgi];
        return v < 1 ? 1 : v;
    }
    // Linear scan of all slots; only used ones match, so a combatant without a slot gives null.
    static const ActionSlot* FindSlot(int side, int index)
    {
        for (const ActionSlot& a : ActionSlots) {
            if (a.used && a.side == side && a.index == index) return &a;
        }
        return nullptr;
    }
    // Where a used slot was filled before the sort: members by index, then enemies.
    static int Position(const ActionSlot& a) { return a.side == SideParty ? a.index : PartySize + a.index; }
    // Sums the used flags over the whole array, placeholders included.
    static int UsedSlots()
    {
        int n = 0;
        for (const ActionSlot& a : ActionSlots) n += a.used;
        return n;
    }
};

TEST_F(ActionOrderTest, SlotsOfMembersAndEnemies)
{
    SetHero(0, 50, 40);
    SetHero(1, 0, 40);  // fallen
    SetHero(2, 50, 40);
    // members 3 and 4 absent
    SetEnemy(0, 100, 30);
    SetEnemy(1, 0, 30);    // dead but present
    SetEnemy(3, 100, 30);  // enemy 2 absent
    Grant(2, 1, SkillIceWind);
    // Command 0 is an attack, yet the test expects the slot to keep skill slot 3 and target 6 as
    // chosen.
    Choose(0, 0, 3, 6);
    Choose(2, 1, 1, 8);
    // Member 1 is fallen and never confirmed, so this stale cursor must not turn its slot into
    // anything but an idle attack.
    CommandSlots[1].commandCursor = 2;  // a leftover from an earlier turn

    BuildActionOrder();

    const ActionSlot* m0 = FindSlot(0, 0);
    ASSERT_NE(m0, nullptr);
    EXPECT_EQ(m0->done, 0);
    EXPECT_EQ(m0->kind, ActionAttack);
    EXPECT_EQ(m0->skillSlot, 3);
    EXPECT_EQ(m0->target, 6);
    EXPECT_EQ(m0->frameCounter, 0);

    const ActionSlot* m2 = FindSlot(0, 2);
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m2->kind, ActionSkill);
    EXPECT_EQ(m2->skillSlot, 1);
    EXPECT_EQ(m2->target, 8);

    // Fallen and absent members hold slots that never run.
    for (int i : {1, 3, 4}) {
        const ActionSlot* s = FindSlot(0, i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->used, 1) << i;
        EXPECT_EQ(s->done, 1) << i;
        EXPECT_EQ(s->side, 0) << i;
        EXPECT_EQ(s->index, i) << i;
        EXPECT_EQ(s->kind, ActionAttack) << i;
        // Rolls are never below 0, so -1 puts these placeholders behind every real roll after the
        // descending sort.
        EXPECT_EQ(s->initiative, -1) << i;
    }
    // A dead enemy still gets a pending slot; an absent one none.
    for (int k : {0, 1, 3}) {
        const ActionSlot* s = FindSlot(1, k);
        ASSERT_NE(s, nullptr) << k;
        EXPECT_EQ(s->done, 0) << k;
        EXPECT_EQ(s->kind, ActionAttack) << k;
        // Agility 30 halves to 15 and rolls 15 to 30, so at least 15 whether the enemy is alive or
        // dead.
        EXPECT_GE(s->initiative, 15) << k;
    }
    // Enemy 2's place and all from 11 on stay unused: five members and three enemies.
    EXPECT_EQ(FindSlot(1, 2), nullptr);
    EXPECT_EQ(UsedSlots(), 8);

    // Array order is descending initiative, the idle slots at the back.
    for (int j = 1; j < ActionSlotCount; ++j) {
        EXPECT_GE(ActionSlots[j - 1].initiative, ActionSlots[j].initiative) << j;
    }
    // Members 0 and 2 and enemies 0, 1 and 3 roll, which is five slots; everything after them
    // holds -1.
    for (int j = 5; j < ActionSlotCount; ++j) EXPECT_EQ(ActionSlots[j].initiative, -1) << j;
}

TEST_F(ActionOrderTest, OneDrawPerActingSlotMembersFirst)
{
    const int memberAgi[5] = {55, 60, 11, 88, 30};
    // Member 4 gets a bonus of 9, so its effective agility is 39, its half 19 and its range 19 to
    // 38.
    for (int i = 0; i < 5; ++i) SetHero(i, 60, memberAgi[i], i == 4 ? 9 : 0);
    const int enemyAgi[4] = {88, 20, 50, 11};
    SetEnemy(0, 200, enemyAgi[0]);
    SetEnemy(1, 0, enemyAgi[1]);  // dead lords draw as well
    SetEnemy(2, 300, enemyAgi[2]);
    SetEnemy(3, 0, enemyAgi[3]);

    std::vector<uint32_t> draws;
    // Nine values, one per acting slot, read in the order the test expects them used: members 0 to
    // 4, then enemies 0 to 3.
    for (int n = 0; n < 9; ++n) draws.push_back(SfmtNext32());
    SfmtSeed(Seed);
    const uint64_t before = SfmtDrawCount;

    BuildActionOrder();

    EXPECT_EQ(SfmtDrawCount - before, 9u);
    for (int n = 0; n < 9; ++n) {
        const int side = n < 5 ? 0 : 1;
        const int index = n < 5 ? n : n - 5;
        const Combatant& c = side == 0 ? Party[index] : Enemies[index];
        // Worked example: agility 55 gives h = 27 and initiative 27 + draw % 28, which lies in 27
        // to 54.
        const int h = Effective(c) / 2;
        const int expected = h + static_cast<int>(draws[n] % static_cast<uint32_t>(h + 1));
        const ActionSlot* s = FindSlot(side, index);
        ASSERT_NE(s, nullptr) << n;
        EXPECT_EQ(s->initiative, expected) << "draw " << n;
    }
    // The next value of the sequence is untouched.
    SfmtSeed(Seed);
    for (int n = 0; n < 9; ++n) SfmtNext32();
    const uint32_t tenth = SfmtNext32();
    SfmtSeed(Seed);
    BuildActionOrder();
    // BuildActionOrder must consume exactly nine values, so the value after them is the tenth of
    // the replayed sequence.
    EXPECT_EQ(SfmtNext32(), tenth);
}

TEST_F(ActionOrderTest, FallenMembersAndAbsentEnemiesDrawNothing)
{
    SetHero(0, 10, 40);
    SetHero(1, 0, 40);
    SetHero(2, 10, 40);
    SetEnemy(0, 100, 30);
    const uint64_t before = SfmtDrawCount;
    BuildActionOrder();
    // Only members 0 and 2 and enemy 0 roll; fallen member 1, absent members 3 and 4 and absent
    // enemies draw nothing.
    EXPECT_EQ(SfmtDrawCount - before, 3u);
}

TEST_F(ActionOrderTest, InitiativeRangesByAgility)
{
    // Expected lowest and highest roll per agility: the half h = agility / 2 (at least 1 before
    // halving) up to 2h, for example 99 gives 49 to 98.
    const struct {
        int agi, lo, hi;
    } cases[] = {
        {11, 5, 10}, {55, 27, 54}, {88, 44, 88}, {99, 49, 98}, {1, 0, 0}, {-5, 0, 0},
    };
    for (const auto& c : cases) {
        SetEnemy(0, 100, c.agi);
        int lo = 1 << 30, hi = -1;
        const uint64_t before = SfmtDrawCount;
        // Each pass rebuilds the array so that only slot 0, enemy 0, is in use; SortByInitiative
        // then rolls that one slot, as the count of 3000 draws confirms.
        for (int n = 0; n < 3000; ++n) {
            for (ActionSlot& a : ActionSlots) a = ActionSlot{0, 1, 0, 0, 0, 0, 0, -1, 0};
            ActionSlots[0] = ActionSlot{1, 0, 1, 0, 0, 0, 0, 1, 0};
            SortByInitiative();
            lo = std::min(lo, ActionSlots[0].initiative);
            hi = std::max(hi, ActionSlots[0].initiative);
        }
        EXPECT_EQ(lo, c.lo) << "agi " << c.agi;
        EXPECT_EQ(hi, c.hi) << "agi " << c.agi;
        EXPECT_EQ(SfmtDrawCount - before, 3000u) << "agi " << c.agi;
    }
}

TEST_F(ActionOrderTest, TiesKeepMembersBeforeEnemiesInIndexOrder)
{
    // Agi 1 always rolls 0, so only the sort's stability decides.
    SetHero(0, 10, 1);
    // Member 2 is never set here, and in the expected order neither it nor absent members 4 or
    // enemies 1 and 3 appear.
    SetHero(1, 10, 1);
    SetHero(3, 10, 1);
    SetEnemy(0, 100, 1);
    SetEnemy(2, 100, 1);
    // Agility 200 halves to 100, so the roll of 100 to 200 beats every 0.
    SetEnemy(4, 100, 200);  // rolls 100 to 200: first
    const uint64_t before = SfmtDrawCount;
    BuildActionOrder();
    std::vector<int> order;
    for (const ActionSlot& a : ActionSlots) {
        // Placeholder slots hold -1 and are skipped; with five members, positions 0 to 4 are
        // members and enemy 4 is 9.
        if (a.initiative >= 0) order.push_back(Position(a));
    }
    // Enemy 4 leads on its roll; the five zeros keep their fill order: members 0, 1, 3, then
    // enemies 0 and 2 at 5 and 7.
    EXPECT_EQ(order, (std::vector<int>{9, 0, 1, 3, 5, 7}));
    EXPECT_EQ(SfmtDrawCount - before, 6u);
}

TEST_F(ActionOrderTest, FirstChainSkillLeadsAndOverridesOthers)
{
    for (int i = 0; i < 5; ++i) SetHero(i, i == 4 ? 0 : 50, 40);  // member 4 fallen
    Grant(1, 0, SkillDoubleAttack);                               // chain flag 1 only: no leader
    // Efb in slot 1 is what member 1 uses below, so the first chain skill chosen comes from member
    // 1.
    Grant(1, 1, SkillEfb);
    Grant(3, 0, SkillDragonHeart);
    Grant(0, 0, SkillParry);
    Choose(0, 1, 0, 0);                // parry
    Choose(1, 1, 1, TargetIdEnemies);  // leads
    Choose(2, 2, 0, 2);                // guard
    Choose(3, 1, 0, TargetIdParty);    // a second chain skill: follows
    // Stances left over from the last turn, to show that becoming a follower clears them although
    // members 0 and 2 chose parry and guard.
    Party[2].status[StatusGuard] = 1;  // from last turn
    Party[0].status[StatusParry] = 1;

    BuildActionOrder();

    const ActionSlot* leader = FindSlot(0, 1);
    EXPECT_EQ(leader->kind, ActionSkill);
    EXPECT_EQ(leader->skillSlot, 1);
    EXPECT_EQ(leader->target, TargetIdEnemies);
    for (int i : {0, 2, 3, 4}) {
        const ActionSlot* s = FindSlot(0, i);
        // Every other member, including member 3 with its own chain skill, turns into a follower
        // with skill slot and target zeroed.
        EXPECT_EQ(s->kind, ActionChainFollow) << i;
        EXPECT_EQ(s->skillSlot, 0) << i;
        EXPECT_EQ(s->target, 0) << i;
    }
    // Fallen member 4 follows as well, but its slot stays done and never runs.
    EXPECT_EQ(FindSlot(0, 4)->done, 1);
    // Followers neither guard nor parry.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Party[i].status[StatusGuard], 0) << i;
        EXPECT_EQ(Party[i].status[StatusParry], 0) << i;
    }
}

TEST_F(ActionOrderTest, NonChainSkillLeadsNobody)
{
    SetHero(0, 50, 40);
    SetHero(1, 50, 40);
    Grant(0, 0, SkillDoubleAttack);
    // Double attack, with only chain flag 1, is used alone here, so member 1's plain attack on
    // target 5 is left as chosen.
    Choose(0, 1, 0, 0);
    Choose(1, 0, 0, 5);
    BuildActionOrder();
    EXPECT_EQ(FindSlot(0, 0)->kind, ActionSkill);
    EXPECT_EQ(FindSlot(0, 1)->kind, ActionAttack);
    EXPECT_EQ(FindSlot(0, 1)->target, 5);
}

TEST_F(ActionOrderTest, GuardAndParryStancesForTheTurn)
{
    SetHero(0, 50, 40);
    SetHero(1, 50, 40);
    SetHero(2, 50, 40);
    SetHero(3, 0, 40);  // fallen: its old guard is cleared too
    Grant(1, 0, SkillProvoke);
    Grant(1, 1, SkillParry);
    Grant(2, 0, SkillParry);
    // Command 2 is guard; command 1 with Parry in the chosen skill slot sets the parry stance.
    Choose(0, 2, 0, 0);  // guard
    Choose(1, 1, 1, 1);  // parry from slot 1
    Choose(2, 0, 0, 5);  // attack; had guard and parry last turn
    Party[2].status[StatusGuard] = 1;
    Party[2].status[StatusParry] = 1;
    Party[3].status[StatusGuard] = 1;
    Party[0].status[StatusStun] = 1;
    Party[4].status[StatusGuard] = 3;  // absent record: left alone

    BuildActionOrder();

    // Guard becomes 1 for this turn, parry is cleared, and other statuses such as stun are left
    // alone.
    EXPECT_EQ(Party[0].status[StatusGuard], 1);
    EXPECT_EQ(Party[0].status[StatusParry], 0);
    EXPECT_EQ(Party[0].status[StatusStun], 1);
    EXPECT_EQ(Party[1].status[StatusGuard], 0);
    EXPECT_EQ(Party[1].status[StatusParry], 1);
    // Member 2 attacks this turn, so both of last turn's stances are cleared.
    EXPECT_EQ(Party[2].status[StatusGuard], 0);
    EXPECT_EQ(Party[2].status[StatusParry], 0);
    EXPECT_EQ(Party[3].status[StatusGuard], 0);
    EXPECT_EQ(Party[4].status[StatusGuard], 3);
}

TEST_F(ActionOrderTest, NextPendingActionInArrayOrder)
{
    // Before any order is built no slot is used, so there is nothing pending.
    EXPECT_EQ(NextPendingAction(), nullptr);
    SetHero(0, 0, 40);
    SetHero(1, 50, 40);
    SetEnemy(0, 100, 30);
    BuildActionOrder();
    ActionSlot* first = NextPendingAction();
    ASSERT_NE(first, nullptr);
    // Member 0 is fallen and sorts behind, so member 1 and enemy 0 take array positions 0 and 1 in
    // initiative order.
    EXPECT_EQ(first, &ActionSlots[0]);
    EXPECT_EQ(first->done, 0);
    first->done = 1;
    ActionSlot* second = NextPendingAction();
    ASSERT_EQ(second, &ActionSlots[1]);
    second->done = 1;
    EXPECT_EQ(NextPendingAction(), nullptr);

    // The reset leaves every slot unused with initiative 0, not the -1 of a built order.
    ResetActionOrderState();
    for (const ActionSlot& a : ActionSlots) {
        EXPECT_EQ(a.used, 0);
        EXPECT_EQ(a.initiative, 0);
    }
}

}  // namespace

/*
 * Tests the battle execution phase (RunExecutePhase), the defeat checks and SettleWaveVictory
 * against shared global state: ActionSlots, Phases, Party and Enemies, CommandSlots, the SFMT
 * generator and the pushed message lines. SetSlots and EnterExecution build a mid-turn state. Each
 * test then calls RunExecutePhase one frame at a time. It checks the logged lines, which phases
 * ended up enabled with a zeroed counter, how many times music was stopped and how many random
 * draws were taken. Settlement tests call SettleWaveVictory directly and check bonuses, HP,
 * statuses and the heal text it leaves in EffectPool.
 */
#include "game/battle/execution.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/effects.h"
#include "frame/sfmt.h"
#include "frame/sound.h"
#include "game/battle/action_order.h"
#include "game/battle/combatant.h"
#include "game/battle/command_input.h"
#include "game/battle/phases.h"
#include "game/battle/tables.h"
#include "game/battle/waves.h"
#include "support/game_test.h"

namespace {

// One planned slot. side 0 picks Party[index] and anything else picks Enemies[index]; kind is the
// action kind, left 0 for enemy slots.
struct SlotPlan {
    int side;
    int index;
    int kind;
};

// The turn's slots in execution order; the rest not in use.
void SetSlots(std::initializer_list<SlotPlan> plans)
{
    // Every slot is first reset to an empty record marked done with initiative -1, so nothing from
    // an earlier setup stays pending.
    for (int i = 0; i < ActionSlotCount; ++i) {
        ActionSlots[i] = ActionSlot{};
        ActionSlots[i].done = 1;
        ActionSlots[i].initiative = -1;
    }
    // The planned slots fill the array from index 0 in the order given, so array position is the
    // execution order.
    int i = 0;
    for (const SlotPlan& s : plans) {
        ActionSlot& slot = ActionSlots[i++];
        slot.used = 1;
        slot.done = 0;
        slot.side = s.side;
        slot.index = s.index;
        slot.kind = s.kind;
        // Party actors aim at target id 5, which names enemy 0, and enemies aim at 0, which is
        // hero 0.
        slot.target = s.side == 0 ? 5 : 0;
        // All planned slots share one initiative, so nothing but their position separates them.
        slot.initiative = 10;
    }
}

// Mid-turn: walk-in long over, execution on, and the input phases left on
// to show they are switched off.
void EnterExecution()
{
    // The three input phases are switched on so each test can check that the execution phase turns
    // them off.
    for (int p : {PhaseWalkIn, PhaseTargetChoice, PhaseCommandInput, PhaseExecution}) Phases[p].enabled = 1;
    // Counters of 9 on the three ending phases let a test see that the one it enables is restarted
    // at 0.
    Phases[PhaseNextWave].frameCounter = 9;
    Phases[PhaseFinalVictory].frameCounter = 9;
    Phases[PhaseGameOver].frameCounter = 9;
}

// Counts StopCurrentMusic calls recorded since the last testkit::ClearCalls.
int MusicStops()
{
    return static_cast<int>(testkit::CallsNamed("StopCurrentMusic").size());
}

class ExecutionTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseFakeSoundHandles();
        WaveNumber = 1;
        // Calls are cleared after setup so MusicStops counts only what the test itself triggers.
        testkit::ClearCalls();
    }
    // Collects every pushed message line as a (number, text) pair.
    PushedLines log;
};

// ---------------------------------------------------------------------------
// Who still stands

TEST_F(ExecutionTest, DefeatTestsNeedARecordThatExistsAndLives)
{
    // HP without max HP is no combatant.
    Party[0].hp = 50;
    // Both records have HP 50 but no max HP, so both sides still count as defeated.
    Enemies[0].hp = 50;
    EXPECT_TRUE(IsPartyDefeated());
    EXPECT_TRUE(AreEnemiesDefeated());

    // Records that exist but have 0 HP do not keep a side standing either.
    PutHero(1, "B", 0);
    PutEnemy(1, EnemyWind, 0);
    EXPECT_TRUE(IsPartyDefeated());
    EXPECT_TRUE(AreEnemiesDefeated());

    // A living hero at index 4 and a living enemy at index 5 are enough: the checks reach that far
    // into each array.
    PutHero(4, "E", 1);
    PutEnemy(5, EnemyTentacle, 1);
    EXPECT_FALSE(IsPartyDefeated());
    EXPECT_FALSE(AreEnemiesDefeated());
}

// ---------------------------------------------------------------------------
// Outcomes

TEST_F(ExecutionTest, WipeOutIsTestedBeforeVictory)
{
    // Both sides are down at once. The hero carries two after-heal preparations that a settlement
    // would spend.
    Combatant& hero = PutHero(0, "A", 0);
    hero.status[StatusAfterHeal] = 2;
    PutEnemy(0, EnemyWind, 0);
    SetSlots({{1, 0, 0}});
    EnterExecution();

    RunExecutePhase();

    // The wipe-out line alone, with 12 as its number; there is no victory line even though every
    // enemy has fallen too.
    const std::vector<std::pair<int, std::string>> expected = {{12, Utf8(u8"パーティは全滅した……")}};
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(Phases[PhaseGameOver].enabled, 1);
    EXPECT_EQ(Phases[PhaseGameOver].frameCounter, 0);
    for (int p :
         {PhaseExecution, PhaseWalkIn, PhaseCommandInput, PhaseTargetChoice, PhaseNextWave, PhaseFinalVictory}) {
        EXPECT_EQ(Phases[p].enabled, 0) << "phase " << p;
    }
    EXPECT_EQ(MusicStops(), 1);
    // No settlement and no fallen line for the pending slot.
    EXPECT_EQ(hero.hp, 0);
    // The statuses are untouched, which shows no settlement ran (SettleWaveVictory clears every
    // status).
    EXPECT_EQ(hero.status[StatusAfterHeal], 2);
    // The pending enemy slot is neither run nor marked done.
    EXPECT_EQ(ActionSlots[0].done, 0);
}

// Waves 1 and 2 open the next-wave phase. Wave 3 opens the final victory phase and is the only
// case that stops the music.
TEST_F(ExecutionTest, VictoryLeadsToTheNextWaveOrAfterTheThirdToTheFinalVictory)
{
    struct {
        int wave;
        int phaseOn;
        int phaseOff;
        int musicStops;
    } cases[] = {
        {1, PhaseNextWave, PhaseFinalVictory, 0},
        {2, PhaseNextWave, PhaseFinalVictory, 0},
        {3, PhaseFinalVictory, PhaseNextWave, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wave " << c.wave);
        // Each case restarts from a clean game state and an empty call and line log.
        testkit::Reset();
        ResetGameState();
        testkit::ClearCalls();
        log.clear();
        WaveNumber = c.wave;
        Combatant& hero = PutHero(0, "A", 100);
        // An Atk bonus of 20 and a double-attack stance, so settlement can be seen dividing the
        // bonus (20/5 = 4) and clearing the status.
        hero.statBonus[StatAtk] = 20;
        hero.status[StatusDoubleAttack] = 1;
        PutEnemy(0, EnemyWind, 0);
        PutEnemy(1, EnemyFire, 0);
        // The member whose blow decided the wave is still mid-action.
        SetSlots({{0, 0, ActionAttack}, {1, 1, 0}});
        // A frame counter of 14 and an x of 123 mark the hero's interrupted action; both must be
        // unchanged after the frame.
        ActionSlots[0].frameCounter = 14;
        hero.x = 123.0;
        EnterExecution();

        RunExecutePhase();

        const std::vector<std::pair<int, std::string>> expected = {{1, Utf8(u8"勝利した！")}};
        EXPECT_EQ(log.lines(), expected);
        EXPECT_EQ(Phases[c.phaseOn].enabled, 1);
        EXPECT_EQ(Phases[c.phaseOn].frameCounter, 0);
        EXPECT_EQ(Phases[c.phaseOff].enabled, 0);
        for (int p : {PhaseExecution, PhaseWalkIn, PhaseCommandInput, PhaseTargetChoice, PhaseGameOver}) {
            EXPECT_EQ(Phases[p].enabled, 0) << "phase " << p;
        }
        EXPECT_EQ(MusicStops(), c.musicStops);
        // Settled, and the interrupted action got no further frame.
        EXPECT_EQ(hero.statBonus[StatAtk], 4);
        EXPECT_EQ(hero.status[StatusDoubleAttack], 0);
        EXPECT_EQ(ActionSlots[0].frameCounter, 14);
        EXPECT_EQ(ActionSlots[0].done, 0);
        EXPECT_EQ(hero.x, 123.0);
    }
}

TEST_F(ExecutionTest, TheFrameAfterAFellingBlowEndsTheBattle)
{
    // Hero Agi 1: the strike's second hit draw is always 0, so it hits unless
    // the first is 0 too.
    Combatant& hero = PutHero(0, "A", 1);
    // Enemy 0 with 240 HP acts twice against a hero with 1 HP.
    hero.baseStats[StatAgi] = 1;
    PutEnemy(0, EnemyEarth, 240);
    SetSlots({{1, 0, 0}, {1, 0, 0}});
    EnterExecution();
    std::vector<uint32_t> r;
    // Starting at seed 5, searches for the first seed whose second draw mod 131 is nonzero, then
    // reseeds so the phase consumes that same sequence.
    for (uint32_t seed = 5;; ++seed) {
        SfmtSeed(seed);
        r = {SfmtNext32(), SfmtNext32()};
        if (r[1] % 131 != 0) {
            SfmtSeed(seed);
            break;
        }
    }

    RunExecutePhase();
    EXPECT_EQ(hero.hp, 0);
    // The first frame runs the enemy's first slot and fells the hero; the battle is not yet
    // decided on that frame.
    EXPECT_EQ(ActionSlots[0].frameCounter, 1);
    EXPECT_EQ(MusicStops(), 0);

    log.clear();
    // The draw count is saved so the test can show the deciding frame takes no random draws.
    const uint64_t before = SfmtDrawCount;
    RunExecutePhase();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], std::make_pair(12, Utf8(u8"パーティは全滅した……")));
    // On the next frame the wipe-out is declared before either slot advances: slot 0 stays at
    // frame 1 and slot 1 never starts.
    EXPECT_EQ(ActionSlots[0].frameCounter, 1);
    EXPECT_EQ(ActionSlots[1].frameCounter, 0);
    EXPECT_EQ(SfmtDrawCount, before);
    EXPECT_EQ(Phases[PhaseGameOver].enabled, 1);
    EXPECT_EQ(MusicStops(), 1);
}

// ---------------------------------------------------------------------------
// Running the turn

TEST_F(ExecutionTest, FallenActorsTakeOneFrameEachForTheirLine)
{
    // Hero B and enemy 0 have fallen and enemy 1 stands, giving two fallen actors ahead of one
    // living one.
    PutHero(0, "A", 100);
    PutHero(1, "B", 0);
    PutEnemy(0, EnemyWind, 0);
    PutEnemy(1, EnemyEarth, 240);
    SetSlots({{0, 1, ActionAttack}, {1, 0, 0}, {1, 1, 0}});
    EnterExecution();

    RunExecutePhase();
    EXPECT_EQ(log.lines(), (std::vector<std::pair<int, std::string>>{{1, Utf8(u8"Bは倒れている")}}));
    EXPECT_EQ(ActionSlots[0].done, 1);
    // A fallen actor's slot is marked done within one frame, logs only its fallen line and its
    // counter stays 0.
    EXPECT_EQ(ActionSlots[0].frameCounter, 0);
    EXPECT_EQ(ActionSlots[1].done, 0);

    log.clear();
    RunExecutePhase();
    EXPECT_EQ(log.lines(), (std::vector<std::pair<int, std::string>>{{1, Utf8(u8"風のロスカナは倒れている")}}));
    EXPECT_EQ(ActionSlots[1].done, 1);
    EXPECT_EQ(ActionSlots[2].frameCounter, 0);

    log.clear();
    RunExecutePhase();
    ASSERT_GE(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], std::make_pair(1, Utf8(u8"土のグロンドの行動")));
    // Only on the third frame does the living enemy start its action: its first frame logs its
    // action line and raises its turnCount to 1.
    EXPECT_EQ(ActionSlots[2].frameCounter, 1);
    EXPECT_EQ(Enemies[1].turnCount, 1);
    EXPECT_EQ(Phases[PhaseExecution].enabled, 1);
}

TEST_F(ExecutionTest, ATentacleSummonedIntoAPendingRecordActsInTheSameTurn)
{
    PutHero(0, "A", 100);
    // With turnCount 2 the demon king's next action is its third, the summons.
    Combatant& lord = PutEnemy(0, EnemyDemonKing);
    lord.turnCount = 2;             // its next turn is the third: the summons
    PutEnemy(1, EnemyTentacle, 0);  // fallen earlier, its slot still to come
    SetSlots({{1, 0, 0}, {1, 1, 0}});
    EnterExecution();

    // Runs frame by frame until execution ends, capped at 200 frames so a phase that never ends
    // fails instead of hanging.
    for (int frame = 0; frame < 200 && Phases[PhaseExecution].enabled != 0; ++frame) RunExecutePhase();

    EXPECT_EQ(Phases[PhaseCommandInput].enabled, 1);
    const std::vector<std::string> texts = log.texts();
    // Takes at most the first four texts so a short log still compares instead of running past its
    // end.
    const std::vector<std::string> opening(texts.begin(), texts.begin() + std::min<size_t>(texts.size(), 4));
    EXPECT_EQ(opening,
              (std::vector<std::string>{Utf8(u8"魔王の行動"), Utf8(u8"魔王は奇妙な身振りをした"),
                                        Utf8(u8"おぞましき触手が召喚された"), Utf8(u8"おぞましき触手の行動")}));
    for (const std::string& text : texts) EXPECT_EQ(text.find(Utf8(u8"倒れている")), std::string::npos) << text;
    // The summons refills the fallen record 1 to its table HP, so its pending slot later runs as a
    // living actor.
    EXPECT_EQ(Enemies[1].hp, EnemyTable[EnemyTentacle].hp);
    EXPECT_EQ(Enemies[1].turnCount, 1);
    EXPECT_EQ(ActionSlots[1].done, 1);
}

TEST_F(ExecutionTest, ALivingMemberActsThroughItsExecutor)
{
    PutHero(0, "A", 100);
    PutEnemy(0, EnemyEarth, 240);
    SetSlots({{0, 0, ActionGuard}});
    EnterExecution();

    RunExecutePhase();
    EXPECT_EQ(ActionSlots[0].frameCounter, 1);
    for (const auto& line : log.lines()) EXPECT_EQ(line.second.find(Utf8(u8"倒れている")), std::string::npos);
}

// Both slots are already done, so this frame only closes the turn.
TEST_F(ExecutionTest, EndOfTurnReturnsToCommandInputKeepingCursors)
{
    Combatant& hero = PutHero(0, "A", 100);
    hero.status[StatusGuard] = 1;
    PutEnemy(0, EnemyEarth, 240);
    SetSlots({{0, 0, ActionGuard}, {1, 0, 0}});
    ActionSlots[0].done = 1;
    ActionSlots[1].done = 1;
    // All five command slots are confirmed, in a submenu, with cursors and a target set, to show
    // what the turn's end resets and what it keeps.
    for (int i = 0; i < 5; ++i) {
        CommandSlots[i].confirmed = 1;
        CommandSlots[i].member = i;
        CommandSlots[i].commandCursor = 2;
        CommandSlots[i].skillCursor = 1;
        CommandSlots[i].menuLevel = 1;
        CommandSlots[i].target = 7;
    }
    EnterExecution();
    // Command input starts off with counter 9 to show it is switched on and restarted at 0.
    Phases[PhaseCommandInput].enabled = 0;
    Phases[PhaseCommandInput].frameCounter = 9;
    const uint64_t before = SfmtDrawCount;

    RunExecutePhase();

    EXPECT_EQ(Phases[PhaseExecution].enabled, 0);
    EXPECT_EQ(Phases[PhaseCommandInput].enabled, 1);
    EXPECT_EQ(Phases[PhaseCommandInput].frameCounter, 0);
    // Confirmation and menu level are reset, while the command cursor, skill cursor and target
    // carry over to the next input.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CommandSlots[i].confirmed, 0);
        EXPECT_EQ(CommandSlots[i].menuLevel, 0);
        EXPECT_EQ(CommandSlots[i].commandCursor, 2);
        EXPECT_EQ(CommandSlots[i].skillCursor, 1);
        EXPECT_EQ(CommandSlots[i].target, 7);
    }
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(SfmtDrawCount, before);
    EXPECT_EQ(MusicStops(), 0);
    // The turn's stance stays until the next order is built.
    EXPECT_EQ(hero.status[StatusGuard], 1);
}

// ---------------------------------------------------------------------------
// Settlement

TEST_F(ExecutionTest, SettlementDividesBonusesByFiveTowardZero)
{
    // Truncation toward zero: 33/5 = 6, -7/5 = -1, -33/5 = -6 and 4/5 = 0.
    const int before[8] = {20, 33, 4, 5, -7, -33, -4, 0};
    const int after[8] = {4, 6, 0, 1, -1, -6, 0, 0};
    PutHero(0, "A", 100);
    PutHero(1, "B", 0);  // fallen members settle too
    // k/4 picks hero 0 or 1 and k%4 the stat index, so each hero gets four bonuses.
    for (int k = 0; k < 8; ++k) Party[k / 4].statBonus[k % 4] = before[k];

    SettleWaveVictory();

    for (int k = 0; k < 8; ++k) EXPECT_EQ(Party[k / 4].statBonus[k % 4], after[k]) << before[k];
}

TEST_F(ExecutionTest, SettlementHealsPerPreparationAndClearsEveryStatus)
{
    // Worked values: two preparations lift a fallen hero from 0 to 110 of 140; one preparation on
    // 100 of 140 stops at the cap; none leaves the hero at 0.
    struct {
        int hp, maxHp, preparations, hpAfter;
    } cases[] = {
        {0, 140, 2, 110},    // fallen, back on its feet
        {100, 140, 1, 140},  // capped at max HP
        {0, 140, 0, 0},      // no preparation: stays fallen
        {50, 60, 3, 60},
    };
    for (int i = 0; i < 4; ++i) {
        Combatant& hero = PutHero(i, "H", cases[i].hp);
        hero.maxHp = cases[i].maxHp;
        // Each status gets a distinct nonzero value 1+s, so any status left uncleared fails the
        // check. After-heal is then overwritten with the case's preparation count.
        for (int s = 0; s < StatusCount; ++s) hero.status[s] = 1 + s;
        hero.status[StatusAfterHeal] = cases[i].preparations;
    }
    // Member 4 does not exist and is left alone.
    Party[4].status[StatusTaunt] = 30;
    Party[4].statBonus[StatDef] = 20;

    SettleWaveVictory();

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Party[i].hp, cases[i].hpAfter);
        for (int s = 0; s < StatusCount; ++s) EXPECT_EQ(Party[i].status[s], 0) << "status " << s;
    }
    EXPECT_EQ(Party[4].status[StatusTaunt], 30);
    EXPECT_EQ(Party[4].statBonus[StatDef], 20);
    // The heal shows its full amount in cyan over the fallen member.
    bool sawHealText = false;
    for (const Effect& e : EffectPool) {
        // Looks for a used text effect reading 110 in colour 14: the full heal of case 0.
        if (e.used && e.kind == EffectText && std::strcmp(e.text, "110") == 0 && e.color == 14) sawHealText = true;
    }
    EXPECT_TRUE(sawHealText);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace

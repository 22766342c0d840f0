// The phase table: flags, counters and the runner's pass rules.
#include "game/battle/phases.h"

#include <gtest/gtest.h>

#include "game/battle/combatant.h"
#include "support/game_test.h"

namespace {

class PhaseRunnerTest : public GameTest {
protected:
    // GameTest::SetUp runs first, and ClearPhases comes after it, so every test starts from an
    // all-zero phase table whatever the base setup switched on.
    void SetUp() override
    {
        GameTest::SetUp();
        ClearPhases();
    }
};

TEST_F(PhaseRunnerTest, EnableSetsExclusiveOnlyForInputWalkInAndGameOver)
{
    // The expected table marks indices 1, 4, 5 and 6 as exclusive and every other index as not.
    const int expectedExclusive[PhaseCount] = {0, 1, 0, 0, 1, 1, 1, 0};
    for (int p = 0; p < PhaseCount; ++p) {
        // A non-zero counter is planted first so the check below proves EnablePhase restarts it at
        // 0.
        Phases[p].frameCounter = 37;
        EnablePhase(p);
        EXPECT_EQ(Phases[p].enabled, 1) << "phase " << p;
        EXPECT_EQ(Phases[p].exclusive, expectedExclusive[p]) << "phase " << p;
        EXPECT_EQ(Phases[p].frameCounter, 0) << "phase " << p;
        // Disabling clears both flags, but this test does not look at the counter afterwards.
        DisablePhase(p);
        EXPECT_EQ(Phases[p].enabled, 0) << "phase " << p;
        EXPECT_EQ(Phases[p].exclusive, 0) << "phase " << p;
    }
}

TEST_F(PhaseRunnerTest, ClearZeroesEveryRecord)
{
    // Every phase is switched on, which also sets the exclusive flags, so the clear has something
    // to wipe in each field.
    for (int p = 0; p < PhaseCount; ++p) {
        EnablePhase(p);
        Phases[p].frameCounter = 9;
    }
    ClearPhases();
    for (int p = 0; p < PhaseCount; ++p) {
        EXPECT_EQ(Phases[p].enabled, 0);
        EXPECT_EQ(Phases[p].exclusive, 0);
        EXPECT_EQ(Phases[p].frameCounter, 0);
    }
}

TEST_F(PhaseRunnerTest, DisabledPhaseKeepsCounterAndReEnabledRestartsAtOne)
{
    EnablePhase(PhaseStars);
    // Each pass adds one to an enabled phase's counter: five passes give 5.
    for (int i = 0; i < 5; ++i) RunPhases();
    EXPECT_EQ(Phases[PhaseStars].frameCounter, 5);

    DisablePhase(PhaseStars);
    // Two passes over a disabled phase leave its counter untouched at 5.
    RunPhases();
    RunPhases();
    EXPECT_EQ(Phases[PhaseStars].frameCounter, 5);

    // Re-enabling sets the counter back to 0, so one pass brings it to 1 rather than 6.
    EnablePhase(PhaseStars);
    RunPhases();
    EXPECT_EQ(Phases[PhaseStars].frameCounter, 1);
}

TEST_F(PhaseRunnerTest, ExclusivePhaseEndsPassEvenWhenItSwitchedItselfOff)
{
    // Nobody present: the walk-in finishes on its first frame, switches
    // itself off and command input on.
    EnablePhase(PhaseStars);
    // Stars sits below the walk-in, so it still runs in the pass the walk-in ends.
    EnablePhase(PhaseWalkIn);
    EnablePhase(PhaseNextWave);
    Phases[PhaseNextWave].frameCounter = -100;  // far from its 21st frame

    // Whether the pass stops depends on the walk-in having been exclusive as it started, not on
    // the flags it leaves behind.
    RunPhases();
    EXPECT_EQ(Phases[PhaseStars].frameCounter, 1);
    EXPECT_EQ(Phases[PhaseWalkIn].enabled, 0);
    EXPECT_EQ(Phases[PhaseWalkIn].frameCounter, 1);
    EXPECT_EQ(Phases[PhaseCommandInput].enabled, 1);
    // Neither the phase behind the walk-in nor the one it switched on ran.
    EXPECT_EQ(Phases[PhaseNextWave].frameCounter, -100);
    EXPECT_EQ(Phases[PhaseCommandInput].frameCounter, 0);

    // Once the walk-in is off, the next pass reaches both the next wave and command input, and
    // each gains one.
    RunPhases();
    EXPECT_EQ(Phases[PhaseNextWave].frameCounter, -99);
    EXPECT_EQ(Phases[PhaseCommandInput].frameCounter, 1);
}

TEST_F(PhaseRunnerTest, ExclusivePhaseHoldsBackLaterPhases)
{
    // A hero far from home keeps the walk-in going.
    Party[0].maxHp = Party[0].hp = 10;
    // The hero starts at (320, 240) with its home at (0, 0), far enough that ten frames do not
    // bring it home.
    Party[0].x = 320;
    Party[0].y = 240;
    Party[0].homeX = 0;
    Party[0].homeY = 0;
    EnablePhase(PhaseWalkIn);
    EnablePhase(PhaseFinalVictory);
    for (int i = 0; i < 10; ++i) RunPhases();
    // Ten passes leave final victory at 0 because the still-exclusive walk-in ends every pass
    // before it.
    EXPECT_EQ(Phases[PhaseWalkIn].frameCounter, 10);
    EXPECT_EQ(Phases[PhaseFinalVictory].frameCounter, 0);
}

TEST_F(PhaseRunnerTest, PhaseSwitchedOnBelowTheRunningOneWaitsForNextFrame)
{
    // The next wave switches the walk-in (a lower index) on in its 21st frame.
    EnablePhase(PhaseNextWave);
    // With 20 already counted, the next pass is its 21st frame.
    Phases[PhaseNextWave].frameCounter = 20;
    RunPhases();
    EXPECT_EQ(Phases[PhaseNextWave].enabled, 0);
    EXPECT_EQ(Phases[PhaseWalkIn].enabled, 1);
    // The walk-in has a lower index, so the pass has already gone past it and its fresh counter
    // stays at 0 until the next pass.
    EXPECT_EQ(Phases[PhaseWalkIn].frameCounter, 0);
    RunPhases();
    EXPECT_EQ(Phases[PhaseWalkIn].frameCounter, 1);
}

TEST_F(PhaseRunnerTest, BattleIsOverWhileGameOverOrFinalVictoryIsOn)
{
    for (int p = 0; p < PhaseCount; ++p) {
        // Each phase is tried alone, so no other flag can sway the answer.
        ClearPhases();
        EnablePhase(p);
        const bool over = p == PhaseGameOver || p == PhaseFinalVictory;
        EXPECT_EQ(IsBattleOver(), over) << "phase " << p;
    }
    // With nothing enabled, the battle is not over.
    ClearPhases();
    EXPECT_FALSE(IsBattleOver());
}

}  // namespace

// The battle's phase table and its runner.
#pragma once

#include <cstdint>

// Per-phase flags read by RunPhases. enabled and exclusive hold 0 or 1. frameCounter counts the
// frames run since the last EnablePhase, so the first run sees 1.
struct PhaseState {
    int32_t enabled;
    int32_t exclusive;
    int32_t frameCounter;
};

// Each value is an index into Phases and PhaseHandlers, and this order is also the run order.
enum BattlePhase {
    PhaseStars = 0,
    PhaseWalkIn = 1,
    PhaseFinalVictory = 2,
    PhaseNextWave = 3,
    PhaseTargetChoice = 4,
    PhaseCommandInput = 5,
    PhaseGameOver = 6,
    PhaseExecution = 7,
};
constexpr int PhaseCount = 8;

extern PhaseState Phases[PhaseCount];

void ClearPhases();
void EnablePhase(int phase);
void DisablePhase(int phase);
void RunPhases();
bool IsBattleOver();

void ResetPhasesState();

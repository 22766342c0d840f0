#include "game/battle/phases.h"

#include "frame/stars.h"
#include "game/battle/battle_scene.h"
#include "game/battle/command_input.h"
#include "game/battle/execution.h"
#include "game/battle/target_choice.h"

PhaseState Phases[PhaseCount];

namespace {

using PhaseHandler = void (*)();

// Index order is the run order.
const PhaseHandler PhaseHandlers[PhaseCount] = {
    UpdateStars,           // PhaseStars
    RunWalkInPhase,        // PhaseWalkIn
    RunFinalVictoryPhase,  // PhaseFinalVictory
    RunNextWavePhase,      // PhaseNextWave
    RunTargetPhase,        // PhaseTargetChoice
    RunCommandPhase,       // PhaseCommandInput
    RunGameOverPhase,      // PhaseGameOver
    RunExecutePhase,       // PhaseExecution
};

bool IsExclusivePhase(int phase)
{
    return phase == PhaseWalkIn || phase == PhaseTargetChoice || phase == PhaseCommandInput || phase == PhaseGameOver;
}

bool IsValidPhase(int phase)
{
    return phase >= 0 && phase < PhaseCount;
}

}  // namespace

void ClearPhases()
{
    for (PhaseState& p : Phases) p = PhaseState{};
}

void EnablePhase(int phase)
{
    if (!IsValidPhase(phase)) return;
    Phases[phase].enabled = 1;
    Phases[phase].exclusive = IsExclusivePhase(phase) ? 1 : 0;
    Phases[phase].frameCounter = 0;
}

void DisablePhase(int phase)
{
    if (!IsValidPhase(phase)) return;
    // The counter stays: handlers and the draw may still read it.
    Phases[phase].enabled = 0;
    Phases[phase].exclusive = 0;
}

void RunPhases()
{
    for (int i = 0; i < PhaseCount; ++i) {
        PhaseState& p = Phases[i];
        if (p.enabled == 0) continue;
        ++p.frameCounter;
        // Noted before the handler: a phase that switches itself off still
        // ends this pass.
        const int exclusive = p.exclusive;
        PhaseHandlers[i]();
        if (exclusive == 1) break;
    }
}

bool IsBattleOver()
{
    return Phases[PhaseGameOver].enabled != 0 || Phases[PhaseFinalVictory].enabled != 0;
}

void ResetPhasesState()
{
    ClearPhases();
}

/*
 * Runs one frame of the execution phase. Before every frame of an action, it checks for a
 * wiped-out party, then for defeated enemies. It ends the turn when no action is pending;
 * otherwise it hands the current slot to the party or enemy runner. A won wave pays out After
 * Heal, clears statuses, shrinks bonuses, and opens the next wave or the final victory.
 */
#include "game/battle/execution.h"

#include "frame/message_log.h"
#include "frame/text.h"
#include "game/battle/action_order.h"
#include "game/battle/combatant.h"
#include "game/battle/command_input.h"
#include "game/battle/damage.h"
#include "game/battle/enemy_behaviour.h"
#include "game/battle/party_actions.h"
#include "game/battle/phases.h"
#include "game/battle/waves.h"
#include "platform/kit.h"

namespace {

constexpr int LastWave = 3;
constexpr int AfterHealPerPreparation = 55;

// The turn is over either way: nothing of it may run on.
void StopTurnPhases()
{
    DisablePhase(PhaseExecution);
    DisablePhase(PhaseWalkIn);
    DisablePhase(PhaseCommandInput);
    DisablePhase(PhaseTargetChoice);
}

}  // namespace

void SettleWaveVictory()
{
    for (Combatant& member : Party) {
        if (!IsPresent(member)) continue;
        // After Heal must be read before the statuses are cleared below. Example: two preparations
        // heal 110.
        const int preparations = member.status[StatusAfterHeal];
        if (preparations > 0) HitOrHealMember(member, AfterHealPerPreparation * preparations, 1);
        for (int32_t& status : member.status) status = 0;
        // Bonuses fade between waves; C++ division truncates toward zero, as wanted.
        for (int32_t& bonus : member.statBonus) bonus /= 5;
    }
}

void RunExecutePhase()
{
    ActionSlot* slot = NextPendingAction();

    // A wiped-out party loses even if its last blow felled the last enemy.
    if (IsPartyDefeated()) {
        PushMessageColored(ColorLightRed, "パーティは全滅した……");
        StopTurnPhases();
        EnablePhase(PhaseGameOver);
        StopCurrentMusic();
        return;
    }

    if (AreEnemiesDefeated()) {
        PushMessage("勝利した！");
        StopTurnPhases();
        SettleWaveVictory();
        // Waves 1 and 2 go on to the next wave; wave 3 ends the battle.
        if (WaveNumber < LastWave) {
            EnablePhase(PhaseNextWave);
        } else {
            StopCurrentMusic();
            EnablePhase(PhaseFinalVictory);
        }
        return;
    }

    // No action is left: the turn is done, so the command flags are cleared and command input
    // reopens.
    if (slot == nullptr) {
        DisablePhase(PhaseExecution);
        ClearCommandFlags();
        EnablePhase(PhaseCommandInput);
        return;
    }

    if (slot->side == SideParty) {
        Combatant& member = Party[slot->index];
        // A fallen actor loses its action, but the slot is still marked done so the order moves
        // on.
        if (Stands(member)) {
            ExecutePartyAction(*slot, member);
        } else {
            PushMessageFormat("%sは倒れている", member.name);
            slot->done = 1;
        }
    } else if (slot->side == SideEnemy) {
        Combatant& enemy = Enemies[slot->index];
        if (Stands(enemy)) {
            ExecuteEnemyAction(*slot, enemy);
        } else {
            PushMessageFormat("%sは倒れている", enemy.name);
            slot->done = 1;
        }
    }
}

/*
 * Resets each module's mutable state one after another. ConnectGame comes last, so the loop's
 * hooks are set after the frame state has already been reset.
 */
#include "game/game_state.h"

#include "frame/frame_state.h"
#include "game/battle/action_order.h"
#include "game/battle/battle_draw.h"
#include "game/battle/combatant.h"
#include "game/battle/command_input.h"
#include "game/battle/phases.h"
#include "game/battle/waves.h"
#include "game/endings/ending.h"
#include "game/endings/time_over.h"
#include "game/game.h"
#include "game/select/select.h"
#include "game/tiles.h"

void ResetGameState()
{
    ResetFrameState();
    ResetGameFlowState();
    ResetTilesState();
    ResetCombatantsState();
    ResetSelectState();
    ResetPhasesState();
    ResetTimeOverState();
    ResetWavesState();
    ResetBattleDrawState();
    ResetCommandInputState();
    ResetActionOrderState();
    ResetEndingState();
    ConnectGame();
}

/*
 * Resets the whole game in one call. It first resets the frame services in the same order as
 * ResetFrameState, then every battle module: combatants, selection, phases, scene, waves, drawing,
 * command input, action order and the ending. Game hooks and the message push hook are kept.
 */
#include "frame/game_state.h"

#include "battle/action_order.h"
#include "battle/battle_draw.h"
#include "battle/battle_scene.h"
#include "battle/combatant.h"
#include "battle/command_input.h"
#include "battle/ending.h"
#include "battle/phases.h"
#include "battle/select.h"
#include "battle/waves.h"
#include "frame/buttons.h"
#include "frame/effects.h"
#include "frame/main_loop.h"
#include "frame/message_log.h"
#include "frame/sfmt.h"
#include "frame/sound.h"
#include "frame/stars.h"
#include "frame/text.h"

void ResetGameState()
{
    ResetMainLoopState();
    ResetButtonsState();
    ResetTextState();
    // After this the generator is unseeded, so any draw stops the program until SfmtSeed runs
    // again.
    ResetSfmtState();
    ResetMessageLogState();
    ResetStarsState();
    ResetEffectsState();
    ResetSoundState();
    ResetCombatantsState();
    ResetSelectState();
    ResetPhasesState();
    ResetBattleSceneState();
    ResetWavesState();
    ResetBattleDrawState();
    ResetCommandInputState();
    ResetActionOrderState();
    ResetEndingState();
}

// The battle scene's update and the handlers of the walk-in, next wave,
// final victory and game over phases.
#pragma once

#include <cstdint>

extern int32_t SceneFrames;   // frame counter of the time-over scene

void UpdateBattle();
void RunWalkInPhase();
void RunFinalVictoryPhase();
void RunNextWavePhase();
void RunGameOverPhase();

void ResetBattleSceneState();

// The battle scene's start and update, and the handlers of the walk-in, next
// wave, final victory and game over phases.
#pragma once

// From the select screen: the first wave walks in to the battle music.
void StartBattle();
void UpdateBattle();
void RunWalkInPhase();
void RunFinalVictoryPhase();
void RunNextWavePhase();
void RunGameOverPhase();

// The execution phase: actions in order, then the wave's outcome.
#pragma once

void RunExecutePhase();
void SettleWaveVictory();

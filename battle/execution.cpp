/*
 * Execute phase, defeat checks and wave settling; both checks here return 0 and the others do
 * nothing.
 */
#include "battle/execution.h"
void RunExecutePhase() {}
int IsPartyDefeated() { return 0; }
int AreEnemiesDefeated() { return 0; }
void SettleWaveVictory() {}

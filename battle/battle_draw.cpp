/*
 * Drawing and reset entry points for the battle flash, clock, battle screen and game-over box;
 * each body here does nothing, and GetFlashColor returns 0.
 */
#include "battle/battle_draw.h"
int32_t FlashColor[3];
int32_t FlashTimer = 0;
void StartFlash(int, int, int) {}
unsigned int GetFlashColor() { return 0; }
void DrawBattleClock() {}
void DrawBattle() {}
void DrawGameOverBox() {}
void ResetBattleDrawState() {}

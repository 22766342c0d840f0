// Drawing the battle screen, the screen flash and the clock.
#pragma once

#include <cstdint>

extern int32_t FlashColor[3];
extern int32_t FlashTimer;

void StartFlash(int red, int green, int blue);
unsigned int GetFlashColor();
void DrawBattleClock();
void DrawBattle();
// The red game-over box of the battle and the time-over scene.
void DrawGameOverBox();

void ResetBattleDrawState();

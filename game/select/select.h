// Character select: the class icons, the free cursor and the party row.
#pragma once

#include <cstdint>

extern int32_t SelectIconX[8];
extern int32_t SelectIconY[8];
extern int32_t SelectChosen[8];
extern int32_t SelectCursorX;
extern int32_t SelectCursorY;

void ResetParty();
void UpdateSelect();
void DrawSelect();
void ClickSelectIcon();

void ResetSelectState();   // cursor back to the fighter's icon, as at program start

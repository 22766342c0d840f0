// Character select: the class icons, the free cursor and the party row.
#pragma once

#include <cstdint>

#include "game/battle/tables.h"

extern int32_t SelectIconX[ClassCount];
extern int32_t SelectIconY[ClassCount];
extern int32_t SelectChosen[ClassCount];
extern int32_t SelectCursorX;
extern int32_t SelectCursorY;

void ResetParty();
void UpdateSelect();
void DrawSelect();

void ResetSelectState();  // cursor back to the fighter's icon, as at program start

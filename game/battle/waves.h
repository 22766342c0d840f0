// The three enemy waves and the enemies' home points.
#pragma once

#include <cstdint>

#include "game/battle/combatant.h"

extern int32_t WaveNumber;
extern const double EnemyHomeX[EnemySlotCount];
extern const double EnemyHomeY[EnemySlotCount];

void SpawnWave(int wave);

void ResetWavesState();

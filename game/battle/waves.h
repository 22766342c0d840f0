// The three enemy waves and the enemies' home points.
#pragma once

#include <cstdint>

extern int32_t WaveNumber;
extern const double EnemyHomeX[6];
extern const double EnemyHomeY[6];

void SpawnWave(int wave);

void ResetWavesState();

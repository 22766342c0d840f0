// SFMT-19937, the game's one random sequence.
#pragma once

#include <cstdint>

void SfmtSeed(uint32_t seed);
uint32_t SfmtNext32();
double SfmtToUnitReal(uint32_t v);

// Every SfmtNext32 call adds one; tests and the runner's trace read it.
extern uint64_t SfmtDrawCount;

void ResetSfmtState();  // unseeded, as at program start

// Dice, percentage rolls and unit reals on top of the generator.
#pragma once

#include "frame/sfmt.h"

double RandUnit();
int RollDice(int count, unsigned int sides);
int RollPercent(int percent);

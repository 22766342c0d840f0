#include "frame/random.h"

double RandUnit()
{
    return SfmtToUnitReal(SfmtNext32());
}

// Each die adds 1 to sides: the count itself plus count draws of 0..sides-1.
int RollDice(int count, unsigned int sides)
{
    int result = count;
    for (int i = 0; i < count; ++i) {
        result = static_cast<int>(static_cast<unsigned int>(result) + SfmtNext32() % sides);
    }
    return result;
}

// Always one draw, whatever the percentage.
int RollPercent(int percent)
{
    const int roll = static_cast<int>(SfmtNext32() % 100U);
    return roll < percent ? 1 : 0;
}

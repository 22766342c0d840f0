/*
 * Ending scroll position, the ending and credit line tables, and the ending's update, draw and
 * reset, whose bodies do nothing.
 */
#include "battle/ending.h"
double EndingScroll = 0.0;
const char* const EndingLines[8] = {};
const char* const EasyEndingLines[14] = {};
const char* const CreditLines[4] = {};
void UpdateEnding() {}
void DrawEnding() {}
void ResetEndingState() {}

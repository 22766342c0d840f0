#include "battle/time_over.h"
void UpdateTimeOver() {}
void DrawTimeOver() {}

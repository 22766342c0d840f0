#include "frame/stars.h"
Star StarPool[StarPoolSize];
unsigned int StarColor = 0;
int32_t StarFrames = 0;
void ResetStars() {}
void UpdateStars() {}
void DrawStars() {}
Star* TakeFreeStar() { return nullptr; }
void ResetStarsState() {}

// The star-field background: stars that rise up the screen, for a scene to step and draw.
#pragma once

#include <cstdint>

struct Star {
    int32_t used;
    double x, y;
    double vx, vy;
};

constexpr int StarPoolSize = 512;
extern Star StarPool[StarPoolSize];
extern unsigned int StarColor;
extern int32_t StarFrames;

void ResetStars();
void UpdateStars();
void DrawStars();

void ResetStarsState();

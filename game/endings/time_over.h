// The time-over scene.
#pragma once

#include <cstdint>

// The scene's own frame counter, started anew by every scene change.
extern int32_t SceneFrames;

void UpdateTimeOver();
void DrawTimeOver();

void ResetTimeOverState();

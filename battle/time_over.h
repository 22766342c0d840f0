// The time-over scene.
#pragma once

void UpdateTimeOver();
void DrawTimeOver();

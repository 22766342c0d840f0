// The title scene.
#pragma once

void UpdateTitle();
void DrawTitle();

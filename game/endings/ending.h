// The ending: rising text, credits and the party's pictures.
#pragma once

extern double EndingScroll;
extern const char* const EndingLines[8];       // ends with a null entry
extern const char* const EasyEndingLines[14];  // ends with a null entry

void UpdateEnding();
void DrawEnding();

void ResetEndingState();

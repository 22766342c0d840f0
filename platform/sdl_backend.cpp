// Placeholder so the tree links until the real backend lands; replace entirely.
#include "platform/kit.h"
#include "platform/test_backend.h"
int StartLibrary() { return 0; }
int EndLibrary() { return 0; }
int ProcessMessage() { return 0; }
int ChangeWindowMode(int) { return 0; }
int SetWindowScale(double) { return 0; }
int SetScreenMode(int, int, int, int) { return 0; }
int SetWindowTitle(const char*) { return 0; }
int SetLogFileFlag(int) { return 0; }
int GetMilliseconds(int) { return 0; }
int IsKeyDown(int) { return 0; }
int GetPadBits(int) { return 0; }
unsigned int MakeColor(int, int, int) { return 0; }
int SetBlendMode(int, int) { return 0; }
int SetDrawableGraphFlag(int) { return 0; }
int CreateBlankGraph(int, int, int) { return 0; }
int SetDrawTarget(int) { return 0; }
int ClearDrawTarget() { return 0; }
int FlipScreen() { return 0; }
int SetTransparentColor(int, int, int) { return 0; }
int LoadGraphFile(const char*, int) { return 0; }
int LoadDivGraphFile(const char*, int, int, int, int, int, int*, int) { return 0; }
int DrawGraphAt(int, int, int, int) { return 0; }
int DrawGraphStretched(int, int, int, int, int, int) { return 0; }
int DrawGraphRotated(int, int, double, double, int, int, int) { return 0; }
int DrawRectBox(int, int, int, int, unsigned int, int) { return 0; }
int DrawDot(int, int, unsigned int) { return 0; }
int SetDefaultFontFace(const char*, int) { return 0; }
int SetDefaultFontSize(int) { return 0; }
int SetDefaultFontThickness(int) { return 0; }
int DrawTextAt(int, int, const char*, unsigned int, unsigned int) { return 0; }
int GetTextWidth(const char*, int, int) { return 0; }
int LoadSoundFile(const char*, int, int) { return 0; }
int PlaySoundHandle(int, int, int) { return 0; }
int PlayMusicFile(const char*, int) { return 0; }
int StopCurrentMusic() { return 0; }
unsigned int PixelAt(int, int) { return 0; }
int FlipCount() { return 0; }

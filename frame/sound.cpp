#include "frame/sound.h"
int SoundHandles[SoundIdCount];
char SoundPaths[SoundIdCount][1024];
void LoadSoundConfig() {}
void PlaySoundId(int) {}
void ResetSoundState() {}

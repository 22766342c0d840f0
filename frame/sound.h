// Sound effects by id (0-9), from "asndcnf.txt".
#pragma once

constexpr int SoundIdCount = 10;
extern int SoundHandles[SoundIdCount];
extern char SoundPaths[SoundIdCount][1024];

void LoadSoundConfig();
void PlaySoundId(int id);

void ResetSoundState();

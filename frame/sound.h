// Sound effects by id (0-9), from "asndcnf.txt".
#pragma once

constexpr int SoundIdCount = 10;
extern int SoundHandles[SoundIdCount];
extern char SoundPaths[SoundIdCount][1024];

void LoadSoundConfig();
void PlaySoundId(int id);

// Called with the id of every sound handed to the kit (the runner's trace):
// the handle alone cannot tell ids apart that have no sound, as they all
// hand the kit 0.
using SoundPlayHookFn = void (*)(int id);
extern SoundPlayHookFn SoundPlayHook;

void ResetSoundState();

// Sound effects by id, from "asndcnf.txt".
#pragma once

enum SoundIdName {
    SoundConfirm = 0,
    SoundBlizzard = 1,
    SoundEnemyHit = 2,
    SoundMemberHit = 3,
    SoundParry = 5,
    SoundSkill = 6,
    SoundMiss = 7,
    SoundTimeOver = 8,
};

constexpr int SoundIdCount = 10;
extern int SoundHandles[SoundIdCount];
extern char SoundPaths[SoundIdCount][1024];

void LoadSoundConfig();
void PlaySoundId(int id);

void ResetSoundState();

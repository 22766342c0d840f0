// The game's names for the sound ids that "asndcnf.txt" fills. Ids 4 and 9
// can be configured, but nothing plays them.
#pragma once

#include "frame/sound.h"

enum SoundName {
    SoundConfirm = 0,
    SoundBlizzard = 1,
    SoundEnemyHit = 2,
    SoundMemberHit = 3,
    SoundParry = 5,
    SoundSkill = 6,
    SoundMiss = 7,
    SoundTimeOver = 8,
};

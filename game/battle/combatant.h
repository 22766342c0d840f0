// Hero and enemy records, their skills and the queries shared by the battle.
#pragma once

#include <cstdint>

#include "game/battle/tables.h"

enum StatusId {
    StatusStun = 0,
    StatusAfterHeal,
    StatusFire,
    StatusTaunt,
    StatusParry,
    StatusWard,
    StatusDoubleAttack,
    StatusGuard,
};
constexpr int StatusCount = 8;

enum StatIndex { StatAtk = 0, StatDef = 1, StatAgi = 2, StatTec = 3 };

enum Side { SideParty = 0, SideEnemy = 1 };

struct SkillSlot {
    int32_t used;
    int32_t skillId;
    int32_t usesLeft;  // -1 unlimited
};

constexpr int SkillSlotCount = 15;

struct Combatant {
    char name[128];
    int32_t tile;
    int32_t side;  // a Side
    int32_t classOrKind;
    int32_t hp;
    int32_t maxHp;  // 0: the record is empty
    int32_t turnCount;
    int32_t baseStats[4];
    int32_t statBonus[4];
    int32_t status[StatusCount];
    SkillSlot skills[SkillSlotCount];
    double homeX, homeY;
    double x, y;
    double approachX, approachY;
    int32_t shakeTimer;
    int32_t actFlashTimer;
    char profile[512];
};

constexpr int PartySize = 5;
constexpr int EnemySlotCount = 6;
extern Combatant Party[PartySize];
extern Combatant Enemies[EnemySlotCount];

// Target ids: a party member by index, then the enemies from
// FirstEnemyTargetId on (0-4 and 5-10), or one of the three below.
constexpr int FirstEnemyTargetId = PartySize;
constexpr int TargetIdParty = -2;
constexpr int TargetIdEnemies = -3;
constexpr int TargetIdUnset = -4;
inline bool IsPartyTarget(int id)
{
    return id >= 0 && id < PartySize;
}
inline bool IsEnemyTarget(int id)
{
    return id >= FirstEnemyTargetId && id < FirstEnemyTargetId + EnemySlotCount;
}
inline int EnemyIndexOfTarget(int id)
{
    return id - FirstEnemyTargetId;
}
inline Combatant& TargetEnemy(int id)
{
    return Enemies[EnemyIndexOfTarget(id)];
}

// A record is present when it has a max HP, and stands while its HP is
// above 0 too.
inline bool IsPresent(const Combatant& record)
{
    return record.maxHp != 0;
}
inline bool Stands(const Combatant& record)
{
    return record.maxHp != 0 && record.hp > 0;
}
bool IsPartyDefeated();
bool AreEnemiesDefeated();

void InitPartyRecord(const UnitTemplate& row, Combatant& hero);
void InitEnemyRecord(const UnitTemplate& row, Combatant& enemy);
void GrantClassSkills(Combatant& hero);
void GiveSkill(Combatant& record, int skill);
int GetEffectiveStat(const Combatant& record, int stat);
bool IsPartyEmpty();
const SkillEntry* FindSlotSkill(const Combatant& record, int slot);  // null for a free slot
// The slot's skill even when the slot is free: its old id stays.
const SkillEntry& GetSlotSkill(const Combatant& record, int slot);
int CountSkills(const Combatant& record);
void FormatStatusLine(char* out, const Combatant& record);  // out holds at least 57 bytes

void ResetCombatantsState();

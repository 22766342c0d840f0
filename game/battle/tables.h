// The battle's constant tables: classes, enemies, skills and the menu texts.
#pragma once

#include <cstdint>

struct UnitTemplate {
    const char* name;
    int32_t tile;
    int32_t id;
    int32_t hp;
    int32_t stats[4];  // Atk, Def, Agi, Tec
    const char* profile;
};

struct SkillEntry {
    const char* name;
    int32_t effect;
    int32_t uses;        // -1 unlimited
    int32_t targetKind;  // a TargetKind
    int32_t chainFlags;  // the bit of value 2 marks a chain skill
    const char* description;
};

enum TargetKind {
    TargetSelf = 0,
    TargetOneAlly = 1,
    TargetAllAllies = 2,
    TargetOneEnemy = 3,
    TargetAllEnemies = 4,
};

enum ClassId {
    ClassFighter = 0,
    ClassPaladin,
    ClassIceMage,
    ClassFlameMage,
    ClassMedic,
    ClassBard,
    ClassSamurai,
    ClassDancer,
};
constexpr int ClassCount = 8;

enum EnemyKind {
    EnemyWind = 0,
    EnemyFire,
    EnemyWater,
    EnemyEarth,
    EnemyDemonKing,
    EnemyTentacle,
    EnemyDestroyer,
    EnemyGolem,
};
constexpr int EnemyKindCount = 8;

enum SkillId {
    SkillHeal = 0,
    SkillWideHeal,
    SkillAfterHeal,
    SkillIceWind,
    SkillExplode,
    SkillEfb,
    SkillDragonHeart,
    SkillProvoke,
    SkillParry,
    SkillWardSong,
    SkillDoubleAttack,
    SkillRage,
    SkillBehead,
    SkillHeroSong,
    SkillSwiftDance,
};
constexpr int SkillCount = 15;
constexpr int ChainSkillBit = 2;

// Each table ends with one filler row that nothing reads.
extern const UnitTemplate ClassTable[ClassCount + 1];
extern const UnitTemplate EnemyTable[EnemyKindCount + 1];
extern const SkillEntry SkillTable[SkillCount];
extern const char* const CommandNames[4];  // ends with a null entry
extern const char* const StatusNames[8];   // ends with a null entry
extern const char* const StatNames[4];

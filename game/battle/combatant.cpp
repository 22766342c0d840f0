#include "game/battle/combatant.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/kit.h"

Combatant Party[PartySize];
Combatant Enemies[EnemySlotCount];

namespace {

// The callers of FormatStatusLine give at least this much room; seven names
// in brackets with the prefix take 56 bytes.
constexpr std::size_t StatusLineCapacity = 57;

// Copies a Shift-JIS text into a fixed buffer. A text too long is cut before
// the first character that does not fit, never inside a double-byte one.
void CopyText(char* out, std::size_t capacity, const char* text)
{
    std::size_t n = 0;
    if (text != nullptr) {
        while (text[n] != '\0') {
            const std::size_t width =
                (IsSjisLeadByte(static_cast<unsigned char>(text[n])) && text[n + 1] != '\0') ? 2 : 1;
            if (n + width > capacity - 1) break;
            n += width;
        }
        std::memcpy(out, text, n);
    }
    out[n] = '\0';
}

// What a record takes from its table row, the same for heroes and enemies.
void CopyTableRow(const UnitTemplate& row, Combatant& record, int side)
{
    CopyText(record.name, sizeof record.name, row.name);
    record.tile = row.tile;
    record.side = side;
    record.classOrKind = row.id;
    record.hp = row.hp;
    record.maxHp = row.hp;
    for (int s = 0; s < 4; ++s) record.baseStats[s] = row.stats[s];
    CopyText(record.profile, sizeof record.profile, row.profile);
}

// The classes' skills in slot order; -1 ends a list.
constexpr int ClassSkills[ClassCount][5] = {
    {SkillDoubleAttack, SkillRage, -1},
    {SkillParry, SkillProvoke, SkillHeal, -1},
    {SkillIceWind, SkillEfb, -1},
    {SkillExplode, SkillDragonHeart, -1},
    {SkillHeal, SkillWideHeal, SkillAfterHeal, -1},
    {SkillWardSong, SkillHeroSong, SkillHeal, SkillAfterHeal, -1},
    {SkillBehead, -1},
    {SkillProvoke, SkillSwiftDance, SkillAfterHeal, -1},
};

}  // namespace

void InitPartyRecord(const UnitTemplate& row, Combatant& hero)
{
    // Not cleared here: ResetParty already set the home point and start y.
    CopyTableRow(row, hero, SideParty);
    GrantClassSkills(hero);
    hero.x = 320.0;
}

void InitEnemyRecord(const UnitTemplate& row, Combatant& enemy)
{
    std::memset(&enemy, 0, sizeof enemy);
    CopyTableRow(row, enemy, SideEnemy);
}

void GrantClassSkills(Combatant& hero)
{
    // Only the used flags go; old ids and counts stay in the free slots.
    for (SkillSlot& slot : hero.skills) slot.used = 0;
    if (hero.classOrKind < 0 || hero.classOrKind >= ClassCount) return;
    for (int skill : ClassSkills[hero.classOrKind]) {
        if (skill < 0) break;
        GiveSkill(hero, skill);
    }
}

void GiveSkill(Combatant& record, int skill)
{
    for (SkillSlot& slot : record.skills) {
        if (slot.used == 0) {
            slot.used = 1;
            slot.skillId = skill;
            slot.usesLeft = SkillTable[skill].uses;
            return;
        }
    }
}

int GetEffectiveStat(const Combatant& record, int stat)
{
    const int v = record.baseStats[stat] + record.statBonus[stat];
    return v < 1 ? 1 : v;
}

bool IsPartyDefeated()
{
    for (const Combatant& member : Party) {
        if (Stands(member)) return false;
    }
    return true;
}

bool AreEnemiesDefeated()
{
    for (const Combatant& enemy : Enemies) {
        if (Stands(enemy)) return false;
    }
    return true;
}

bool IsPartyEmpty()
{
    for (const Combatant& hero : Party) {
        if (hero.hp > 0 || IsPresent(hero)) return false;
    }
    return true;
}

const SkillEntry* FindSlotSkill(const Combatant& record, int slot)
{
    if (record.skills[slot].used == 0) return nullptr;
    return &SkillTable[record.skills[slot].skillId];
}

const SkillEntry& GetSlotSkill(const Combatant& record, int slot)
{
    return SkillTable[record.skills[slot].skillId];
}

int CountSkills(const Combatant& record)
{
    int count = 0;
    for (const SkillSlot& slot : record.skills) {
        if (slot.used != 0) ++count;
    }
    return count;
}

void FormatStatusLine(char* out, const Combatant& record)
{
    std::size_t n = 0;
    out[0] = '\0';
    bool first = true;
    for (int s = 0; s < StatusGuard; ++s) {
        if (record.status[s] <= 0) continue;
        if (first) {
            n += std::snprintf(out + n, StatusLineCapacity - n, "%s", "状態：");
            first = false;
        }
        if (n >= StatusLineCapacity) break;
        n += std::snprintf(out + n, StatusLineCapacity - n, "[%s]", StatusNames[s]);
        if (n >= StatusLineCapacity) break;
    }
}

void ResetCombatantsState()
{
    std::memset(Party, 0, sizeof Party);
    std::memset(Enemies, 0, sizeof Enemies);
}

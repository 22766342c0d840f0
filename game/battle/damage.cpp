#include "game/battle/damage.h"

#include <cstdint>
#include <cstdio>

#include "frame/effects.h"
#include "frame/message_log.h"
#include "frame/random.h"
#include "frame/sfmt.h"
#include "frame/text.h"
#include "game/battle/combatant.h"
#include "game/sounds.h"

namespace {

// Where the four black copies that outline an enemy's number sit: (dx, dy).
const int OutlineOffsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// An enemy's number: four black copies around it, then the colored one on top.
void SpawnOutlinedNumber(const Combatant& enemy, int color, const char* text)
{
    const int px = static_cast<int>(enemy.x + 32);
    const int py = static_cast<int>(enemy.y + 42);
    for (const auto& offset : OutlineOffsets) {
        SpawnFloatText(px + offset[0], py + offset[1], ColorBlack, text);
    }
    SpawnFloatText(px, py, color, text);
}

}  // namespace

bool RollHit(const Combatant& attacker, const Combatant& defender)
{
    const uint32_t attackRoll = SfmtNext32() % static_cast<uint32_t>(GetEffectiveStat(attacker, StatAgi) + 120);
    const uint32_t dodgeRoll = SfmtNext32() % static_cast<uint32_t>(GetEffectiveStat(defender, StatAgi) / 2 + 1);
    return attackRoll > dodgeRoll;
}

int RollBlowDamage(const Combatant& attacker, const Combatant& defender)
{
    const int damage = GetEffectiveStat(attacker, StatAtk) + RollDice(1, 6) - GetEffectiveStat(defender, StatDef) / 4;
    return damage < 1 ? 1 : damage;
}

void HitOrHealMember(Combatant& member, int amount, int heal)
{
    const int hpBefore = member.hp;
    char text[128];
    int color;

    if (amount == -1) {
        color = ColorWhite;
        PlaySoundId(SoundMiss);
        std::snprintf(text, sizeof text, "%s", "miss!");
    } else {
        // The number shows the blow as dealt, before a guard softens it.
        std::snprintf(text, sizeof text, "%d", amount);
        if (heal != 0) {
            color = ColorCyan;
            member.hp += amount;
            if (member.hp > member.maxHp) member.hp = member.maxHp;
        } else {
            color = ColorLightRed;
            int taken = amount;
            if (member.status[StatusGuard] != 0) {
                taken = taken < 3 ? 1 : taken * 2 / 3;
            }
            member.hp -= taken;
            PlaySoundId(SoundMemberHit);
        }
    }

    if (member.hp <= 0) {
        // Only the blow that brings a standing member down is announced.
        if (hpBefore > 0) PushMessageFormat("%sは倒れた", member.name);
        member.hp = 0;
    }

    SpawnFloatText(member.x + 16, member.y + 30, color, text);
}

void DamageEnemy(Combatant& enemy, int amount)
{
    char text[256];
    std::snprintf(text, sizeof text, "%d", amount);
    SpawnOutlinedNumber(enemy, ColorWhite, text);

    enemy.shakeTimer = 20;
    for (int i = 0; i < 9; ++i) SpawnSparkle(enemy.x + 32, enemy.y + 32);
    PlaySoundId(SoundEnemyHit);

    // No check for an enemy already down: a second blow announces it again.
    enemy.hp -= amount;
    if (enemy.hp <= 0) {
        enemy.hp = 0;
        SpawnParticle(enemy.x + 32, enemy.y + 32, 0, 0, 80);
        char line[256];
        std::snprintf(line, sizeof line, "%sは倒れた", enemy.name);
        PushMessageColored(ColorLightRed, line);
    }
}

void HealEnemy(Combatant& enemy, int amount)
{
    if (!Stands(enemy)) return;
    enemy.hp += amount;
    if (enemy.hp > enemy.maxHp) enemy.hp = enemy.maxHp;

    char text[256];
    std::snprintf(text, sizeof text, "%d", amount);
    SpawnOutlinedNumber(enemy, ColorCyan, text);
}

int ResolveEnemyTarget(int targetId)
{
    if (!IsEnemyTarget(targetId)) return -1;
    const int chosen = EnemyIndexOfTarget(targetId);
    if (Stands(Enemies[chosen])) return chosen;

    // The target is gone: pick one of the living with equal chance, one draw each.
    int result = chosen;
    uint32_t living = 0;
    for (int j = 0; j < EnemySlotCount; ++j) {
        if (!Stands(Enemies[j])) continue;
        ++living;
        const uint32_t r = SfmtNext32();
        if (r % living == 0) result = j;
    }
    return result;
}

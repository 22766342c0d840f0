/*
 * Plays out a hero's action one frame at a time. ExecutePartyAction places the hero at an approach
 * point, runs the attack, guard, chain or skill on set frames, and closes the slot when its time
 * runs out or X is held. Skills pass through RunSkillOpening, which spends a use and plays the
 * flash, then RunSkillEffect. RunSkillEffect applies its effect on frame 0, or across the chant's
 * frames for the ultimate spell, which also stretches the timing. PartyStrike, StrikeAllEnemies
 * and BuffParty write blows and bonuses onto the shared Enemies and Party records.
 */
#include "game/battle/party_actions.h"

#include <cstdint>
#include <cstdio>

#include "frame/buttons.h"
#include "frame/effects.h"
#include "frame/message_log.h"
#include "frame/random.h"
#include "frame/sfmt.h"
#include "frame/text.h"
#include "game/battle/action_order.h"
#include "game/battle/battle_draw.h"
#include "game/battle/combatant.h"
#include "game/battle/damage.h"
#include "game/battle/movement.h"
#include "game/battle/tables.h"
#include "game/sounds.h"

namespace {

// Far enough to land on any point of the screen in one step.
constexpr double JumpStep = 640;
// The per-frame step toward home once returnStart has passed.
constexpr double ReturnStep = 60;

// After returnStart the hero heads home, after skipThreshold X may end the action, and at end it
// ends anyway. ExecutePartyAction starts each frame from {10, 10, 40}, and RunSkillEffect may
// replace it.
struct ActionTiming {
    int returnStart;
    int skipThreshold;
    int end;
};

void GrantFireSoul()
{
    // Fire adds 56 to 105 to every later landed blow in PartyStrike until a won wave clears
    // statuses.
    for (Combatant& hero : Party) {
        if (!IsPresent(hero)) continue;
        hero.status[StatusFire] = 1;
        SpawnFloatText(hero.homeX + 16, hero.homeY + 32, ColorLightRed, "FireSoul!");
    }
}

void AddWardBonus()
{
    for (Combatant& hero : Party) {
        // Stacks with each cast and raises GetResistance by the same amount.
        if (IsPresent(hero)) hero.status[StatusWard] += 40;
    }
}

void PrepareAfterHeal()
{
    for (Combatant& hero : Party) {
        // Counts preparations; SettleWaveVictory heals 55 for each one after a won wave.
        if (IsPresent(hero)) hero.status[StatusAfterHeal] += 1;
    }
}

void HealWholeParty()
{
    for (Combatant& hero : Party) {
        if (IsPresent(hero)) HitOrHealMember(hero, 52, 1);
    }
}

void RunSkillOpening(ActionSlot& slot, Combatant& hero)
{
    if (slot.skillSlot >= 0 && slot.skillSlot < SkillSlotCount) {
        SkillSlot& skill = hero.skills[slot.skillSlot];
        if (skill.usesLeft > 0) --skill.usesLeft;  // -1 is unlimited and stays
    }
    StartFlash(240, 240, 240);
    SpawnParticle(hero.x + 16, hero.y + 16, 0, 0, 64);
    PlaySoundId(SoundSkill);
}

// The ultimate spell takes its time: lines and flashes build up to the blow.
void RunChant(Combatant& hero, int c)
{
    // Frames 50 to 350 only speak and flash, and the damage lands on frame 400. The action ends at
    // frame 420 whether or not X is held.
    switch (c) {
    case 50:
        PushMessageColored(ColorCyan, "究極魔法発動！");
        StartFlash(64, 64, 255);
        break;
    case 100:
        PushMessage("氷の精よ……");
        break;
    case 150:
        PushMessageColored(ColorCyan, "＊エターナル＊");
        StartFlash(64, 64, 128);
        break;
    case 200:
        PushMessage("永久凍土の風よ……");
        break;
    case 250:
        PushMessageColored(ColorCyan, "＊フォース＊");
        StartFlash(64, 64, 196);
        break;
    case 300:
        PushMessage("今こそ現れ、仇なすもの全てを氷結せよ！");
        break;
    case 350:
        PushMessageColored(ColorCyan, "＊＊ブリザード！！＊＊");
        StartFlash(64, 64, 255);
        PlaySoundId(SoundBlizzard);
        break;
    case 400:
        StartFlash(64, 64, 255);
        StrikeAllEnemies(hero, SkillEfb);
        break;
    default:
        break;
    }
}

void RunSkillEffect(ActionSlot& slot, Combatant& hero, int c, ActionTiming& timing)
{
    const SkillEntry* skill = FindSlotSkill(hero, slot.skillSlot);
    const int effect = skill != nullptr ? skill->effect : -1;

    // Timing is set again on every frame because ExecutePartyAction resets it on each call.
    if (effect == SkillEfb) {
        timing = {418, 420, 420};
        RunChant(hero, c);
        return;
    }
    // Every other effect happens once, on frame 0.
    if (c != 0) return;

    switch (effect) {
    case SkillHeal:
        PushMessageFormat("%sは治療を行った", hero.name);
        if (IsPartyTarget(slot.target)) {
            // The heal equals the healer's effective Tec; without a party target, only the message
            // shows.
            HitOrHealMember(Party[slot.target], GetEffectiveStat(hero, StatTec), 1);
        }
        break;
    case SkillWideHeal:
        PushMessageFormat("%sは全体治療を行った！", hero.name);
        HealWholeParty();
        break;
    case SkillAfterHeal:
        PushMessageFormat("%sは戦後治療の準備をした", hero.name);
        PrepareAfterHeal();
        break;
    case SkillIceWind: {
        // A fallen target is rerouted to a standing enemy. The 96 to 136 damage needs no hit roll.
        const int e = ResolveEnemyTarget(slot.target);
        if (e < 0) {
            PushMessageFormat("%sの対象がいない", hero.name);
        } else {
            DamageEnemy(Enemies[e], RollDice(8, 6) + 88);
        }
        break;
    }
    case SkillExplode:
        StrikeAllEnemies(hero, SkillExplode);
        break;
    case SkillDragonHeart:
        StartFlash(254, 40, 20);
        PushMessageFormat("%sはパーティ全員に炎の魂を授けた", hero.name);
        GrantFireSoul();
        break;
    case SkillProvoke:
        PushMessageFormat("%sは敵を挑発し、狙われ率が上がった", hero.name);
        // Raises this hero's draw range in ChooseEnemyTarget, stacking with each use.
        hero.status[StatusTaunt] += 30;
        hero.statBonus[StatDef] += 4;
        break;
    case SkillParry:
        // The stance itself was taken when the turn's order was built.
        PushMessageFormat("%sは攻撃を待ち構えている", hero.name);
        break;
    case SkillWardSong:
        PushMessageFormat("%sは加護の歌を歌った", hero.name);
        PushMessageFormat("パーティの防御力が上がった");
        BuffParty(StatDef, 20);
        AddWardBonus();
        break;
    case SkillDoubleAttack:
        PushMessageFormat("%sは連続攻撃のかまえを取った", hero.name);
        hero.status[StatusDoubleAttack] = 1;
        break;
    case SkillRage: {
        PushMessageFormat("%sは怒りを攻撃力に変えた！", hero.name);
        // Example: max HP 300 and HP 120 give 180, capped to +130; full HP still gives +1.
        int lost = hero.maxHp - hero.hp;
        if (lost < 1) lost = 1;
        if (lost > 130) lost = 130;
        hero.statBonus[StatAtk] += lost;
        break;
    }
    case SkillBehead:
        // Behead goes through the normal hit roll, so it can miss.
        PartyStrike(hero, slot.target, 1);
        break;
    case SkillHeroSong:
        PushMessageFormat("%sは英雄の歌を歌った", hero.name);
        PushMessageFormat("パーティの攻撃力がアップした");
        BuffParty(StatAtk, 20);
        break;
    case SkillSwiftDance:
        PushMessageFormat("%sは韋駄天の舞踏を使った", hero.name);
        PushMessageFormat("パーティの素早さが上がった！");
        BuffParty(StatAgi, 33);
        break;
    default:
        PushMessageFormat("%sは%sへ行動", hero.name, GetTargetName(slot.target));
        break;
    }
}

}  // namespace

// Called once per frame for the hero's slot. Frame 0 clears a stun before anything else and turns
// the action into a stagger, then computes the approach point. The step with JumpStep puts the
// hero on that point in a single frame.
void ExecutePartyAction(ActionSlot& slot, Combatant& hero)
{
    const int c = slot.frameCounter;
    ActionTiming timing = {10, 10, 40};

    if (c == 0 && hero.status[StatusStun] > 0) {
        hero.status[StatusStun] = 0;
        // A chain follower shakes the stun off and still follows.
        if (slot.kind != ActionChainFollow) {
            slot.kind = ActionStaggered;
            PushMessageFormat("%sはよろめいている", hero.name);
        }
    }
    if (c == 0) ComputeApproachPoint(hero, slot);
    StepToward(hero, hero.approachX, hero.approachY, JumpStep);

    // Nothing here clears DoubleAttack, so every later attack strikes twice until a won wave
    // clears statuses.
    const bool doubleAttack = slot.kind == ActionAttack && hero.status[StatusDoubleAttack] > 0;

    switch (slot.kind) {
    case ActionAttack:
        if (c == 0) {
            PushMessageFormat("%sは%sを攻撃！", hero.name, GetTargetName(slot.target));
            PartyStrike(hero, slot.target, 0);
        }
        if (doubleAttack) {
            // Long enough that X cannot cut the second strike off.
            timing = {20, 22, 40};
            // The second strike uses the same target id, which ResolveEnemyTarget reroutes if the
            // first blow felled the enemy.
            if (c == 12) {
                PushMessageFormat("ダブルアタック！");
                PartyStrike(hero, slot.target, 0);
            }
        }
        break;
    case ActionGuard:
        if (c == 0) PushMessageFormat("%sは防御している", hero.name);
        break;
    case ActionChainFollow:
        if (c == 0) PushMessageFormat("%sは連携行動をとった", hero.name);
        break;
    case ActionSkill:
        if (c == 0) RunSkillOpening(slot, hero);
        RunSkillEffect(slot, hero, c, timing);
        break;
    default:
        break;
    }

    if (c > timing.returnStart) StepToward(hero, hero.homeX, hero.homeY, ReturnStep);
    // Example with the default timing: X ends the action from frame 11, and frame 40 ends it
    // anyway. The last jump snaps the hero onto its home point.
    if ((c > timing.skipThreshold && Buttons[ButtonX].down) || c >= timing.end) {
        StepToward(hero, hero.homeX, hero.homeY, JumpStep);
        slot.done = 1;
    }
    slot.frameCounter = c + 1;
}

void ComputeApproachPoint(Combatant& hero, const ActionSlot& slot)
{
    const int id = slot.target;
    // Targets that are a group or a hero, and staggered actions, stay 20 pixels ahead of home.
    if (id == TargetIdParty || id == TargetIdEnemies || IsPartyTarget(id) || slot.kind == ActionStaggered) {
        hero.approachX = hero.homeX - 20;
        hero.approachY = hero.homeY;
    } else if (IsEnemyTarget(id)) {
        // Beside the chosen enemy, even one that has fallen since.
        const Combatant& enemy = TargetEnemy(id);
        hero.approachX = enemy.homeX + 60;
        hero.approachY = enemy.homeY + 16;
    } else {
        // Any other id stays 10 pixels ahead of home.
        hero.approachX = hero.homeX - 10;
        hero.approachY = hero.homeY;
    }
}

const char* GetTargetName(int targetId)
{
    if (targetId == TargetIdParty) return "冒険者たち";
    if (targetId == TargetIdEnemies) return "テキ全員";
    if (IsPartyTarget(targetId)) return Party[targetId].name;
    if (IsEnemyTarget(targetId)) return TargetEnemy(targetId).name;
    // The fallback for an id that matches no target.
    return "何か攻撃対象";
}

void PartyStrike(Combatant& hero, int targetId, int behead)
{
    const int e = ResolveEnemyTarget(targetId);
    if (e < 0) return;  // never asked for: attacks always name an enemy
    Combatant& enemy = Enemies[e];

    // The hit roll takes two draws and RollBlowDamage one; Fire adds one more, and behead one more
    // after that.
    if (!RollHit(hero, enemy)) {
        SpawnFloatText(enemy.x + 32, enemy.y + 40, ColorWhite, "miss!");
        return;
    }

    int damage = RollBlowDamage(hero, enemy);
    if (hero.status[StatusFire] > 0) {
        PushMessageColored(ColorOrange, "ファイア！");
        const uint32_t fireRoll = SfmtNext32();
        damage += static_cast<int>(fireRoll % 50) + 56;
    }
    if (behead == 1) {
        const uint32_t beheadRoll = SfmtNext32();
        // Behead succeeds on 7 draws in 8, and its 9994 replaces the whole damage, Fire included.
        if (beheadRoll % 8 != 0) {
            PushMessageColored(ColorLightRed, "首を切り落とした！");
            damage = 9994;
        } else {
            PushMessage("しかし首切りは失敗した");
        }
    }
    DamageEnemy(enemy, damage);
}

void BuffParty(int stat, int amount)
{
    // Only stats 0 to 3 are changed, and an amount of 0 does nothing. A negative amount shows Down
    // in dark red.
    if (amount == 0 || stat < 0 || stat > 3) return;
    char text[128];
    int color;
    if (amount > 0) {
        std::snprintf(text, sizeof text, "%s UP", StatNames[stat]);
        color = ColorCyan;
    } else {
        std::snprintf(text, sizeof text, "%s Down", StatNames[stat]);
        color = ColorDarkRed;
    }
    for (Combatant& hero : Party) {
        if (!IsPresent(hero)) continue;
        hero.statBonus[stat] += amount;
        SpawnFloatText(hero.x + 16, hero.y + 16, color, text);
    }
}

void StrikeAllEnemies(Combatant& caster, int effect)
{
    for (Combatant& enemy : Enemies) {
        if (!Stands(enemy)) continue;
        // Any other effect value does nothing. Example for Explode: caster base Tec 40 gives 8d6 +
        // 32, so 40 to 80 per standing enemy.
        if (effect == SkillExplode) {
            // Each enemy gets its own roll; the caster's raw Tec, bonuses aside.
            DamageEnemy(enemy, RollDice(8, 6) + caster.baseStats[StatTec] / 4 + 22);
        } else if (effect == SkillEfb) {
            DamageEnemy(enemy, 9999);
        }
    }
}

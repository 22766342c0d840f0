/*
 * Runs an enemy's turn one frame at a time while the execution phase holds its action slot.
 * ExecuteEnemyAction counts the turn on frame 0 and passes each frame to RunKindAction, which
 * picks the kind's move from the turn count modulo 3 or 4 and fires hits on fixed frames. Strikes
 * go through ChooseEnemyTarget, TryParry, RollHit and HitOrHealMember. Blasts deal flat damage
 * softened by Tec. Riddles, summons, death sentences and enemy heals cover the other moves.
 */
#include "game/battle/enemy_behaviour.h"

#include "frame/buttons.h"
#include "frame/effects.h"
#include "frame/message_log.h"
#include "frame/random.h"
#include "frame/sfmt.h"
#include "frame/text.h"
#include "game/battle/action_order.h"
#include "game/battle/combatant.h"
#include "game/battle/damage.h"
#include "game/battle/tables.h"
#include "game/battle/waves.h"
#include "game/sounds.h"

namespace {

// After this frame, holding X ends an action early. Kinds with multi-hit moves return a larger
// value so their later hits still land.
constexpr int DefaultSkipThreshold = 10;
// An action ends here whatever the skip threshold, so every hit a kind schedules must fall on a
// frame below 40.
constexpr int ActionEndFrame = 40;

// Turn counts start at 1, but keep the remainder non-negative whatever comes in.
int TurnMod(int turn, int n)
{
    // Example: turn 5 with n 3 gives 2; turn -1 with n 3 gives -1, which becomes 2.
    const int m = turn % n;
    return m < 0 ? m + n : m;
}

// One frame of the kind's action; returns the skip threshold for this action.
int RunKindAction(Combatant& enemy, int c, int t)
{
    // c is the frame within the action and t the enemy's turn count, already raised on frame 0, so
    // a kind's first turn sees t = 1.
    switch (enemy.classOrKind) {
    case EnemyWind:
        if (c == 0) {
            // The storm falls on turns 2, 5, 8 and so on; the other turns only show a message.
            if (TurnMod(t, 3) == 2) {
                PushMessage("[ストーム]");
                // A base of 31 to 36, which EnemyBlastAll lowers per hero.
                EnemyBlastAll(enemy, RollDice(1, 6) + 30);
            } else {
                PushMessageFormat("%sはくすくす笑った", enemy.name);
            }
        }
        return DefaultSkipThreshold;

    case EnemyFire:
        // Triple flame on turns 1, 5, 9; explosion on turns 4, 8; a plain strike on turns 2, 3, 6,
        // 7.
        switch (TurnMod(t, 4)) {
        case 1:
            // Three hits, each aimed anew.
            if (c == 0) {
                PushMessage("[ダンシングフレイム]");
                EnemyBlastOne(enemy, RollDice(2, 6));
            } else if (c == 8) {
                EnemyBlastOne(enemy, RollDice(6, 6));
            } else if (c == 16) {
                EnemyBlastOne(enemy, RollDice(7, 6));
            }
            // The third hit comes on frame 16, and X can end the action only after frame 20, so
            // all three hits always land.
            return 20;
        case 0:
            if (c == 0) {
                PushMessage("[イクスプロジア]");
                EnemyBlastOne(enemy, RollDice(13, 6));
            }
            return DefaultSkipThreshold;
        default:
            if (c == 0) EnemyStrike(enemy);
            return DefaultSkipThreshold;
        }

    case EnemyWater:
        if (c == 0) {
            // A strike on turns 3, 6, 9; every other turn heals each standing enemy by 35 to 45.
            if (TurnMod(t, 3) == 0) {
                EnemyStrike(enemy);
            } else {
                PushMessage("[ヒーリングアクア]");
                HealAllEnemies(RollDice(2, 6) + 33);
            }
        }
        return DefaultSkipThreshold;

    case EnemyDemonKing:
        // The demon lord talks, riddles and summons, but never strikes.
        if (c == 0) {
            // A taunt on turns 4 and 8, a riddle on turns 1, 2, 5, 6, and a summons on turns 3 and
            // 7.
            switch (TurnMod(t, 4)) {
            case 0:
                PushMessageFormat("%s「臭ぇんだよ失せろ、この田舎者めが」", enemy.name);
                break;
            case 1:
            case 2:
                PushMessage("[なぞなぞ]");
                CastRiddle();
                break;
            default:
                PushMessageFormat("%sは奇妙な身振りをした", enemy.name);
                // When all three front records stand, the summons does nothing and shows no line
                // of its own.
                SummonEnemy(EnemyTentacle);
                break;
            }
        }
        return DefaultSkipThreshold;

    case EnemyDestroyer:
        // Death sentence on turns 4 and 8, the party-wide blast on turns 1 and 5, four strikes on
        // turns 2 and 6, and one strike on turns 3 and 7.
        switch (TurnMod(t, 4)) {
        case 0:
            if (c == 0) {
                PushMessageColored(ColorOrange, "*[TTMBADI]*");
                CastDeathSentence();
            }
            return DefaultSkipThreshold;
        case 1:
            if (c == 0) {
                PushMessageColored(ColorOrange, "*[TOWBFLARMATMDD]*");
                // A base of 18 to 98 before each hero's reduction.
                EnemyBlastAll(enemy, RollDice(16, 6) + 2);
            }
            return DefaultSkipThreshold;
        case 2:
            // Four strikes; the last lies below the raised threshold so X never drops one.
            if (c == 0) {
                PushMessageColored(ColorOrange, "*[TITDOLOD]*");
                EnemyStrike(enemy);
            } else if (c == 8 || c == 16 || c == 22) {
                EnemyStrike(enemy);
            }
            return 30;
        default:
            if (c == 0) EnemyStrike(enemy);
            return DefaultSkipThreshold;
        }

    default:  // earth lord, tentacle, golem and anything unknown: a plain strike
        if (c == 0) EnemyStrike(enemy);
        return DefaultSkipThreshold;
    }
}

}  // namespace

// Frame 0 raises turnCount before RunKindAction reads it, so the move matches the new turn number.
// The counter still advances on the frame that marks the slot done.
void ExecuteEnemyAction(ActionSlot& slot, Combatant& enemy)
{
    const int c = slot.frameCounter;
    if (c == 0) {
        PushMessageFormat("%sの行動", enemy.name);
        enemy.actFlashTimer = 20;
        enemy.turnCount += 1;
    }
    const int skipThreshold = RunKindAction(enemy, c, enemy.turnCount);

    // Example: with the default threshold of 10, frames 0 to 10 always run, X held on frame 11
    // ends the action, and frame 40 ends it anyway.
    if ((c > skipThreshold && Buttons[ButtonX].down) || c >= ActionEndFrame) slot.done = 1;
    slot.frameCounter = c + 1;
}

// Each standing hero draws once from [0, Taunt + 50) and adds 7 - 2i. Taunt widens a hero's range,
// and earlier party slots get a small edge; on a tie the earlier hero keeps the pick. Example:
// hero 0 with taunt 30 scores 7 to 86, and hero 1 with none scores 5 to 54.
Combatant* ChooseEnemyTarget()
{
    // Weights may be negative (the last hero's index term is -1), so the first
    // living hero seeds the maximum rather than zero.
    Combatant* best = nullptr;
    int bestWeight = 0;
    for (int i = 0; i < PartySize; ++i) {
        Combatant& hero = Party[i];
        if (!Stands(hero)) continue;
        const uint32_t range = static_cast<uint32_t>(hero.status[StatusTaunt] + 50);
        const int weight = static_cast<int>(SfmtNext32() % range) + 7 - 2 * i;
        if (best == nullptr || weight > bestWeight) {
            best = &hero;
            bestWeight = weight;
        }
    }
    return best;
}

// Without Parry above zero, no draw is taken. With it, the defender's roll in [0, Agi + 11) must
// strictly beat the attacker's roll in [0, Agi).
bool TryParry(Combatant& defender, Combatant& attacker)
{
    if (defender.status[StatusParry] <= 0) return false;
    const uint32_t p1 = SfmtNext32() % static_cast<uint32_t>(GetEffectiveStat(defender, StatAgi) + 11);
    const uint32_t p2 = SfmtNext32() % static_cast<uint32_t>(GetEffectiveStat(attacker, StatAgi));
    return p2 < p1;
}

// The parry check comes before the hit roll, so a parry skips the hit and damage draws. Only a
// landed blow shakes the target; a miss is shown through HitOrHealMember with -1.
void EnemyStrike(Combatant& enemy)
{
    Combatant* target = ChooseEnemyTarget();
    if (target == nullptr) return;

    if (TryParry(*target, enemy)) {
        PushMessageFormat("%sは攻撃を受け流した！", target->name);
        SpawnFloatText(target->x + 16, target->y + 32, ColorWhite, "Parry!");
        PlaySoundId(SoundParry);
        return;
    }

    if (RollHit(enemy, *target)) {
        HitOrHealMember(*target, RollBlowDamage(enemy, *target), 0);
        target->shakeTimer = 20;
    } else {
        HitOrHealMember(*target, -1, 0);
    }
}

// A hero's reduction is its Tec/8 + 1 minus the caster's Tec/12, floored at 0, and damage is at
// least 1. Example: base 40, hero Tec 24, caster Tec 36 gives a reduction of 1 and 39 damage. The
// next standing hero then faces base 38, because fallen heroes are skipped before the decrease.
void EnemyBlastAll(Combatant& caster, int base)
{
    const int casterTerm = GetEffectiveStat(caster, StatTec) / 12;
    for (int i = 0; i < PartySize; ++i) {
        Combatant& hero = Party[i];
        if (!Stands(hero)) continue;
        int reduction = GetEffectiveStat(hero, StatTec) / 8 + 1 - casterTerm;
        if (reduction < 0) reduction = 0;
        int damage = base - reduction;
        if (damage < 1) damage = 1;
        HitOrHealMember(hero, damage, 0);
        base -= 2;  // the spell weakens with every hero it reaches
    }
}

// One target, with no parry or hit roll. Example: base 20 and caster Tec 40 give 20 - 6 = 14.
void EnemyBlastOne(Combatant& caster, int base)
{
    Combatant* target = ChooseEnemyTarget();
    if (target == nullptr) return;
    // Only the caster's own Tec softens this one.
    int damage = base - (GetEffectiveStat(caster, StatTec) / 8 + 1);
    if (damage < 1) damage = 1;
    HitOrHealMember(*target, damage, 0);
}

// The percent chance to resist. AddWardBonus adds 40 to Ward on each Ward Song. Example: Tec 21
// with no ward gives 43.
int GetResistance(const Combatant& hero)
{
    return 40 + GetEffectiveStat(hero, StatTec) / 7 + hero.status[StatusWard];
}

void CastRiddle()
{
    for (int i = 0; i < PartySize; ++i) {
        Combatant& hero = Party[i];
        if (!Stands(hero)) continue;
        // With resistance 43, a hero is stunned on a 57 percent roll.
        if (RollPercent(100 - GetResistance(hero))) {
            PushMessageFormat("%sはよろめいた……", hero.name);
            // ExecutePartyAction clears this on the hero's next action and turns that action into
            // a stagger.
            hero.status[StatusStun] = 1;
        } else {
            PushMessageFormat("%sは魔法に抵抗した", hero.name);
        }
    }
}

void SummonEnemy(int kind)
{
    // Only the front three records take a summons.
    for (int j = 0; j < 3; ++j) {
        // The first fallen record among the three is rebuilt from the kind's table row and placed
        // at that slot's home point.
        Combatant& record = Enemies[j];
        if (Stands(record)) continue;
        InitEnemyRecord(EnemyTable[kind], record);
        record.homeX = EnemyHomeX[j];
        record.homeY = EnemyHomeY[j];
        record.x = record.homeX;
        record.y = record.homeY;
        PushMessageFormat("%sが召喚された", record.name);
        return;
    }
}

void CastDeathSentence()
{
    // The chance to die is 120 minus resistance. Example: 43 gives 77, and one Ward Song (+40)
    // lowers it to 37.
    Combatant* target = ChooseEnemyTarget();
    if (target == nullptr) return;
    const int resistance = GetResistance(*target);
    PushMessageColored(ColorOrange, "死の宣告だ！");
    if (RollPercent(120 - resistance)) {
        // Passing 9999 through HitOrHealMember shows the number and announces the fall.
        HitOrHealMember(*target, 9999, 0);
        target->hp = 0;  // guarding does not save anyone from this
    } else {
        HitOrHealMember(*target, -1, 0);
        PushMessageFormat("%sは即死に抵抗した！", target->name);
    }
}

void HealAllEnemies(int amount)
{
    // HealEnemy skips fallen records, so each standing enemy heals by the same amount.
    for (Combatant& enemy : Enemies) HealEnemy(enemy, amount);
}

// Blows and heals on heroes and enemies.
#pragma once

struct Combatant;

// A strike, by either side: the hit roll (two draws: the attacker's, then
// the defender's dodge), and on a hit the blow's damage roll (one draw).
bool RollHit(const Combatant& attacker, const Combatant& defender);
int RollBlowDamage(const Combatant& attacker, const Combatant& defender);  // at least 1

void HitOrHealMember(Combatant& member, int amount, int heal);  // amount -1: a miss
void DamageEnemy(Combatant& enemy, int amount);
void HealEnemy(Combatant& enemy, int amount);
int ResolveEnemyTarget(int targetId);

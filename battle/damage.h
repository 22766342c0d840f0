// Blows and heals on heroes and enemies.
#pragma once

struct Combatant;

void HitOrHealMember(Combatant& member, int amount, int heal);   // amount -1: a miss
void DamageEnemy(Combatant& enemy, int amount);
void HealEnemy(Combatant& enemy, int amount);
int ResolveEnemyTarget(int targetId);

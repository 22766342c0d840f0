/*
 * Entry points for blows and heals on heroes and enemies; ResolveEnemyTarget here returns -1 for
 * any id.
 */
#include "battle/damage.h"
void HitOrHealMember(Combatant&, int, int) {}
void DamageEnemy(Combatant&, int) {}
void HealEnemy(Combatant&, int) {}
int ResolveEnemyTarget(int) { return -1; }

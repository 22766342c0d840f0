/*
 * Enemy actions: target choice, parry, strikes, blasts, resistance, riddles, summons, death
 * sentences and heals; every body here is empty, with the queries returning null, false or 0.
 */
#include "battle/enemy_behaviour.h"
void ExecuteEnemyAction(ActionSlot&, Combatant&) {}
Combatant* ChooseEnemyTarget() { return nullptr; }
bool TryParry(Combatant&, Combatant&) { return false; }
void EnemyStrike(Combatant&) {}
void EnemyBlastAll(Combatant&, int) {}
void EnemyBlastOne(Combatant&, int) {}
int GetResistance(const Combatant&) { return 0; }
void CastRiddle() {}
void SummonEnemy(int) {}
void CastDeathSentence() {}
void HealAllEnemies(int) {}

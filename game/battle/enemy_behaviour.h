// What each enemy kind does on its turn.
#pragma once

struct ActionSlot;
struct Combatant;

void ExecuteEnemyAction(ActionSlot& slot, Combatant& enemy);
Combatant* ChooseEnemyTarget();  // null when no hero lives
bool TryParry(Combatant& defender, Combatant& attacker);
void EnemyStrike(Combatant& enemy);
void EnemyBlastAll(Combatant& caster, int base);
void EnemyBlastOne(Combatant& caster, int base);
int GetResistance(const Combatant& hero);
void CastRiddle();
void SummonEnemy(int kind);
void CastDeathSentence();
void HealAllEnemies(int amount);

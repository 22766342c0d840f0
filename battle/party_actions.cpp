/*
 * Party actions: strikes, approach points, fire soul, ward bonus, buffs and heals, plus target
 * naming; every action body here is empty.
 */
#include "battle/party_actions.h"
void ExecutePartyAction(ActionSlot&, Combatant&) {}
void ComputeApproachPoint(Combatant&, const ActionSlot&) {}
const char* GetTargetName(int) { return ""; }
void PartyStrike(Combatant&, int, int) {}
void GrantFireSoul() {}
void AddWardBonus() {}
void PrepareAfterHeal() {}
void BuffParty(int, int) {}
void StrikeAllEnemies(Combatant&, int) {}
void HealWholeParty() {}

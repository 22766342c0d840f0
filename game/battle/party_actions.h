// The heroes' actions and skills, one frame at a time.
#pragma once

struct ActionSlot;
struct Combatant;

void ExecutePartyAction(ActionSlot& slot, Combatant& hero);
void ComputeApproachPoint(Combatant& hero, const ActionSlot& slot);
const char* GetTargetName(int targetId);
void PartyStrike(Combatant& hero, int targetId, int behead);
void BuffParty(int stat, int amount);
void StrikeAllEnemies(Combatant& caster, int effect);

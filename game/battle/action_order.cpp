/*
 * Turns the party's chosen commands and the enemies into a turn order. BuildActionOrder fills the
 * slots, with members at 0-4 and enemies from 5, rewrites them for a chain skill, sets the
 * stances, then rolls initiative and sorts. NextPendingAction then hands out the slots in order.
 */
#include "game/battle/action_order.h"

#include "frame/sfmt.h"
#include "game/battle/combatant.h"
#include "game/battle/command_input.h"
#include "game/battle/tables.h"

ActionSlot ActionSlots[ActionSlotCount];

namespace {

// Slots by position: the party members first, then the enemies.
constexpr int FirstEnemySlot = PartySize;

// A slot in use; a pending one takes part in the initiative rolls.
void FillSlot(ActionSlot& a, int side, int index, int kind, int skillSlot, int target, bool pending)
{
    a.used = 1;
    // Pending slots get initiative 1 so that SortByInitiative rolls for them. Other slots keep -1
    // and stay done, so they never come up.
    a.done = pending ? 0 : 1;
    a.side = side;
    a.index = index;
    a.kind = kind;
    a.skillSlot = skillSlot;
    a.target = target;
    a.initiative = pending ? 1 : -1;
}

const SkillEntry* SkillOfMemberSlot(int member)
{
    return FindSlotSkill(Party[member], ActionSlots[member].skillSlot);
}

void ApplyChainFollow()
{
    int leader = -1;
    // The leader is the first present member whose slot holds a skill with the chain bit. Every
    // other present member, fallen ones included, turns to a chain follow with skill slot and
    // target 0; fallen ones still stay done.
    for (int i = 0; i < PartySize && leader < 0; ++i) {
        if (!IsPresent(Party[i]) || ActionSlots[i].kind != ActionSkill) continue;
        const SkillEntry* skill = SkillOfMemberSlot(i);
        if (skill != nullptr && (skill->chainFlags & ChainSkillBit) != 0) leader = i;
    }
    if (leader < 0) return;

    for (int i = 0; i < PartySize; ++i) {
        if (i == leader || !IsPresent(Party[i])) continue;
        ActionSlots[i].kind = ActionChainFollow;
        ActionSlots[i].skillSlot = 0;
        ActionSlots[i].target = 0;
    }
}

// Clears parry and guard for each present member and sets them again from this round's kind. It
// runs after ApplyChainFollow, so a follower gets neither stance.
void SetRoundStances()
{
    for (int i = 0; i < PartySize; ++i) {
        Combatant& m = Party[i];
        if (!IsPresent(m)) continue;
        m.status[StatusParry] = 0;
        m.status[StatusGuard] = 0;
        if (ActionSlots[i].kind == ActionGuard) m.status[StatusGuard] = 1;
        if (ActionSlots[i].kind == ActionSkill) {
            const SkillEntry* skill = SkillOfMemberSlot(i);
            if (skill != nullptr && skill->effect == SkillParry) m.status[StatusParry] = 1;
        }
    }
}

}  // namespace

void BuildActionOrder()
{
    for (int i = 0; i < ActionSlotCount; ++i) {
        ActionSlots[i] = ActionSlot{};
        ActionSlots[i].done = 1;
        ActionSlots[i].initiative = -1;
    }

    for (int i = 0; i < PartySize; ++i) {
        if (!Stands(Party[i])) {
            // A fallen member (or an empty place) keeps a slot that never runs.
            FillSlot(ActionSlots[i], SideParty, i, ActionAttack, 0, 0, false);
        } else {
            const CommandSlot& c = CommandSlots[i];
            FillSlot(ActionSlots[i], SideParty, i, c.commandCursor, c.skillCursor, c.target, true);
        }
    }

    // Dead enemies still get their slot; it comes up and is skipped in play.
    for (int k = 0; k < EnemySlotCount; ++k) {
        if (IsPresent(Enemies[k])) FillSlot(ActionSlots[FirstEnemySlot + k], SideEnemy, k, ActionAttack, 0, 0, true);
    }

    ApplyChainFollow();
    SetRoundStances();
    SortByInitiative();
}

void SortByInitiative()
{
    for (ActionSlot& a : ActionSlots) {
        if (a.initiative < 0) continue;
        const Combatant& c = a.side == SideParty ? Party[a.index] : Enemies[a.index];
        // Initiative runs from half the effective agility up to twice that half. Agility 20 gives
        // h = 10 and a roll of 10 to 20; agility 1 gives 0, because r % 1 is 0.
        const int h = GetEffectiveStat(c, StatAgi) / 2;
        const uint32_t r = SfmtNext32();
        a.initiative = h + static_cast<int>(r % static_cast<uint32_t>(h + 1));
    }

    // Bubble sort: stable, so ties keep members before enemies, low index first.
    for (int i = 0; i < ActionSlotCount - 1; ++i) {
        for (int j = ActionSlotCount - 1; j > i; --j) {
            if (ActionSlots[j - 1].initiative < ActionSlots[j].initiative) {
                const ActionSlot t = ActionSlots[j - 1];
                ActionSlots[j - 1] = ActionSlots[j];
                ActionSlots[j] = t;
            }
        }
    }
}

ActionSlot* NextPendingAction()
{
    for (ActionSlot& a : ActionSlots) {
        // The first used slot not yet done, in sorted order, or null when none is left.
        if (a.used == 1 && a.done == 0) return &a;
    }
    return nullptr;
}

void ResetActionOrderState()
{
    for (ActionSlot& a : ActionSlots) a = ActionSlot{};
}

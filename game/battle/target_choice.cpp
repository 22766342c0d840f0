/*
 * Drives target choice for the current command slot. Each frame it reads menu input and moves
 * slot.target in the way the chosen command or skill needs. Confirm marks the slot confirmed and
 * switches the phase off; cancel switches it off without confirming. Party members are targeted by
 * their index, enemies by ids from FirstEnemyTargetId on, and whole sides by TargetIdParty and
 * TargetIdEnemies. DrawTargetPanel reads the same slot to frame the targets and to show one
 * target's name and HP.
 */
#include "game/battle/target_choice.h"

#include <cstdio>

#include "frame/text.h"
#include "game/battle/combatant.h"
#include "game/battle/command_input.h"
#include "game/battle/phases.h"
#include "game/battle/tables.h"
#include "game/sounds.h"
#include "platform/kit.h"

namespace {

constexpr int LastEnemyTargetId = FirstEnemyTargetId + EnemySlotCount - 1;

// Stepping past either end wraps to the other end, so -1 gives PartySize - 1 and PartySize gives
// 0.
int WrapMember(int t)
{
    if (t < 0) return PartySize - 1;
    if (t > PartySize - 1) return 0;
    return t;
}

int WrapEnemyId(int t)
{
    if (t < FirstEnemyTargetId) return LastEnemyTargetId;
    if (t > LastEnemyTargetId) return FirstEnemyTargetId;
    return t;
}

// Every search below visits each entry at most once; the checks before it
// guarantee a hit, the bound only keeps a broken record set from hanging us.
void MoveToAlly(CommandSlot& slot, int step)
{
    // Only the first move uses the full step; later moves go one at a time in its direction. A
    // step of 0 counts as forward, so it keeps a present target and otherwise finds the next
    // present member.
    const int dir = step < 0 ? -1 : 1;
    int t = WrapMember(slot.target + step);
    for (int tries = 0; tries < PartySize; ++tries) {
        if (IsPresent(Party[t])) {
            slot.target = t;
            return;
        }
        t = WrapMember(t + dir);
    }
}

void MoveToEnemy(CommandSlot& slot, int step)
{
    const int dir = step < 0 ? -1 : 1;
    int t = WrapEnemyId(slot.target + step);
    for (int tries = 0; tries < EnemySlotCount; ++tries) {
        if (Stands(TargetEnemy(t))) {
            slot.target = t;
            return;
        }
        t = WrapEnemyId(t + dir);
    }
}

int TargetKindOf(const CommandSlot& slot)
{
    // Every command but a skill, plain attack included, aims at one enemy. A skill takes its kind
    // from the member's skill at the skill cursor.
    if (slot.commandCursor != CommandSkill) return TargetOneEnemy;
    return GetSlotSkill(Party[slot.member], slot.skillCursor).targetKind;
}

}  // namespace

void MoveTargetCursor(CommandSlot& slot, int kind, int step)
{
    // Self and the all-target kinds ignore step and set the target outright. The one-target kinds
    // search from the current target.
    switch (kind) {
    case TargetSelf:
        if (!IsPartyEmpty()) slot.target = slot.member;
        break;
    case TargetOneAlly:
        if (!IsPartyEmpty()) MoveToAlly(slot, step);
        break;
    case TargetAllAllies:
        slot.target = TargetIdParty;
        break;
    case TargetOneEnemy:
        if (!AreEnemiesDefeated()) MoveToEnemy(slot, step);
        break;
    case TargetAllEnemies:
        slot.target = TargetIdEnemies;
        break;
    default:
        break;
    }
}

void RunTargetPhase()
{
    CommandSlot* slot = GetCurrentCommandSlot();
    if (slot == nullptr) {
        DisablePhase(PhaseTargetChoice);
        return;
    }

    const MenuInput input = ReadMenuInput();
    if (input.cancel) {
        DisablePhase(PhaseTargetChoice);
        return;
    }

    // The cursor moves before confirm is checked, so a step and a confirm in the same frame
    // confirm the target that was just moved to.
    MoveTargetCursor(*slot, TargetKindOf(*slot), input.step);

    if (input.confirm) {
        PlaySoundId(SoundConfirm);
        slot->confirmed = 1;
        DisablePhase(PhaseTargetChoice);
    }
}

void DrawTargetFrame(const Combatant& combatant)
{
    // Enemy tiles are 64 pixels and party tiles 32. The frame starts one pixel out on the left and
    // top and ends two pixels past the tile on the right and bottom.
    const int s = combatant.side == SideEnemy ? 64 : 32;
    const int x = static_cast<int>(combatant.x);
    const int y = static_cast<int>(combatant.y);
    DrawRectBox(x - 1, y - 1, x + s + 2, y + s + 2, MakeColor(255, 255, 0), 0);
}

void DrawTargetPanel()
{
    const CommandSlot* slot = GetCurrentCommandSlot();
    if (slot == nullptr) return;
    const int target = slot->target;
    char line[256];

    // The whole-side ids only frame their members. A single target also gets its name and HP in
    // the panel.
    if (target == TargetIdParty) {
        for (const Combatant& m : Party) {
            if (IsPresent(m)) DrawTargetFrame(m);
        }
    } else if (target == TargetIdEnemies) {
        for (const Combatant& e : Enemies) {
            if (Stands(e)) DrawTargetFrame(e);
        }
    } else if (IsEnemyTarget(target)) {
        const Combatant& e = TargetEnemy(target);
        DrawTargetFrame(e);
        SelectTextColor(ColorWhite);
        PutText(32, 200, e.name);
        // Enemy profiles are short; the bound keeps an odd long one inside the line.
        std::snprintf(line, sizeof line, "HP:%d/%d  %.200s", e.hp, e.maxHp, e.profile);
        PutText(32, 212, line);
    } else if (IsPartyTarget(target)) {
        const Combatant& m = Party[target];
        DrawTargetFrame(m);
        SelectTextColor(ColorWhite);
        PutText(32, 200, m.name);
        std::snprintf(line, sizeof line, "HP:%d/%d", m.hp, m.maxHp);
        PutText(32, 212, line);
    }
}

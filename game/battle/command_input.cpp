/*
 * Runs the per-member command menus. Each frame, RunCommandPhase picks the first standing member
 * whose slot is not confirmed, reads the buttons and works the command or skill list. Once no slot
 * awaits, it builds the action order and switches to execution. CommandSlots hold each member's
 * cursors, menu level, target and confirmed flag, and DrawCommandWindow shows the same current
 * slot.
 */
#include "game/battle/command_input.h"

#include <cstdio>

#include "frame/buttons.h"
#include "frame/message_log.h"
#include "frame/text.h"
#include "game/battle/action_order.h"
#include "game/battle/combatant.h"
#include "game/battle/phases.h"
#include "game/battle/tables.h"
#include "game/sounds.h"
#include "game/tiles.h"
#include "platform/kit.h"

CommandSlot CommandSlots[PartySize];

namespace {

// The skill menu shows the used slots from slot 0 up to the first free one.
constexpr int SkillMenuRows = 12;
constexpr int SkillRowBytes = 127;

const SkillEntry* SkillOfId(int id)
{
    if (id < 0 || id >= SkillCount) return nullptr;
    return &SkillTable[id];
}

void RunCommandList(CommandSlot& slot, const MenuInput& input)
{
    // The command cursor stops at Attack and at Guard instead of wrapping.
    slot.commandCursor += input.step;
    if (slot.commandCursor < CommandAttack) slot.commandCursor = CommandAttack;
    if (slot.commandCursor > CommandGuard) slot.commandCursor = CommandGuard;

    if (input.confirm) {
        switch (slot.commandCursor) {
        case CommandAttack:
            // Attack leaves the slot unconfirmed and passes the choice of target to the target
            // phase, with the target unset.
            EnablePhase(PhaseTargetChoice);
            slot.target = TargetIdUnset;
            PushMessage("アタックを選択！");
            break;
        // Guard needs no target choice: it targets the member itself and confirms at once.
        case CommandGuard:
            slot.target = slot.member;
            slot.confirmed = 1;
            PushMessage("ガードを選択！");
            break;
        default:
            slot.menuLevel = MenuSkills;
            break;
        }
        // Any confirm plays the sound, including the move to the skill list.
        PlaySoundId(SoundConfirm);
    } else if (input.cancel) {
        // Cancel goes back one member. The previous standing member is unconfirmed and sent back
        // to its command list, so it is the one asked next frame. For member 0, that member is
        // itself.
        slot.confirmed = 0;
        const int p = FindPreviousLivingMember(slot.member);
        CommandSlots[p].confirmed = 0;
        CommandSlots[p].menuLevel = MenuCommands;
        PushMessage("Canceled");
    }
}

void RunSkillList(CommandSlot& slot, const MenuInput& input)
{
    const Combatant& hero = Party[slot.member];
    const int n = CountSkills(hero);
    slot.skillCursor += input.step;
    // The skill cursor wraps. With 3 skills, -1 from 0 gives 2 and +1 from 2 gives 0; with none,
    // it stays at 0.
    if (slot.skillCursor < 0) slot.skillCursor = n - 1;
    if (slot.skillCursor > n - 1) slot.skillCursor = 0;
    if (n <= 0) slot.skillCursor = 0;

    if (input.confirm) {
        const int uses = (slot.skillCursor < SkillSlotCount) ? hero.skills[slot.skillCursor].usesLeft : 0;
        // -1 means unlimited. A skill with no uses left only gets a message and plays no sound.
        if (uses == -1 || uses > 0) {
            EnablePhase(PhaseTargetChoice);
            slot.target = TargetIdUnset;
            PlaySoundId(SoundConfirm);
        } else {
            PushMessage("それは回数が切れている");
        }
    }
    if (input.cancel) slot.menuLevel = MenuCommands;
}

void DrawSkillList(const CommandSlot& slot, const Combatant& hero)
{
    char rows[SkillMenuRows][SkillRowBytes];
    const char* items[SkillMenuRows + 1];
    const char* description = nullptr;
    int count = 0;
    // Rows stop at 12 or at the first free slot, so skills after a free slot are not listed.
    for (int j = 0; j < SkillMenuRows && hero.skills[j].used != 0; ++j) {
        const SkillEntry* skill = SkillOfId(hero.skills[j].skillId);
        char uses[16];
        if (hero.skills[j].usesLeft == -1) {
            std::snprintf(uses, sizeof uses, "--");
        } else {
            std::snprintf(uses, sizeof uses, "%2d", hero.skills[j].usesLeft);
        }
        const char* name = (skill != nullptr && skill->name != nullptr) ? skill->name : "";
        // Names are right-aligned in 16 columns, and uses show as "--" or a two-wide count.
        std::snprintf(rows[j], SkillRowBytes, "%16s %s", name, uses);
        items[count++] = rows[j];
        if (j == slot.skillCursor && skill != nullptr) description = skill->description;
    }
    items[count] = nullptr;
    PutMenuList(160, 52, items, slot.skillCursor);
    if (description != nullptr) {
        SelectTextColor(ColorWhite);
        PutText(32, 210, description);
    }
}

}  // namespace

MenuInput ReadMenuInput()
{
    MenuInput input{};
    if (Buttons[ButtonDown].pressed) input.step = 1;
    // Up overrides Down, and a cancel in the same frame as a confirm is ignored.
    if (Buttons[ButtonUp].pressed) input.step = -1;
    input.confirm = Buttons[ButtonX].pressed != 0;
    input.cancel = Buttons[ButtonZ].pressed != 0 && !input.confirm;
    return input;
}

void ResetCommandSlots()
{
    for (int i = 0; i < PartySize; ++i) {
        CommandSlots[i] = CommandSlot{};
        CommandSlots[i].member = i;
    }
}

// Clears the confirmation and the menu level but keeps the cursors and target.
void ClearCommandFlags()
{
    for (CommandSlot& s : CommandSlots) {
        s.confirmed = 0;
        s.menuLevel = MenuCommands;
    }
}

int FindAwaitingCommand()
{
    for (int i = 0; i < PartySize; ++i) {
        if (CommandSlots[i].confirmed == 0 && Stands(Party[i])) return i;
    }
    return -1;
}

CommandSlot* GetCurrentCommandSlot()
{
    const int i = FindAwaitingCommand();
    return i < 0 ? nullptr : &CommandSlots[i];
}

int FindPreviousLivingMember(int n)
{
    // Looks below n for a standing member. It returns 0 when n is 0 or less or when none stands,
    // and treats n above 5 as 5.
    if (n <= 0) return 0;
    if (n > PartySize) n = PartySize;
    for (int i = n - 1; i >= 0; --i) {
        if (Stands(Party[i])) return i;
    }
    return 0;
}

void RunCommandPhase()
{
    CommandSlot* slot = GetCurrentCommandSlot();
    // No member awaits a command, whether because all are confirmed or because none stands.
    if (slot == nullptr) {
        PushMessage("全員のコマンドを選んだ");
        BuildActionOrder();
        DisablePhase(PhaseCommandInput);
        EnablePhase(PhaseExecution);
        return;
    }

    const MenuInput input = ReadMenuInput();
    if (slot->menuLevel == MenuCommands) {
        RunCommandList(*slot, input);
    } else if (slot->menuLevel == MenuSkills) {
        RunSkillList(*slot, input);
    }
}

void DrawCommandWindow()
{
    const int i = FindAwaitingCommand();
    if (i < 0) return;
    const CommandSlot& slot = CommandSlots[i];
    const Combatant& hero = Party[i];

    SetBlendMode(BlendAlpha, 128);
    DrawRectBox(94, 38, 288, 120, MakeColor(64, 64, 255), 1);
    SetBlendMode(BlendNormal, 0);

    if (hero.tile >= 0 && hero.tile < PartyTileSlots) DrawGraphAt(96, 40, PartyTiles[hero.tile], 1);

    SelectTextColor(ColorWhite);
    PutTextCentered(160, 40, hero.name);
    SelectTextColor(ColorWhite);

    if (slot.menuLevel == MenuCommands) {
        PutMenuList(160, 52, CommandNames, slot.commandCursor);
        SelectTextColor(ColorWhite);
        char line[256];
        FormatStatusLine(line, hero);
        PutText(32, 210, line);
    } else if (slot.menuLevel == MenuSkills) {
        DrawSkillList(slot, hero);
    }
}

void ResetCommandInputState()
{
    for (CommandSlot& s : CommandSlots) s = CommandSlot{};
}

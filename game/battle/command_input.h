// Command input: each living hero's attack, skill or guard for the turn.
#pragma once

#include <cstdint>

#include "game/battle/combatant.h"

// The rows of the command menu, and what a hero does for the turn.
enum CommandKind { CommandAttack = 0, CommandSkill = 1, CommandGuard = 2 };
enum MenuLevel { MenuCommands = 0, MenuSkills = 1 };

struct CommandSlot {
    int32_t confirmed;
    int32_t member;
    int32_t commandCursor;  // a CommandKind
    int32_t skillCursor;
    int32_t menuLevel;  // a MenuLevel
    int32_t target;     // a target id
};

extern CommandSlot CommandSlots[PartySize];

// One frame's input to a menu or the target cursor: Up or Down (Up wins),
// X to confirm, and Z to cancel unless X came in the same frame.
struct MenuInput {
    int step;  // -1, 0 or 1
    bool confirm;
    bool cancel;
};
MenuInput ReadMenuInput();

void ResetCommandSlots();
void ClearCommandFlags();
int FindAwaitingCommand();
CommandSlot* GetCurrentCommandSlot();
int FindPreviousLivingMember(int n);
void RunCommandPhase();
void DrawCommandWindow();

void ResetCommandInputState();

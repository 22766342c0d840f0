// Command input: each living hero's attack, skill or guard for the turn.
#pragma once

#include <cstdint>

struct CommandSlot {
    int32_t confirmed;
    int32_t member;
    int32_t commandCursor;   // 0 attack, 1 skill, 2 guard
    int32_t skillCursor;
    int32_t menuLevel;       // 0 command list, 1 skill list
    int32_t target;          // a target id
};

extern CommandSlot CommandSlots[5];

void ResetCommandSlots();
void ClearCommandFlags();
int FindAwaitingCommand();
CommandSlot* GetCurrentCommandSlot();
int FindPreviousLivingMember(int n);
void RunCommandPhase();
void DrawCommandWindow();

void ResetCommandInputState();

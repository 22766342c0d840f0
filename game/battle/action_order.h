// The turn's 40 action slots in initiative order.
#pragma once

#include <cstdint>

#include "game/battle/command_input.h"

// A hero's slot starts with its command; the two others come later.
enum ActionKind {
    ActionAttack = CommandAttack,
    ActionSkill = CommandSkill,
    ActionGuard = CommandGuard,
    ActionChainFollow = 4,
    ActionStaggered = 5,
};

struct ActionSlot {
    int32_t used;
    int32_t done;
    int32_t side;   // a Side
    int32_t index;  // into Party or Enemies
    int32_t kind;   // an ActionKind
    int32_t skillSlot;
    int32_t target;
    int32_t initiative;  // -1 takes no part
    int32_t frameCounter;
};

constexpr int ActionSlotCount = 40;
extern ActionSlot ActionSlots[ActionSlotCount];

void BuildActionOrder();
void SortByInitiative();
ActionSlot* NextPendingAction();

void ResetActionOrderState();

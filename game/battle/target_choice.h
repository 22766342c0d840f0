// Target choice: the target cursor, its frames and panel.
#pragma once

struct CommandSlot;
struct Combatant;

void RunTargetPhase();
void MoveTargetCursor(CommandSlot& slot, int kind, int step);
void DrawTargetFrame(const Combatant& combatant);
void DrawTargetPanel();

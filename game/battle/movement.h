// Straight-line movement of combatants.
#pragma once

struct Combatant;

double PointDistance(double x1, double y1, double x2, double y2);
// Moves toward (x, y) by at most step; 1 when it has arrived.
int StepToward(Combatant& combatant, double x, double y, double step);

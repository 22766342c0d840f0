#include "game/battle/movement.h"

#include <cmath>

#include "game/battle/combatant.h"

double PointDistance(double x1, double y1, double x2, double y2)
{
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

int StepToward(Combatant& combatant, double x, double y, double step)
{
    const double d = PointDistance(x, y, combatant.x, combatant.y);
    if (d > step) {
        // The angle comes from the position before the move.
        const double angle = std::atan2(y - combatant.y, x - combatant.x);
        combatant.x = combatant.x + std::cos(angle) * step;
        combatant.y = combatant.y + std::sin(angle) * step;
        return 0;
    }
    // Snap onto the point so rounding never leaves anyone a hair short.
    combatant.x = x;
    combatant.y = y;
    return 1;
}

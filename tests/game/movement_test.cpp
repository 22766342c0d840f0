// Straight-line movement: distances, steps and exact arrival.
#include "game/battle/movement.h"

#include <gtest/gtest.h>

#include "game/battle/combatant.h"
#include "support/game_test.h"

namespace {

class MovementTest : public GameTest {};

TEST_F(MovementTest, PointDistanceIsEuclidean)
{
    EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3, 4), 5.0);
    EXPECT_DOUBLE_EQ(PointDistance(3, 4, 0, 0), 5.0);
    EXPECT_DOUBLE_EQ(PointDistance(-1, -1, -1, -1), 0.0);
    EXPECT_NEAR(PointDistance(320, 240, 224, 32), 229.085, 0.001);
}

struct ArrivalCase {
    double fromX, fromY, toX, toY, step;
    int frames;  // StepToward calls until it reports arrival
};

TEST_F(MovementTest, ArrivesOnTheExpectedStep)
{
    const ArrivalCase cases[] = {
        {10, 10, 17, 10, 7, 1},                             // exactly one step
        {10, 10, 10, 24, 7, 2},                             // exactly two steps
        {0, 0, -14, 0, 7, 2},       {0, 0, 14.5, 0, 7, 3},  // a hair over two steps
        {5, 5, 5, 5, 7, 1},                                 // already there
        {320, 240, 224, 32, 7, 33},                         // the first walk-in of member 0
        {0, 0, 320, 240, 640, 1},                           // one jump crosses the screen
    };
    for (const ArrivalCase& c : cases) {
        Combatant m{};
        m.x = c.fromX;
        m.y = c.fromY;
        int frames = 0;
        int arrived = 0;
        while (!arrived && frames < 1000) {
            arrived = StepToward(m, c.toX, c.toY, c.step);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << "to " << c.toX << "," << c.toY;
        // Arrival snaps exactly onto the point, and staying there keeps arriving.
        EXPECT_EQ(m.x, c.toX);
        EXPECT_EQ(m.y, c.toY);
        EXPECT_EQ(StepToward(m, c.toX, c.toY, c.step), 1);
    }
}

TEST_F(MovementTest, StepMovesAlongTheStraightLine)
{
    Combatant m{};
    m.x = 0;
    m.y = 0;
    EXPECT_EQ(StepToward(m, 30, 40, 7), 0);
    EXPECT_NEAR(m.x, 4.2, 1e-12);
    EXPECT_NEAR(m.y, 5.6, 1e-12);
    EXPECT_EQ(StepToward(m, 30, 40, 7), 0);
    EXPECT_NEAR(m.x, 8.4, 1e-12);
    EXPECT_NEAR(m.y, 11.2, 1e-12);

    Combatant up{};
    up.x = 100;
    up.y = 100;
    EXPECT_EQ(StepToward(up, 100, 0, 60), 0);
    EXPECT_NEAR(up.x, 100, 1e-12);
    EXPECT_NEAR(up.y, 40, 1e-12);
}

}  // namespace

// Enemy waves: which enemies stand in which slot, where they start and go.
#include "game/battle/waves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/combatant.h"
#include "game/battle/tables.h"
#include "support/game_test.h"

namespace {

class WaveSpawnTest : public GameTest {};

// One wave's expected layout: kinds gives the EnemyTable row for each filled slot in order, and
// line is the Shift-JIS text pushed to the log.
struct WaveCase {
    int wave;
    std::vector<int> kinds;  // EnemyTable entries of slots 0, 1, ...
    const char* line;
};

TEST_F(WaveSpawnTest, LaysOutEachWave)
{
    // Waves 0 and 4 lie outside 1 to 3 and get wave 1's four enemies.
    const WaveCase cases[] = {
        {1, {EnemyWind, EnemyFire, EnemyWater, EnemyEarth}, "四天王が出た！"},
        {2, {EnemyDemonKing, EnemyTentacle, EnemyTentacle}, "魔王が出た！"},
        {3, {EnemyDestroyer}, "破壊神が出た！"},
        {0, {EnemyWind, EnemyFire, EnemyWater, EnemyEarth}, "四天王が出た！"},
        {4, {EnemyWind, EnemyFire, EnemyWater, EnemyEarth}, "四天王が出た！"},
    };
    const double homeX[6] = {96, 96, 32, 32, 0, 0};
    const double homeY[6] = {32, 112, 32, 112, 32, 96};

    for (const WaveCase& c : cases) {
        SCOPED_TRACE("wave " + std::to_string(c.wave));
        // Leftovers of an earlier wave in every slot.
        for (Combatant& e : Enemies) {
            e.maxHp = e.hp = 999;
            e.shakeTimer = 7;
            e.x = e.y = 55;
        }
        PushedLines pushed;
        SpawnWave(c.wave);

        for (int i = 0; i < EnemySlotCount; ++i) {
            const Combatant& e = Enemies[i];
            if (i < static_cast<int>(c.kinds.size())) {
                const UnitTemplate& row = EnemyTable[c.kinds[i]];
                EXPECT_STREQ(e.name, row.name) << "slot " << i;
                EXPECT_EQ(e.maxHp, row.hp) << "slot " << i;
                // New enemies all start at (-64, -16) with shakeTimer cleared, while homeX and
                // homeY hold their slot's place.
                EXPECT_EQ(e.x, -64) << "slot " << i;
                EXPECT_EQ(e.y, -16) << "slot " << i;
                EXPECT_EQ(e.homeX, homeX[i]) << "slot " << i;
                EXPECT_EQ(e.homeY, homeY[i]) << "slot " << i;
                EXPECT_EQ(e.shakeTimer, 0) << "slot " << i;
            } else {
                // Unused slots are wiped to maxHp 0, hp 0 and x 0, which makes them absent.
                EXPECT_EQ(e.maxHp, 0) << "slot " << i;
                EXPECT_EQ(e.hp, 0) << "slot " << i;
                EXPECT_EQ(e.x, 0) << "slot " << i;
            }
        }
        ASSERT_EQ(pushed.lines().size(), 1u);
        // Exactly one line is pushed, with 1 as its first value.
        EXPECT_EQ(pushed.lines()[0].first, 1);
        EXPECT_EQ(pushed.lines()[0].second, testkit::SjisToUtf8(c.line));
    }
}

}  // namespace

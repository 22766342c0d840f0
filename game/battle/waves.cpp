/*
 * Fills the enemy slots from three fixed wave layouts. SpawnWave clears every slot, then builds
 * the first count slots from EnemyTable rows. Each spawned enemy is placed at the shared start
 * point and given its slot's home point, and the wave's message is posted.
 */
#include "game/battle/waves.h"

#include "frame/message_log.h"
#include "game/battle/combatant.h"
#include "game/battle/tables.h"

int32_t WaveNumber = 0;
// Home points by enemy slot: the i-th enemy of any layout always walks to home i.
const double EnemyHomeX[EnemySlotCount] = {96, 96, 32, 32, 0, 0};
const double EnemyHomeY[EnemySlotCount] = {32, 112, 32, 112, 32, 96};

namespace {

// Every spawned enemy walks in from just off the top-left corner.
constexpr double EnemyStartX = -64;
constexpr double EnemyStartY = -16;

struct WaveLayout {
    int count;
    int kinds[EnemySlotCount];
    const char* line;
};

const WaveLayout FirstWave = {4, {EnemyWind, EnemyFire, EnemyWater, EnemyEarth}, "四天王が出た！"};
const WaveLayout SecondWave = {3, {EnemyDemonKing, EnemyTentacle, EnemyTentacle}, "魔王が出た！"};
const WaveLayout ThirdWave = {1, {EnemyDestroyer}, "破壊神が出た！"};

const WaveLayout& LayoutOf(int wave)
{
    if (wave == 2) return SecondWave;
    if (wave == 3) return ThirdWave;
    return FirstWave;  // also any wave number out of range
}

}  // namespace

void SpawnWave(int wave)
{
    // Slots past the layout's count stay default, so a smaller wave keeps no enemy from the wave
    // before.
    for (Combatant& e : Enemies) e = Combatant{};
    const WaveLayout& layout = LayoutOf(wave);
    for (int i = 0; i < layout.count; ++i) {
        Combatant& e = Enemies[i];
        InitEnemyRecord(EnemyTable[layout.kinds[i]], e);
        e.x = EnemyStartX;
        e.y = EnemyStartY;
        e.homeX = EnemyHomeX[i];
        e.homeY = EnemyHomeY[i];
    }
    PushMessage(layout.line);
}

void ResetWavesState()
{
    WaveNumber = 0;
}

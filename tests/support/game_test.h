// The game's tests start from a fresh game: every service and every record
// back at its start-up values, the loop connected to the game's scenes.
#pragma once

#include <cstdio>
#include <initializer_list>

#include "frame/main_loop.h"
#include "game/battle/combatant.h"
#include "game/battle/tables.h"
#include "game/game.h"
#include "game/game_state.h"
#include "game/tiles.h"
#include "support/frame_test.h"

// An enemy filled by hand from its table row, at full HP, standing at (40 * slot, 30).
inline Combatant& PutEnemy(int slot, int kind)
{
    Combatant& enemy = Enemies[slot];
    const UnitTemplate& row = EnemyTable[kind];
    enemy = Combatant{};
    std::snprintf(enemy.name, sizeof enemy.name, "%s", row.name);
    enemy.side = 1;
    enemy.classOrKind = row.id;
    enemy.hp = enemy.maxHp = row.hp;
    for (int s = 0; s < 4; ++s) enemy.baseStats[s] = row.stats[s];
    enemy.x = enemy.homeX = 40.0 * slot;
    enemy.y = enemy.homeY = 30.0;
    return enemy;
}
inline Combatant& PutEnemy(int slot, int kind, int hp)
{
    Combatant& enemy = PutEnemy(slot, kind);
    enemy.hp = hp;
    return enemy;
}

// A hero filled by hand at (200 + 10 * slot, 20 + 36 * slot), its home
// there too: Atk 50 and the given Agi, Def and Tec. HP 0 makes it fallen,
// with a max HP of 100.
inline Combatant& PutHero(int slot, const char* name, int hp, int agi = 50, int def = 40, int tec = 40)
{
    Combatant& hero = Party[slot];
    hero = Combatant{};
    std::snprintf(hero.name, sizeof hero.name, "%s", name);
    hero.side = SideParty;
    hero.hp = hp;
    hero.maxHp = hp > 0 ? hp : 100;
    hero.baseStats[StatAtk] = 50;
    hero.baseStats[StatDef] = def;
    hero.baseStats[StatAgi] = agi;
    hero.baseStats[StatTec] = tec;
    hero.x = hero.homeX = 200.0 + 10 * slot;
    hero.y = hero.homeY = 20.0 + 36 * slot;
    return hero;
}

class GameTest : public FrameTest {
protected:
    void SetUp() override { StartFresh(); }

    // A fresh program, as each test starts; also for tables of cases in one test.
    static void StartFresh()
    {
        testkit::Reset();
        ResetGameState();
        SfmtSeed(1234);
    }

    // Draws frames as the loop would: clear, poll, update and draw the scene.
    static void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i) DrawOneFrame();
    }
    // One frame with the keys held, then they are let go.
    static void Tap(std::initializer_list<int> scanCodes)
    {
        Hold(scanCodes);
        DrawOneFrame();
        ReleaseAll();
    }
};

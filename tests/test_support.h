// Shared fixture: every test starts from a fresh game and a fresh backend.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/battle/combatant.h"
#include "game/battle/tables.h"
#include "frame/buttons.h"
#include "frame/effects.h"
#include "game/game_state.h"
#include "frame/main_loop.h"
#include "game/game.h"
#include "game/tiles.h"
#include "frame/message_log.h"
#include "frame/sfmt.h"
#include "frame/sound.h"
#include "platform/kit.h"
#include "platform/test_backend.h"

// The game's literals are Shift-JIS; the recorder and the log hook keep UTF-8.
inline std::string U(const char* sjis) { return testkit::SjisToUtf8(sjis); }
// A u8 literal as a plain string, to compare with what was recorded.
inline std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Sound handles 100 + id, so that the ids played can be read back.
constexpr int FakeSoundHandleBase = 100;
inline void UseFakeSoundHandles()
{
    for (int i = 0; i < SoundIdCount; ++i) SoundHandles[i] = FakeSoundHandleBase + i;
}
// Sound ids played so far, in order (needs UseFakeSoundHandles).
inline std::vector<int> PlayedSounds()
{
    std::vector<int> out;
    for (const auto& call : testkit::CallsNamed("PlaySoundHandle"))
        out.push_back(static_cast<int>(call.args.at(0)) - FakeSoundHandleBase);
    return out;
}
inline int TimesPlayed(int soundId)
{
    const std::vector<int> played = PlayedSounds();
    return static_cast<int>(std::count(played.begin(), played.end(), soundId));
}

// Live effects in the order they were spawned (the list runs newest first).
inline std::vector<const Effect*> LiveEffects()
{
    std::vector<const Effect*> out;
    for (const Effect* e = EffectList.next; e != nullptr; e = e->next) {
        if (e->alive) out.push_back(e);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

struct SeenText {
    double x, y;
    int colour;
    std::string text;   // UTF-8
};
// The floating texts among the live effects, in spawn order.
inline std::vector<SeenText> FloatTexts()
{
    std::vector<SeenText> out;
    for (const Effect* e : LiveEffects()) {
        if (e->kind == EffectText) out.push_back({e->x, e->y, e->colour, testkit::SjisToUtf8(e->text)});
    }
    return out;
}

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

// The button states of a frame in which exactly these were newly pressed.
inline void PressOnly(std::initializer_list<ButtonId> pressed)
{
    for (ButtonState& b : Buttons) b = ButtonState{};
    for (ButtonId id : pressed) {
        Buttons[id].down = 1;
        Buttons[id].pressed = 1;
    }
}

// Lines added to the message log, in order, as (colour, UTF-8 text).
class PushedLines {
public:
    PushedLines() { active = this; MessagePushHook = &Record; }
    ~PushedLines() { if (active == this) { MessagePushHook = nullptr; active = nullptr; } }
    PushedLines(const PushedLines&) = delete;
    PushedLines& operator=(const PushedLines&) = delete;

    const std::vector<std::pair<int, std::string>>& lines() const { return recorded; }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& line : recorded) out.push_back(line.second);
        return out;
    }
    void clear() { recorded.clear(); }

private:
    static void Record(int colour, const char* text)
    {
        if (active) active->recorded.emplace_back(colour, testkit::SjisToUtf8(text));
    }
    static inline PushedLines* active = nullptr;
    std::vector<std::pair<int, std::string>> recorded;
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override { StartFresh(); }

    // A fresh program, as each test starts; also for tables of cases in one test.
    static void StartFresh()
    {
        testkit::Reset();
        ResetGameState();
        SfmtSeed(1234);
    }

    // Holds exactly these keys for the following polls.
    static void Hold(std::initializer_list<int> scanCodes)
    {
        testkit::ReleaseAllKeys();
        for (int code : scanCodes) testkit::SetKeyDown(code, true);
    }
    static void ReleaseAll() { testkit::ReleaseAllKeys(); }

    // Draws frames as the loop would: clear, poll, update, draw.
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

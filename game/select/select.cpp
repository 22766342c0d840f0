#include "game/select/select.h"

#include <cstdio>
#include <cstring>

#include "frame/buttons.h"
#include "frame/effects.h"
#include "frame/message_log.h"
#include "frame/stars.h"
#include "frame/text.h"
#include "game/battle/battle_draw.h"
#include "game/battle/battle_scene.h"
#include "game/battle/combatant.h"
#include "game/battle/tables.h"
#include "game/game.h"
#include "game/sounds.h"
#include "game/tiles.h"
#include "platform/kit.h"

int32_t SelectIconX[ClassCount];
int32_t SelectIconY[ClassCount];
int32_t SelectChosen[ClassCount];
// The first visit opens with the cursor on the fighter's icon.
int32_t SelectCursorX = 32;
int32_t SelectCursorY = 64;

namespace {

constexpr int IconSize = 32;
constexpr int CursorStep = 3;
constexpr int AutoStartFrame = 500;  // 10 seconds at 50 frames a second

// The class whose icon holds the point, or -1.
int FindIconAt(int x, int y)
{
    for (int i = 0; i < ClassCount; ++i) {
        if (SelectIconX[i] <= x && x < SelectIconX[i] + IconSize && SelectIconY[i] <= y &&
            y < SelectIconY[i] + IconSize) {
            return i;
        }
    }
    return -1;
}

void LeaveForBattle(bool automatic)
{
    // Nobody chosen: the party goes in as one fighter.
    if (!IsPresent(Party[0])) InitPartyRecord(ClassTable[ClassFighter], Party[0]);
    if (automatic) PushMessage("10秒経ったのでもう始まります");
    StartBattle();
}

void ClickSelectIcon()
{
    const int icon = FindIconAt(SelectCursorX, SelectCursorY);
    if (icon < 0) return;

    // Any chosen icon empties the whole party; so a class is never in it twice.
    if (SelectChosen[icon] != 0) {
        ResetParty();
        PushMessageColored(ColorCyan, "リセットされた");
        PlaySoundId(SoundConfirm);
        return;
    }

    for (int j = 0; j < PartySize; ++j) {
        if (IsPresent(Party[j])) continue;
        InitPartyRecord(ClassTable[icon], Party[j]);
        SelectChosen[icon] = 1;
        PushMessageColored(ColorCyan, "選んだ");
        PlaySoundId(SoundConfirm);
        return;
    }
    // A full party takes nobody more, silently.
}

}  // namespace

void ResetParty()
{
    std::memset(Party, 0, sizeof Party);
    for (int i = 0; i < PartySize; ++i) {
        Party[i].homeX = 224 + 4 * i;
        Party[i].homeY = 32 + 40 * i;
        Party[i].y = 240;  // x stays 0 until the hero is filled
    }
    for (int i = 0; i < ClassCount; ++i) {
        SelectIconX[i] = 32 + 64 * (i % 4);
        SelectIconY[i] = 64 + 32 * (i / 4);
        SelectChosen[i] = 0;
    }
}

void UpdateSelect()
{
    if (FrameCount == 0) {
        PushMessageColored(ColorYellow, EasyMode == 1 ? "ゆとりモードへようこそ！" : "ようこそ、勇敢なる者よ！");
    }
    ++FrameCount;

    UpdateStars();
    UpdateEffects();
    UpdateMessages();

    // Right and Down are tested last, so they win over Left and Up.
    int dx = 0;
    int dy = 0;
    if (Buttons[ButtonLeft].down) dx = -CursorStep;
    if (Buttons[ButtonRight].down) dx = CursorStep;
    if (Buttons[ButtonUp].down) dy = -CursorStep;
    if (Buttons[ButtonDown].down) dy = CursorStep;
    if (Buttons[ButtonZ].down) {
        dx *= 2;
        dy *= 2;
    }
    SelectCursorX += dx;
    SelectCursorY += dy;
    if (SelectCursorX < 0) SelectCursorX = 0;
    if (SelectCursorY < 0) SelectCursorY = 0;
    if (SelectCursorX > 319) SelectCursorX = 319;
    if (SelectCursorY > 239) SelectCursorY = 239;

    // Checked on this one frame only: a click here puts the start off until C.
    const bool autoStart = EasyMode == 0 && FrameCount == AutoStartFrame;

    if (Buttons[ButtonX].pressed) {
        SpawnFloatText(SelectCursorX, SelectCursorY, ColorWhite, "Click");
        ClickSelectIcon();
    } else if (Buttons[ButtonC].pressed || autoStart) {
        LeaveForBattle(autoStart);
    }

    if (Buttons[ButtonZ].down) SpawnSparkle(SelectCursorX, SelectCursorY);
}

void DrawSelect()
{
    DrawStars();

    SelectTextColor(ColorWhite);
    PutTextCentered(160, 4, "*Select your characters!*");
    if (IsPresent(Party[0])) {
        if (IsPresent(Party[PartySize - 1])) SelectTextColor(ColorYellow);  // yellow once the party is full
        PutTextCentered(160, 47, "Press C to start game");
    }
    SelectTextColor(ColorWhite);

    for (int j = 0; j < PartySize; ++j) {
        if (IsPresent(Party[j])) DrawGraphAt(16 + 32 * j, 16, PartyTiles[Party[j].tile], 1);
    }
    for (int i = 0; i < ClassCount; ++i) {
        const int tile = SelectChosen[i] ? ChosenMarkTile : ClassTable[i].tile;
        DrawGraphAt(SelectIconX[i], SelectIconY[i], PartyTiles[tile], 1);
    }
    DrawGraphAt(SelectCursorX - 16, SelectCursorY - 16, PartyTiles[CursorTile], 1);

    DrawEffects();

    const int icon = FindIconAt(SelectCursorX, SelectCursorY);
    if (icon >= 0) {
        const char* name;
        const char* text;
        char stats[256] = "";
        if (SelectChosen[icon]) {
            name = "リセット";
            text = "ココを押すとリセットします。";
        } else {
            const UnitTemplate& row = ClassTable[icon];
            name = row.name;
            text = row.profile;
            std::snprintf(stats, sizeof stats, "HP:%d Atk:%d Def:%d Agi:%d Tec:%d", row.hp, row.stats[0], row.stats[1],
                          row.stats[2], row.stats[3]);
        }
        SelectTextColor(ColorWhite);
        PutText(16, 160, name);
        if (stats[0] != '\0') PutText(16, 180, stats);
        PutTextWrapped(16, 200, 56, text);
    }

    DrawMessages();
    DrawBattleClock();
}

void ResetSelectState()
{
    // As at program start: no layout until the first ResetParty.
    for (int i = 0; i < ClassCount; ++i) {
        SelectIconX[i] = 0;
        SelectIconY[i] = 0;
        SelectChosen[i] = 0;
    }
    SelectCursorX = 32;
    SelectCursorY = 64;
}

/*
 * Plays the ending. UpdateEnding lowers EndingScroll each frame, faster while X is held.
 * DrawEnding draws each text line at 240 plus the scroll, so lines come in at the bottom and rise.
 * Once the scroll has carried the whole text out of sight, the credits appear fixed mid-screen,
 * and the present heroes stand in a row below.
 */
#include "game/endings/ending.h"

#include "frame/buttons.h"
#include "frame/text.h"
#include "game/battle/battle_draw.h"
#include "game/battle/combatant.h"
#include "game/game.h"
#include "game/tiles.h"
#include "platform/kit.h"

double EndingScroll = 0.0;

const char* const EndingLines[8] = {
    "破滅の魔法は消え去った！", "",      "おめでとう！", "", "あなたは真の勝利者だ！", "",
    "偉大なる王者に栄光あれ！", nullptr,
};

const char* const EasyEndingLines[14] = {
    "こうして世界に平和が訪れた",
    "かに見えた",
    "というのは",
    "敵は本気を出していないとか",
    "実は倒したのはニセモノの敵だったのではとか",
    "本当の勝利ではないとか",
    "栄誉あるべきはずの英雄達は",
    "少なくとも今回の世界では",
    "そんな風な散々ないわれようだった",
    "",
    "まあともかく、",
    "",
    "ゆとりモードクリアおめでとう！",
    nullptr,
};

namespace {

const char* const CreditLines[] = {
    "音楽：Quorvane team",
    "ドット絵：Quorvane team",
    "プログラム制作：Quorvane team",
    nullptr,
};

constexpr double ScrollPerFrame = 0.5;
constexpr double ExtraScrollWithX = 2.0;
constexpr int LineSpacing = 12;
constexpr int VisibleTop = -20;
constexpr int VisibleBottom = 260;

}  // namespace

void UpdateEnding()
{
    EndingScroll = EndingScroll - ScrollPerFrame;
    if (Buttons[ButtonX].down) EndingScroll = EndingScroll - ExtraScrollWithX;
}

void DrawEnding()
{
    // FrameCount stopped at the final victory, so this shows the winning time.
    DrawBattleClock();

    const char* const* lines = EasyMode ? EasyEndingLines : EndingLines;
    int count = 0;
    for (; lines[count] != nullptr; ++count) {
        SelectTextColor(ColorWhite);
        const int y = static_cast<int>(240 + EndingScroll + LineSpacing * count);
        if (y >= VisibleTop && y <= VisibleBottom) PutTextCentered(160, y, lines[count]);
    }

    // The credits come once the whole text has risen out of sight.
    if (-(LineSpacing * count + 260) > EndingScroll) {
        for (int j = 0; CreditLines[j] != nullptr; ++j) {
            SelectTextColor(ColorWhite);
            PutTextCentered(160, 93 + LineSpacing * j, CreditLines[j]);
        }
    }

    for (int j = 0; j < PartySize; ++j) {
        const Combatant& m = Party[j];
        if (!IsPresent(m)) continue;
        // Member j is drawn at x = 32j + 16 whether or not the others are present, so an absent
        // member leaves a gap.
        DrawGraphAt(32 * j + 16, 192, PartyTiles[m.tile], 1);
    }
}

void ResetEndingState()
{
    EndingScroll = 0.0;
}

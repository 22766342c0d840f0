/*
 * Runs the time-over scene on its own frame counter. Red lines are posted on frames 3, 24 and 50.
 * After frame 100 the game-over box is drawn and X returns to the title.
 */
#include "game/endings/time_over.h"

#include "frame/buttons.h"
#include "frame/message_log.h"
#include "frame/text.h"
#include "game/battle/battle_draw.h"
#include "game/game.h"

int32_t SceneFrames = 0;

namespace {

constexpr int ReturnAfter = 100;  // X is heeded once the counter is past this

}  // namespace

void UpdateTimeOver()
{
    ++SceneFrames;
    if (SceneFrames == 3) PushMessageColored(ColorLightRed, "時間はきてしまった");
    if (SceneFrames == 24) PushMessageColored(ColorLightRed, "大破滅の魔法は発動し");
    if (SceneFrames == 50) PushMessageColored(ColorLightRed, "世界はマジ滅びた");
    UpdateMessages();
    if (SceneFrames > ReturnAfter && Buttons[ButtonX].pressed) EnterScene(SceneTitle);
}

void DrawTimeOver()
{
    DrawMessages();
    if (SceneFrames > ReturnAfter) DrawGameOverBox();
}

void ResetTimeOverState()
{
    SceneFrames = 0;
}

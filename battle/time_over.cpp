/*
 * Runs the time-over scene on the shared SceneFrames counter. Each update advances the counter and
 * pushes three coloured lines at frames 3, 24 and 50. After frame 100, an X press sends the game
 * to the title; the draw shows the log and, after frame 100, the game-over box.
 */
#include "battle/time_over.h"

#include "battle/battle_draw.h"
#include "battle/battle_scene.h"
#include "frame/buttons.h"
#include "frame/main_loop.h"
#include "frame/message_log.h"

namespace {

constexpr int ReturnAfter = 100;   // X is heeded once the counter is past this

}  // namespace

void UpdateTimeOver()
{
    ++SceneFrames;
    if (SceneFrames == 3) PushMessageColored(12, "時間はきてしまった");
    if (SceneFrames == 24) PushMessageColored(12, "大破滅の魔法は発動し");
    if (SceneFrames == 50) PushMessageColored(12, "世界はマジ滅びた");
    UpdateMessages();
    if (SceneFrames > ReturnAfter && Buttons[ButtonX].pressed) {
        // Clearing the counter lets a later time-over scene start its messages from frame 1 again.
        Scene = SceneTitle;
        SceneFrames = 0;
    }
}

void DrawTimeOver()
{
    DrawMessages();
    if (SceneFrames > ReturnAfter) DrawGameOverBox();
}

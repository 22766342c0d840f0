/*
 * Connects the game to the frame loop. ConnectGame hands over hooks for tile loading, start-up,
 * update and draw. Each frame the update and draw hooks call the current scene's pair from
 * SceneTable. Scene, FrameCount and EasyMode are shared by all scenes, and StartNewGame clears the
 * party, messages and stars before entering character select.
 */
#include "game/game.h"

#include "frame/main_loop.h"
#include "frame/message_log.h"
#include "frame/stars.h"
#include "game/battle/battle_draw.h"
#include "game/battle/battle_scene.h"
#include "game/endings/ending.h"
#include "game/endings/time_over.h"
#include "game/select/select.h"
#include "game/tiles.h"
#include "game/title/title.h"

int Scene = SceneTitle;
int FrameCount = 0;
int EasyMode = 0;

namespace {

struct SceneFunctions {
    void (*update)();
    void (*draw)();
};

// Indexed by SceneId.
const SceneFunctions SceneTable[] = {
    {UpdateTitle, DrawTitle},       {UpdateSelect, DrawSelect}, {UpdateBattle, DrawBattle},
    {UpdateTimeOver, DrawTimeOver}, {UpdateEnding, DrawEnding},
};
constexpr int SceneTableSize = sizeof SceneTable / sizeof SceneTable[0];

void UpdateScene()
{
    // A Scene outside the table runs no update instead of reading past SceneTable.
    if (Scene >= 0 && Scene < SceneTableSize) SceneTable[Scene].update();
}

void DrawScene()
{
    if (Scene >= 0 && Scene < SceneTableSize) SceneTable[Scene].draw();
}

// The clock starts with the loop; the tile sheets are reported only now, as
// in a wrong folder the missing particle image says it all.
void StartedUp()
{
    FrameCount = 0;
    ReportUnusableTileSheets();
}

}  // namespace

void EnterScene(SceneId scene)
{
    Scene = scene;
    SceneFrames = 0;
}

void StartNewGame(bool easy)
{
    EasyMode = easy ? 1 : 0;
    // The clock restarts here, and UpdateSelect posts its welcome on the frame that still reads 0.
    FrameCount = 0;
    ResetParty();
    ClearMessages();
    ResetStars();
    EnterScene(SceneSelect);
}

void ConnectGame()
{
    SetGameHooks({LoadTileImages, StartedUp, UpdateScene, DrawScene});
}

int RunGame()
{
    ConnectGame();
    if (StartUp() == -1) return -1;
    RunFrameLoop();
}

void ResetGameFlowState()
{
    Scene = SceneTitle;
    FrameCount = 0;
    EasyMode = 0;
}

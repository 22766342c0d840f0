#include "frame/main_loop.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "battle/battle_draw.h"
#include "battle/battle_scene.h"
#include "battle/ending.h"
#include "battle/select.h"
#include "battle/time_over.h"
#include "frame/buttons.h"
#include "frame/effects.h"
#include "frame/file_report.h"
#include "frame/sfmt.h"
#include "frame/sound.h"
#include "frame/title.h"
#include "platform/kit.h"

int ScreenSetting = 0;
int Scene = SceneTitle;
int FrameCount = 0;
int EasyMode = 0;
int FrameImage = 0;
int TileHandles[TileSlotCount];
bool UseFixedSeed = false;
unsigned int FixedSeed = 0;

namespace {

// Loop state: a frame drawn since the last flip, and when that flip was.
bool frameDrawn = false;
int flipTime = 0;

struct SceneFunctions {
    void (*update)();
    void (*draw)();
};

const SceneFunctions SceneTable[] = {
    {UpdateTitle, DrawTitle},
    {UpdateSelect, DrawSelect},
    {UpdateBattle, DrawBattle},
    {UpdateTimeOver, DrawTimeOver},
    {UpdateEnding, DrawEnding},
};
constexpr int SceneTableSize = sizeof SceneTable / sizeof SceneTable[0];

void RunSceneUpdate()
{
    if (Scene >= 0 && Scene < SceneTableSize) SceneTable[Scene].update();
}

void RunSceneDraw()
{
    if (Scene >= 0 && Scene < SceneTableSize) SceneTable[Scene].draw();
}

}  // namespace

void LoadScreenConfig()
{
    ScreenSetting = 0;
    FILE* file = std::fopen("zscrcnf.txt", "rt");
    if (file == nullptr) return;
    char line[1024];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        // Only the third byte is looked at: "S:12" sets 1.
        if (line[0] == 'S' && line[1] == ':' && (line[2] == '0' || line[2] == '1' || line[2] == '2')) {
            ScreenSetting = line[2] - '0';
        }
    }
    std::fclose(file);
}

void LoadTileImages()
{
    for (int& handle : TileHandles) handle = 0;
    LoadDivGraphFile("tilebmp.bmp", 14, 10, 2, 32, 32, PartyTiles, 0);
    LoadDivGraphFile("tileteki.bmp", 8, 8, 1, 64, 64, EnemyTiles, 0);
}

// The game goes on without the tiles; only their pictures are missing.
void ReportUnusableTileSheets()
{
    if (PartyTiles[0] <= 0) ReportUnusableFile("tilebmp.bmp", "the heroes' pictures will be missing");
    if (EnemyTiles[0] <= 0) ReportUnusableFile("tileteki.bmp", "the enemies' pictures will be missing");
}

int StartUp()
{
    LoadScreenConfig();

    ChangeWindowMode(1);
    if (ScreenSetting == 1) {
        SetScreenMode(640, 480, 16, 60);
    } else if (ScreenSetting == 0) {
        SetWindowScale(2.0);
        SetScreenMode(320, 240, 16, 60);
    } else {
        SetScreenMode(320, 240, 16, 60);
    }
    SetWindowTitle("Quorvane");
    SetLogFileFlag(0);

    if (StartLibrary() == -1) return -1;

    if (ScreenSetting == 1) {
        SetDrawableGraphFlag(1);
        FrameImage = CreateBlankGraph(320, 240, 0);
        SetDrawableGraphFlag(0);
    }

    SfmtSeed(UseFixedSeed ? FixedSeed : static_cast<uint32_t>(std::time(nullptr)));

    SetDrawTarget(BackBuffer);
    SetTransparentColor(255, 0, 255);

    SetDefaultFontFace("ＭＳ 明朝", -1);
    SetDefaultFontSize(10);
    SetDefaultFontThickness(0);

    LoadTileImages();
    if (LoadParticleImage() == 0) {
        // Most often the game was started from another folder.
        ReportUnusableFile("bmpaa.png", "the game cannot start without it; start it from its own folder, "
                                        "the one that holds its data files");
        return -1;
    }
    // Reported only now: in a wrong folder the particle image says it all.
    ReportUnusableTileSheets();
    LoadSoundConfig();

    FrameCount = 0;
    frameDrawn = false;
    flipTime = GetMilliseconds(0);
    return 0;
}

void DrawOneFrame()
{
    if (ScreenSetting == 1) SetDrawTarget(FrameImage);
    ClearDrawTarget();
    UpdateButtons();
    RunSceneUpdate();
    // The draw follows the scene the update has just chosen.
    RunSceneDraw();
    frameDrawn = true;
    if (ScreenSetting == 1) {
        SetDrawTarget(BackBuffer);
        DrawGraphStretched(0, 0, 640, 480, FrameImage, 0);
    }
}

bool RunLoopPass()
{
    if (ProcessMessage() != 0 || IsKeyDown(ScanEscape) != 0) return true;

    if (!frameDrawn) DrawOneFrame();

    const int now = GetMilliseconds(0);
    // Signed difference, so the clock may wrap.
    const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(flipTime));
    if (elapsed >= 20 && frameDrawn) {
        FlipScreen();
        flipTime = GetMilliseconds(0);
        frameDrawn = false;
    }
    return false;
}

void QuitGame()
{
    EndLibrary();
    std::exit(0);
}

int WinMain()
{
    if (StartUp() == -1) return -1;
    for (;;) {
        if (RunLoopPass()) QuitGame();
    }
}

void ResetMainLoopState()
{
    ScreenSetting = 0;
    Scene = SceneTitle;
    FrameCount = 0;
    EasyMode = 0;
    FrameImage = 0;
    for (int& handle : TileHandles) handle = 0;
    frameDrawn = false;
    flipTime = 0;
    UseFixedSeed = false;
    FixedSeed = 0;
}

#include "frame/main_loop.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "frame/buttons.h"
#include "frame/effects.h"
#include "frame/sfmt.h"
#include "frame/sound.h"
#include "platform/kit.h"

int ScreenSetting = 0;
int FrameImage = 0;
bool UseFixedSeed = false;
unsigned int FixedSeed = 0;

namespace {

constexpr int FrameInterval = 20;  // ms between flips at the least: 50 frames a second at most

GameHooks Hooks;

// Loop state: a frame drawn since the last flip, and when that flip was.
bool frameDrawn = false;
int flipTime = 0;

}  // namespace

void SetGameHooks(const GameHooks& hooks)
{
    Hooks = hooks;
}

void LoadScreenConfig()
{
    ScreenSetting = 0;
    std::FILE* file = OpenDataFile("zscrcnf.txt");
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
        FrameImage = CreateBlankGraph(320, 240);
        SetDrawableGraphFlag(0);
    }

    SfmtSeed(UseFixedSeed ? FixedSeed : static_cast<uint32_t>(std::time(nullptr)));

    SetDrawTarget(BackBuffer);
    SetTransparentColor(255, 0, 255);

    SetDefaultFontFace("ＭＳ 明朝", -1);
    SetDefaultFontSize(10);
    SetDefaultFontThickness(0);

    if (Hooks.loadImages != nullptr) Hooks.loadImages();
    if (LoadParticleImage() == 0) {
        // Missing, most often the game was started from another folder; a
        // file it refused says nothing of where it was started.
        ReportUnusableFile("bmpaa.png", "the game cannot start without it",
                           "start it from its own folder, the one that holds its data files");
        return -1;
    }
    LoadSoundConfig();
    if (Hooks.startedUp != nullptr) Hooks.startedUp();

    frameDrawn = false;
    flipTime = GetMilliseconds();
    return 0;
}

void DrawOneFrame()
{
    if (ScreenSetting == 1) SetDrawTarget(FrameImage);
    ClearDrawTarget();
    UpdateButtons();
    // The draw follows the scene the update has just chosen.
    if (Hooks.updateScene != nullptr) Hooks.updateScene();
    if (Hooks.drawScene != nullptr) Hooks.drawScene();
    frameDrawn = true;
    if (ScreenSetting == 1) {
        SetDrawTarget(BackBuffer);
        DrawGraphStretched(0, 0, 640, 480, FrameImage, 0);
    }
}

bool RunLoopPass()
{
    if (ProcessMessage() != 0 || IsKeyDown(KeyEscape) != 0) return true;

    if (!frameDrawn) DrawOneFrame();

    const int now = GetMilliseconds();
    // Signed difference, so the clock may wrap.
    const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(flipTime));
    if (elapsed >= FrameInterval && frameDrawn) {
        FlipScreen();
        flipTime = GetMilliseconds();
        frameDrawn = false;
    }
    return false;
}

void QuitGame()
{
    EndLibrary();
    std::exit(0);
}

void RunFrameLoop()
{
    for (;;) {
        if (RunLoopPass()) QuitGame();
    }
}

// The game's hooks stay: they belong to the game, not to the loop's state.
void ResetMainLoopState()
{
    ScreenSetting = 0;
    FrameImage = 0;
    frameDrawn = false;
    flipTime = 0;
    UseFixedSeed = false;
    FixedSeed = 0;
}

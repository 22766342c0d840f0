// Start-up, the frame loop and the screen configuration. The loop knows no
// scene: the game above fills its hooks.
#pragma once

// What the loop asks of the game. Installed by the game before start-up;
// a reset of the loop's state leaves them in place.
struct GameHooks {
    void (*loadImages)();   // at start-up, after the font and before the particle image
    void (*startedUp)();    // at the end of a start-up that succeeded
    void (*updateScene)();  // once a frame: the current scene's update,
    void (*drawScene)();    // then the draw of the scene that update left
};
void SetGameHooks(const GameHooks& hooks);

extern int ScreenSetting;  // 0, 1 or 2 from "zscrcnf.txt"
extern int FrameImage;     // setting 1 only: the 320x240 frame target

// Start-up in its order; -1 when the program must end with -1.
int StartUp();
// Passes of the loop until QuitGame.
[[noreturn]] void RunFrameLoop();
// One pass of the frame loop; true when the program must quit.
bool RunLoopPass();
// Draws one frame: clear, poll the buttons, update and draw the scene.
void DrawOneFrame();
[[noreturn]] void QuitGame();

void LoadScreenConfig();

// Seed for start-up; the headless runner overrides the time.
extern bool UseFixedSeed;
extern unsigned int FixedSeed;

void ResetMainLoopState();

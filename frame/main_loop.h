// Start-up, the frame loop and the scene switch.
#pragma once

enum SceneId { SceneTitle = 0, SceneSelect = 1, SceneBattle = 2, SceneTimeOver = 3, SceneEnding = 4 };

extern int ScreenSetting;   // 0, 1 or 2 from "zscrcnf.txt"
extern int Scene;           // a SceneId
extern int FrameCount;      // the game clock in frames
extern int EasyMode;        // 1 in easy mode
extern int FrameImage;      // setting 1 only: the 320x240 frame target

// One table of 200 tile handles: the party's 32x32 tiles first, the
// enemies' 64x64 tiles from slot 20 on.
constexpr int TileSlotCount = 200;
extern int TileHandles[TileSlotCount];
inline int* const PartyTiles = TileHandles;
inline int* const EnemyTiles = TileHandles + 20;

// The program: start-up, then passes of the loop until QuitGame.
int WinMain();
// Start-up in its order; -1 when the program must end with -1.
int StartUp();
// One pass of the frame loop; true when the program must quit.
bool RunLoopPass();
// Draws one frame: clear, poll the buttons, update and draw the scene.
void DrawOneFrame();
[[noreturn]] void QuitGame();

void LoadScreenConfig();
void LoadTileImages();
void ReportUnusableTileSheets();

// Seed for start-up; the headless runner overrides the time.
extern bool UseFixedSeed;
extern unsigned int FixedSeed;

void ResetMainLoopState();

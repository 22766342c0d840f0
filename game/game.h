// The game on top of the frame: its scenes, the mode and clock they share,
// and the program itself.
#pragma once

enum SceneId { SceneTitle = 0, SceneSelect = 1, SceneBattle = 2, SceneTimeOver = 3, SceneEnding = 4 };

extern int Scene;       // a SceneId
extern int FrameCount;  // the game clock in frames
extern int EasyMode;    // 1 in easy mode

// Switches the scene and starts its frame counter (SceneFrames) anew. The
// draw of the same frame already follows the new scene.
void EnterScene(SceneId scene);
// Leaves the title for a new game's character select.
void StartNewGame(bool easy);

// Hands the scenes and the game's pictures to the frame loop.
void ConnectGame();
// The program: start-up, then the loop until it quits; -1 when start-up fails.
int RunGame();

void ResetGameFlowState();

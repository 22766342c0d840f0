/*
 * Drives the battle scene. StartBattle sets up wave 1 with the stars and walk-in phases. Each
 * frame, UpdateBattle counts the clock, checks the time limit and the quit button, then runs the
 * phases, effects and messages. The phase handlers here move the battle between walk-in, command
 * input, next wave, final victory and game over by enabling and disabling phases.
 */
#include "game/battle/battle_scene.h"

#include "frame/buttons.h"
#include "frame/effects.h"
#include "frame/message_log.h"
#include "frame/text.h"
#include "game/battle/battle_draw.h"
#include "game/battle/combatant.h"
#include "game/battle/command_input.h"
#include "game/battle/movement.h"
#include "game/battle/phases.h"
#include "game/battle/waves.h"
#include "game/endings/ending.h"
#include "game/game.h"
#include "game/sounds.h"
#include "platform/kit.h"

namespace {

constexpr int TimeLimitFrames = 5000;  // 100 seconds at 50 frames a second
constexpr double WalkInStep = 7;

}  // namespace

void StartBattle()
{
    EnterScene(SceneBattle);
    WaveNumber = 1;
    ClearPhases();
    EnablePhase(PhaseStars);
    EnablePhase(PhaseWalkIn);
    SpawnWave(WaveNumber);
    PlayMusicFile("mus_d.mp3", PlayLoop);
}

void UpdateBattle()
{
    // The clock stands still while the game over or the final victory shows.
    if (!IsBattleOver()) ++FrameCount;

    // Only normal mode has the 5000-frame limit. It is checked before the quit button and the
    // phases.
    if (EasyMode == 0 && FrameCount >= TimeLimitFrames) {
        StopCurrentMusic();
        PlaySoundId(SoundTimeOver);
        EnterScene(SceneTimeOver);
        return;
    }
    if (Buttons[ButtonD].pressed) {
        StopCurrentMusic();
        EnterScene(SceneTitle);
        return;
    }

    if (FlashTimer > 0) --FlashTimer;
    RunPhases();
    UpdateEffects();
    UpdateMessages();
}

void RunWalkInPhase()
{
    bool allArrived = true;
    for (Combatant& m : Party) {
        if (!IsPresent(m)) continue;
        // Every present record walks, fallen ones too. StepToward returning 0 means that record
        // has not arrived yet.
        if (StepToward(m, m.homeX, m.homeY, WalkInStep) == 0) allArrived = false;
    }
    for (Combatant& e : Enemies) {
        if (!IsPresent(e)) continue;
        if (StepToward(e, e.homeX, e.homeY, WalkInStep) == 0) allArrived = false;
    }
    if (allArrived) {
        PushMessageColored(ColorYellow, "Let's Rock!");
        DisablePhase(PhaseWalkIn);
        EnablePhase(PhaseCommandInput);
        // Fresh command slots for the round, one for each member index.
        ResetCommandSlots();
    }
}

void RunFinalVictoryPhase()
{
    const int c = Phases[PhaseFinalVictory].frameCounter;
    // Frame 4 adds the two victory lines. From frame 90 on, the ending scene starts with its
    // scroll reset to 0.
    if (c == 4) {
        PushMessageColored(ColorYellow, "あなたは破壊神を打ち倒した！");
        PushMessageColored(ColorYellow, "滅びの魔法はうち消された！");
    }
    if (c >= 90) {
        DisablePhase(PhaseFinalVictory);
        EnterScene(SceneEnding);
        EndingScroll = 0.0;
        PlayMusicFile("musu_hap.mp3", PlayLoop);
    }
}

void RunNextWavePhase()
{
    if (Phases[PhaseNextWave].frameCounter > 20) {
        ++WaveNumber;
        DisablePhase(PhaseNextWave);
        EnablePhase(PhaseWalkIn);
        SpawnWave(WaveNumber);
    }
}

void RunGameOverPhase()
{
    const int c = Phases[PhaseGameOver].frameCounter;
    // Z or X returns to the title only after 50 frames, so an earlier press does nothing.
    if (c > 50 && (Buttons[ButtonZ].pressed || Buttons[ButtonX].pressed)) {
        DisablePhase(PhaseGameOver);
        EnterScene(SceneTitle);
        FrameCount = 0;
    }
    // Independent of the return above: a press in frame 100 still adds it.
    if (c == 100) PushMessage("またがんばってね");
}

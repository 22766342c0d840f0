/*
 * Runs the title screen. A press of X or A picks normal or easy mode, resets the frame count,
 * party, messages and star field, and moves to the select scene.
 */
#include "frame/title.h"

#include "battle/select.h"
#include "frame/buttons.h"
#include "frame/main_loop.h"
#include "frame/message_log.h"
#include "frame/stars.h"
#include "frame/text.h"

// A is looked at after X, so both in one frame start easy mode.
void UpdateTitle()
{
    bool leave = false;
    if (Buttons[ButtonX].pressed != 0) {
        EasyMode = 0;
        leave = true;
    }
    if (Buttons[ButtonA].pressed != 0) {
        EasyMode = 1;
        leave = true;
    }
    if (!leave) {
        return;
    }
    FrameCount = 0;
    ResetParty();
    ClearMessages();
    // ResetStars pre-runs the field, which takes random draws.
    ResetStars();
    Scene = SceneSelect;
}

void DrawTitle()
{
    SelectTextColor(1);
    PutTextCentered(160, 100, "Quorvane");
    PutTextCentered(160, 200, "Press X to Start");
    SelectTextColor(6);
    PutText(0, 220, "'A' for Yutori");
    SelectTextColor(1);
    PutTextCentered(160, 220, "(C) 2026 Quorvane team");
}

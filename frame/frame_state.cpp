/*
 * Resets the frame services (loop, buttons, text, random generator, message log, stars, effects,
 * sound) in one call, leaving every battle module's state as it is.
 */
#include "frame/frame_state.h"

#include "frame/buttons.h"
#include "frame/effects.h"
#include "frame/main_loop.h"
#include "frame/message_log.h"
#include "frame/sfmt.h"
#include "frame/sound.h"
#include "frame/stars.h"
#include "frame/text.h"

void ResetFrameState()
{
    ResetMainLoopState();
    ResetButtonsState();
    ResetTextState();
    ResetSfmtState();
    ResetMessageLogState();
    ResetStarsState();
    ResetEffectsState();
    ResetSoundState();
}

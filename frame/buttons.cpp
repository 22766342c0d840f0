/*
 * Merges keyboard keys and first-joypad bits into nine buttons once a frame: a button is down if
 * its key or its pad bit is. Edges come from comparing this poll with the wasDown flag kept from
 * the last one. A second call in one frame would clear pressed and released.
 */
#include "frame/buttons.h"

#include "platform/kit.h"

ButtonState Buttons[ButtonCount];
const int KeyCodes[ButtonCount] = {KeyLeft, KeyRight, KeyUp, KeyDown, KeyZ, KeyX, KeyC, KeyA, KeyD};

namespace {

// The first joypad's bit for each button.
const int PadBitsOf[ButtonCount] = {PadLeft,    PadRight,   PadUp,      PadDown,   PadButton1,
                                    PadButton2, PadButton3, PadButton4, PadButton6};

}  // namespace

void UpdateButtons()
{
    for (ButtonState& b : Buttons) b.down = 0;
    for (int i = 0; i < ButtonCount; ++i) {
        if (IsKeyDown(KeyCodes[i]) != 0) Buttons[i].down = 1;
    }
    const int pad = GetPadBits(1);
    for (int i = 0; i < ButtonCount; ++i) {
        if ((pad & PadBitsOf[i]) != 0) Buttons[i].down = 1;
    }
    // A held key gives pressed on its first frame only; the frame after release gives released
    // once.
    for (ButtonState& b : Buttons) {
        b.pressed = 0;
        b.released = 0;
        if (b.down) {
            if (!b.wasDown) b.pressed = 1;
            b.wasDown = 1;
        } else {
            if (b.wasDown) b.released = 1;
            b.wasDown = 0;
        }
    }
}

void ResetButtonsState()
{
    for (ButtonState& b : Buttons) b = ButtonState{};
}

// The nine buttons, merged from keyboard keys and joypad bits once a frame.
#pragma once

struct ButtonState {
    unsigned char down;      // held in this frame
    unsigned char pressed;   // down now, up in the previous frame
    unsigned char released;  // up now, down in the previous frame
    unsigned char wasDown;   // the down flag kept for the next poll
};

enum ButtonId {
    ButtonLeft = 0,
    ButtonRight,
    ButtonUp,
    ButtonDown,
    ButtonZ,
    ButtonX,
    ButtonC,
    ButtonA,
    ButtonD,
    ButtonCount
};

extern ButtonState Buttons[ButtonCount];
extern const int KeyCodes[ButtonCount];  // the kit's ScanCode of each button's key

void UpdateButtons();
void ResetButtonsState();

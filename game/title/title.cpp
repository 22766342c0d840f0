/*
 * Shows the title and its prompts. A button press starts a new game: A in easy mode, X in normal
 * mode.
 */
#include "game/title/title.h"

#include "frame/buttons.h"
#include "frame/text.h"
#include "game/game.h"

// A wins over X pressed in the same frame.
void UpdateTitle()
{
    if (Buttons[ButtonA].pressed != 0) {
        StartNewGame(true);
    } else if (Buttons[ButtonX].pressed != 0) {
        StartNewGame(false);
    }
}

void DrawTitle()
{
    SelectTextColor(ColorWhite);
    PutTextCentered(160, 100, "Quorvane");
    PutTextCentered(160, 200, "Press X to Start");
    // The easy-mode prompt is drawn in blue, apart from the white text, and the color is set back
    // to white after it.
    SelectTextColor(ColorBlue);
    PutText(0, 220, "'A' for Yutori");
    SelectTextColor(ColorWhite);
    PutTextCentered(160, 220, "(C) 2026 Quorvane team");
}

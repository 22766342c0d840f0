// Brings every piece of the game's mutable state back to its start-up
// values, the frame's services included, with the loop connected to the
// game as at program start.
#pragma once

void ResetGameState();

// Brings every piece of the game's mutable state back to its start-up values.
#pragma once

void ResetGameState();

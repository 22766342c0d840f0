// The game's entry point; the command line is ignored.
#include "game/game.h"

int main()
{
    return RunGame();
}

// The game's entry point; the command line is ignored.
#include "frame/main_loop.h"

int main()
{
    return WinMain();
}

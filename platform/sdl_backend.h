// A look at what the SDL2 backend opened, for its own tests. Linked only
// into them; the game sees none of it.
#pragma once

#include <string>

namespace sdlkit {

struct ShownWindow {
    std::string title;  // UTF-8
    int width = 0;
    int height = 0;
};

// The window the kit opened, or false when it has none.
bool GetShownWindow(ShownWindow& window);

}  // namespace sdlkit

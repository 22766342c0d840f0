// A look at what the SDL2 backend opened, for its own tests. Only they have
// this header on their include path, so the game cannot call it; the function
// is part of the backend, and so lies unused in the game's binary too.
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

// The bytes of decoded sound the kit holds for its loaded sounds.
long long DecodedSoundBytes();

}  // namespace sdlkit

#include "tools/datagen/particle_glow.h"

#include <algorithm>
#include <cmath>

namespace datagen {

Image MakeParticleGlow(int size)
{
    Image image(size, size, Rgb{0, 0, 0});
    const double centre = (size - 1) / 2.0;
    const double radius = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double r = std::hypot(x - centre, y - centre) / radius;
            // A wide soft halo plus a small hot core; exactly black from the rim out
            // so the square's edge never shows when added to the screen.
            double halo = std::pow(std::max(0.0, 1.0 - r), 2.4);
            double core = std::exp(-(r / 0.16) * (r / 0.16));
            double level = std::min(1.0, 0.8 * halo + 0.35 * core);
            auto channel = [&](double peak) { return uint8_t(std::lround(peak * level)); };
            image.At(x, y) = Rgb{channel(255), channel(250), channel(238)};
        }
    }
    return image;
}

}  // namespace datagen

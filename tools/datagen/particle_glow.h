// The particle picture: a soft round glow on black, drawn additively.
#pragma once

#include "tools/datagen/pixel_image.h"

namespace datagen {

Image MakeParticleGlow(int size);

}  // namespace datagen

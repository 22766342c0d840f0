// Writes an RGB565 image as an 8-bit RGB PNG.
#pragma once

#include "platform/common/pixels.h"

namespace kitcore {

bool SavePngFile(const char* path, const Image& img);

}  // namespace kitcore

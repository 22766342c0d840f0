// The game's bound on what libpng keeps of a PNG's chunks (MostPngTextChunks,
// LargestPngChunk), set on the sizing pass. libpng drops a chunk past it
// with a warning and reads on, where the decoder, with libpng's own bounds,
// would keep it: such a warning refuses the picture.
#pragma once

#include <png.h>

#include <cstddef>

namespace kitcore {

// Before the chunks are read.
void BoundPngChunks(png_structp png);

// Whether the warning `said`, given while libpng read the chunk whose bytes
// (length and type first) start at `chunk`, with `left` bytes from there to
// the end of the file, is libpng going past the bound. Any other warning is
// a fault the decoder takes in its stride: a chunk it drops, a profile it
// ignores.
bool IsPastPngChunkBound(png_structp png, const char* said, const unsigned char* chunk, size_t left);

}  // namespace kitcore

// The game's texts are Shift-JIS (Windows code page 932); the font wants UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace kitcore {

// Converts `length` bytes; an unconvertible byte becomes '?', a character
// cut off at the end is dropped.
std::string SjisToUtf8(const char* sjis, size_t length);

}  // namespace kitcore

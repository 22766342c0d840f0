// The game's texts are Shift-JIS (Windows code page 932); the font wants UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace kitcore {

// The first byte of a double-byte character; its second byte may be any of
// 0x40-0xFC, '\\' (0x5C) among them.
inline bool IsSjisLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Converts `length` bytes; an unconvertible byte becomes '?', a character
// cut off at the end is dropped.
std::string SjisToUtf8(const char* sjis, size_t length);

}  // namespace kitcore

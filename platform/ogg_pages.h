// The Ogg pages of a whole sound file, walked by the game before any
// decoder sees a byte: pages back to back from the first byte, each passing
// its checksum and belonging to a stream begun and not yet ended. A decoder
// that searches a damaged file for pages finds them anywhere, inside other
// pages' bodies too, and seeks back and forth to do it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sdlkit {

struct OggPage {
    size_t offset = 0;
    const unsigned char* header = nullptr;
    size_t headerLength = 0;
    const unsigned char* body = nullptr;
    size_t bodyLength = 0;
    uint32_t serial = 0;
    uint32_t sequence = 0;
    bool begins = false;  // the first page of its stream
    bool ends = false;    // the last
};

// The page at `offset`, read from its header alone: only for the pages a
// walk has found whole.
OggPage PageAt(const std::vector<unsigned char>& bytes, size_t offset);

struct OggWalk {
    // "" when the file is whole pages, but for a last page cut short; else
    // why not, naming the byte.
    std::string problem;
    // Where the last whole page ends.
    size_t end = 0;
    // Streams begun, counted up to one past `mostStreams`.
    int streams = 0;
};

// The checksum work stays within the file's size: the walk stops at the
// first byte where no page starts.
OggWalk WalkOggPages(const std::vector<unsigned char>& bytes, int mostStreams);

}  // namespace sdlkit

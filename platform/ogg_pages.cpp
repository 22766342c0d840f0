#include "platform/ogg_pages.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sdlkit {

namespace {

constexpr size_t HeaderBytes = 27;
constexpr unsigned char Capture[4] = {'O', 'g', 'g', 'S'};

// Ogg's CRC-32: polynomial 0x04C11DB7, most significant bit first, from 0.
constexpr std::array<uint32_t, 256> CrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        table[i] = crc;
    }
    return table;
}();

uint32_t Le32(const unsigned char* at)
{
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// Over the whole page, its own checksum field taken as zeros.
uint32_t Checksum(const unsigned char* page, size_t length)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char byte = i >= 22 && i < 26 ? 0 : page[i];
        crc = (crc << 8) ^ CrcTable[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

// Whether the `left` bytes at `at` could be the start of a page the file
// was cut off in: the capture pattern and version as far as they go, and a
// page longer than what is left.
bool IsCutPage(const unsigned char* at, size_t left)
{
    if (std::memcmp(at, Capture, std::min(left, sizeof Capture)) != 0) return false;
    if (left > 4 && at[4] != 0) return false;
    if (left < HeaderBytes || left < HeaderBytes + at[26]) return true;
    size_t length = HeaderBytes + at[26];
    for (size_t i = 0; i < at[26]; ++i) length += at[HeaderBytes + i];
    return length > left;
}

std::string Page(size_t offset)
{
    return "the Ogg page at byte " + std::to_string(offset);
}

struct Stream {
    uint32_t serial;
    // libogg takes any other number for a page lost.
    uint64_t next;
};

}  // namespace

OggPage PageAt(const std::vector<unsigned char>& bytes, size_t offset)
{
    OggPage page;
    page.offset = offset;
    page.header = bytes.data() + offset;
    const unsigned char segments = page.header[26];
    page.headerLength = HeaderBytes + segments;
    for (size_t i = 0; i < segments; ++i) page.bodyLength += page.header[HeaderBytes + i];
    page.body = page.header + page.headerLength;
    page.serial = Le32(page.header + 14);
    page.sequence = Le32(page.header + 18);
    page.begins = (page.header[5] & 0x02) != 0;
    page.ends = (page.header[5] & 0x04) != 0;
    return page;
}

OggWalk WalkOggPages(const std::vector<unsigned char>& bytes, int mostStreams)
{
    OggWalk walk;
    std::vector<Stream> open;
    // Streams begun on pages back to back open a link together; the next
    // link begins once every stream of this one has ended.
    bool previousBegan = true;
    size_t at = 0;
    for (; at < bytes.size(); at = walk.end) {
        const unsigned char* header = bytes.data() + at;
        const size_t left = bytes.size() - at;
        if (IsCutPage(header, left)) break;
        if (left < HeaderBytes || std::memcmp(header, Capture, sizeof Capture) != 0) {
            walk.problem = "no Ogg page starts at byte " + std::to_string(at);
            return walk;
        }
        if (header[4] != 0) {
            walk.problem = Page(at) + " is of version " + std::to_string(header[4]) + ", which no decoder reads";
            return walk;
        }
        const OggPage page = PageAt(bytes, at);
        const size_t length = page.headerLength + page.bodyLength;
        if (Checksum(header, length) != Le32(header + 22)) {
            walk.problem = Page(at) + " fails its checksum";
            return walk;
        }
        auto stream = std::find_if(open.begin(), open.end(), [&](const Stream& s) { return s.serial == page.serial; });
        if (page.begins) {
            if (stream != open.end()) {
                walk.problem = Page(at) + " begins a second stream of serial number " + std::to_string(page.serial);
                return walk;
            }
            if (!previousBegan && !open.empty()) {
                walk.problem = Page(at) + " begins a stream while those before it go on";
                return walk;
            }
            if (++walk.streams > mostStreams) {
                walk.problem =
                    "it holds more than the " + std::to_string(mostStreams) + " Ogg streams a sound effect may";
                return walk;
            }
            stream = open.insert(open.end(), {page.serial, uint64_t{page.sequence} + 1});
        } else if (stream == open.end()) {
            walk.problem = Page(at) + " is of no stream begun and not yet ended";
            return walk;
        } else if (stream->next != page.sequence) {
            walk.problem = Page(at) + " is page " + std::to_string(page.sequence) + " of its stream, not page " +
                           std::to_string(stream->next);
            return walk;
        } else {
            stream->next = uint64_t{page.sequence} + 1;
        }
        previousBegan = page.begins;
        if (page.ends) open.erase(stream);
        walk.end = at + length;
    }
    return walk;
}

}  // namespace sdlkit

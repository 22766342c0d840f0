#include "platform/vorbis_setup.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace sdlkit {

namespace {

// Vorbis packs its fields from the low bit of each byte up.
class BitReader {
public:
    BitReader(const unsigned char* data, size_t size) : data(data), bits(static_cast<unsigned long long>(size) * 8) {}
    // False, reading nothing, when fewer than `count` (at most 32) bits are left.
    bool Read(int count, uint32_t& value)
    {
        if (static_cast<unsigned long long>(count) > bits - at) return false;
        value = 0;
        for (int got = 0; got < count;) {
            const int shift = static_cast<int>(at % 8);
            const int take = std::min(8 - shift, count - got);
            const uint32_t part = (data[at / 8] >> shift) & ((1u << take) - 1);
            value |= part << got;
            got += take;
            at += take;
        }
        return true;
    }
    bool Skip(unsigned long long count)
    {
        if (count > bits - at) return false;
        at += count;
        return true;
    }

private:
    const unsigned char* data;
    unsigned long long bits;
    unsigned long long at = 0;
};

// The bits that hold any number up to `value`.
int BitsFor(uint32_t value)
{
    int bits = 0;
    for (; value != 0; value >>= 1) ++bits;
    return bits;
}

// The values of a lookup of type 1: the largest r with r^dimensions at most
// `entries`.
unsigned long long Lookup1Values(uint32_t entries, uint32_t dimensions)
{
    if (entries == 0 || dimensions == 0) return 0;
    const auto fits = [&](unsigned long long r) {
        unsigned long long power = 1;
        for (uint32_t i = 0; i < dimensions; ++i) {
            power *= r;
            if (power > entries) return false;
        }
        return true;
    };
    auto r = static_cast<unsigned long long>(std::pow(static_cast<double>(entries), 1.0 / dimensions));
    while (r > 1 && !fits(r)) --r;
    while (fits(r + 1)) ++r;
    return std::max(r, 1ULL);
}

// The codeword lengths of a codebook; false where it ends or is faulty.
bool SkipLengths(BitReader& in, uint32_t entries)
{
    uint32_t ordered = 0;
    if (!in.Read(1, ordered)) return false;
    if (ordered != 0) {
        // Runs of entries of one length, each length one longer than the last.
        uint32_t length = 0;
        if (!in.Read(5, length)) return false;
        for (uint32_t entry = 0, run = 0; entry < entries; entry += run, ++length) {
            if (length >= 32 || !in.Read(BitsFor(entries - entry), run) || run > entries - entry) return false;
        }
        return true;
    }
    uint32_t sparse = 0;
    if (!in.Read(1, sparse)) return false;
    if (sparse == 0) return in.Skip(5ULL * entries);
    for (uint32_t entry = 0; entry < entries; ++entry) {
        uint32_t used = 0;
        if (!in.Read(1, used) || (used != 0 && !in.Skip(5))) return false;
    }
    return true;
}

// The rest of a lookup of type 1 or 2; false where it ends or is faulty.
bool SkipLookup(BitReader& in, uint32_t type, uint32_t entries, uint32_t dimensions)
{
    // The minimum and the step, 32 bits each, then each value's width.
    uint32_t valueBits = 0;
    if (!in.Skip(64) || !in.Read(4, valueBits) || !in.Skip(1)) return false;
    const unsigned long long values =
        type == 1 ? Lookup1Values(entries, dimensions) : static_cast<unsigned long long>(entries) * dimensions;
    return in.Skip(values * (valueBits + 1));
}

constexpr unsigned char SetupSignature[7] = {5, 'v', 'o', 'r', 'b', 'i', 's'};
constexpr unsigned char IdentSignature[7] = {1, 'v', 'o', 'r', 'b', 'i', 's'};

bool Starts(const ogg_packet& packet, const unsigned char (&signature)[7])
{
    return packet.bytes >= 7 && std::memcmp(packet.packet, signature, 7) == 0;
}

// A page found by libogg, whose checksum it has checked, in the file's bytes.
ogg_page PageAt(const std::vector<unsigned char>& bytes, size_t offset)
{
    ogg_page page;
    page.header = const_cast<unsigned char*>(bytes.data() + offset);
    page.header_len = 27 + page.header[26];
    page.body = page.header + page.header_len;
    page.body_len = 0;
    for (long i = 0; i < page.header[26]; ++i) page.body_len += page.header[27 + i];
    return page;
}

int SerialAt(const std::vector<unsigned char>& bytes, size_t offset)
{
    const unsigned char* at = bytes.data() + offset + 14;
    return static_cast<int>(at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24);
}

// Where each whole page of the file starts, as vorbisfile finds them;
// stops past `mostStreams` streams begun.
std::vector<size_t> PagesOf(const std::vector<unsigned char>& bytes, int mostStreams, int& streams)
{
    std::vector<size_t> pages;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // Fed a piece at a time, so that libogg's copy stays small.
    constexpr size_t Piece = 1 << 16;
    size_t fed = 0, at = 0;
    while (streams <= mostStreams) {
        ogg_page page;
        const long step = ogg_sync_pageseek(&sync, &page);
        if (step > 0) {
            pages.push_back(at);
            if (ogg_page_bos(&page) != 0) ++streams;
        }
        if (step != 0) {
            at += static_cast<size_t>(step > 0 ? step : -step);
            continue;
        }
        if (fed == bytes.size()) break;
        const size_t now = std::min(Piece, bytes.size() - fed);
        char* to = ogg_sync_buffer(&sync, static_cast<long>(now));
        if (to == nullptr) break;
        std::memcpy(to, bytes.data() + fed, now);
        ogg_sync_wrote(&sync, static_cast<long>(now));
        fed += now;
    }
    ogg_sync_clear(&sync);
    return pages;
}

// What the setup header of the stream begun on page `first` declares, read
// as vorbisfile reads a link's headers: the identification header whole on
// that page, then the stream's later pages, whatever lies between them, up
// to its third packet or a page missing. A page libogg refuses is passed
// over, as vorbisfile does. Another stream of the same serial number begun
// later ends this one's headers at the latest, so the work for all of them
// stays near the file's size.
CodebookSizes SetupOfStream(const std::vector<unsigned char>& bytes, const std::vector<size_t>& pages, size_t first)
{
    CodebookSizes sizes;
    ogg_page page = PageAt(bytes, pages[first]);
    const int serial = ogg_page_serialno(&page);
    ogg_stream_state stream;
    if (ogg_stream_init(&stream, serial) != 0) return sizes;
    ogg_stream_pagein(&stream, &page);
    int packets = 0;
    for (size_t next = first + 1;;) {
        ogg_packet packet;
        int out = 0;
        while (packets < 3 && (out = ogg_stream_packetout(&stream, &packet)) == 1) {
            if (++packets == 1 && !Starts(packet, IdentSignature)) out = -1;
            if (packets == 3) sizes = DeclaredCodebookSizes(packet.packet, static_cast<size_t>(packet.bytes));
        }
        if (packets == 0 || packets == 3 || out < 0) break;
        while (next < pages.size() && SerialAt(bytes, pages[next]) != serial) ++next;
        if (next == pages.size()) break;
        page = PageAt(bytes, pages[next++]);
        ogg_stream_pagein(&stream, &page);
    }
    ogg_stream_clear(&stream);
    return sizes;
}

}  // namespace

CodebookSizes DeclaredCodebookSizes(const unsigned char* packet, size_t size)
{
    CodebookSizes sizes;
    if (size < sizeof SetupSignature || std::memcmp(packet, SetupSignature, sizeof SetupSignature) != 0) return sizes;
    BitReader in(packet + sizeof SetupSignature, size - sizeof SetupSignature);
    uint32_t books = 0;
    if (!in.Read(8, books)) return sizes;
    for (uint32_t book = 0; book <= books; ++book) {
        uint32_t sync = 0, dimensions = 0, entries = 0, lookup = 0;
        if (!in.Read(24, sync) || sync != 0x564342 || !in.Read(16, dimensions) || !in.Read(24, entries)) break;
        sizes.entries += entries;
        if (!SkipLengths(in, entries) || !in.Read(4, lookup)) break;
        if (lookup == 0) continue;
        if (lookup > 2) break;
        // Whatever the lookup holds, the decoder unpacks a vector for each
        // entry.
        sizes.values += static_cast<unsigned long long>(entries) * dimensions;
        if (!SkipLookup(in, lookup, entries, dimensions)) break;
    }
    return sizes;
}

OggSetupScan ScanOggSetup(const std::vector<unsigned char>& bytes, const OggSetupScan& most)
{
    OggSetupScan scan;
    const std::vector<size_t> pages = PagesOf(bytes, most.streams, scan.streams);
    if (scan.streams > most.streams) return scan;
    // Every stream, however its serial number repeats: any of them may be
    // the one vorbisfile takes for a link.
    for (size_t i = 0; i < pages.size(); ++i) {
        ogg_page page = PageAt(bytes, pages[i]);
        if (ogg_page_bos(&page) == 0) continue;
        const CodebookSizes sizes = SetupOfStream(bytes, pages, i);
        scan.codebooks.entries += sizes.entries;
        scan.codebooks.values += sizes.values;
        if (scan.codebooks.entries > most.codebooks.entries || scan.codebooks.values > most.codebooks.values) break;
    }
    return scan;
}

}  // namespace sdlkit

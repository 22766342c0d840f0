/*
 * Reads the three Vorbis header packets field by field, refusing at the first field that libvorbis
 * would refuse, and for the setup header adds up what a decoder would allocate. BitReader walks
 * the bits after the 7-byte signature. ReadSetupHeader drives it through codebooks, time-domain
 * entries, floors, residues, mappings and modes in stream order, and each reader returns false at
 * its first bad field, which leaves the header not whole. The codebooks read first are kept so
 * that floors and residues can check the books they name. Costs gather in the SetupCosts passed
 * down, so a header refused partway still reports what it cost up to there.
 */
#include "platform/vorbis_setup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sdlkit {

namespace {

// Vorbis packs its fields from the low bit of each byte up. Past the end a
// read gives 0 and the reader stays failed, where libvorbis's reads give -1
// and the header is refused, at its framing bit at the latest.
class BitReader {
public:
    // The bit count is computed in 64 bits, so `size * 8` cannot wrap even for very large buffers.
    BitReader(const unsigned char* data, size_t size) : data(data), size(size), bits(uint64_t{size} * 8) {}
    // Gathers `count` bits, lowest first, taking at most the rest of the current byte on each
    // pass. For example, with at = 5 and count = 6, the first pass takes bits 5 to 7 of byte 0
    // into value bits 0 to 2, and the second pass takes bits 0 to 2 of byte 1 into value bits 3 to
    // 5. Since `take` is at most 8, the mask shift stays in range.
    uint32_t Read(int count)
    {
        // Written as `count > bits - at` so the test cannot underflow, because `at` never passes
        // `bits`.
        if (failed || static_cast<uint64_t>(count) > bits - at) {
            failed = true;
            return 0;
        }
        uint32_t value = 0;
        for (int got = 0; got < count;) {
            const int shift = static_cast<int>(at % 8);
            const int take = std::min(8 - shift, count - got);
            value |= static_cast<uint32_t>((data[at / 8] >> shift) & ((1u << take) - 1)) << got;
            got += take;
            at += take;
        }
        return value;
    }
    // Moves past bits without reading them. A skip beyond the end fails the reader and leaves the
    // position where it was.
    void Skip(uint64_t count)
    {
        if (failed || count > bits - at)
            failed = true;
        else
            at += count;
    }
    bool Failed() const { return failed; }
    // The bytes not yet touched, which libvorbis checks a codebook's
    // lengths and values against before it allocates for them.
    uint64_t BytesLeft() const { return size - (at + 7) / 8; }

private:
    const unsigned char* data;
    uint64_t size;
    uint64_t bits;
    // The bit position of the next read, from the start of the data.
    uint64_t at = 0;
    // Sticky: once set, every later Read returns 0 and every later Skip does nothing.
    bool failed = false;
};

// One type byte, then the six letters of "vorbis".
constexpr size_t SignatureBytes = 7;

// The bits that hold any number up to `value`.
int BitsFor(uint32_t value)
{
    // For example, 0 gives 0, 1 gives 1, 255 gives 8 and 256 gives 9.
    return static_cast<int>(std::bit_width(value));
}

// The values of a lookup of type 1: the largest r with r^dimensions at most
// `entries`.
uint64_t Lookup1Values(uint32_t entries, uint32_t dimensions)
{
    // No entries or no dimensions means no values.
    if (entries == 0 || dimensions == 0) return 0;
    // Checks whether r^dimensions is at most `entries`. It stops as soon as the power passes
    // `entries`, so the product stays far below 2^64. When r is 1 the power never grows, so one
    // pass is enough even with 65,535 dimensions.
    const auto fits = [&](uint64_t r) {
        uint64_t power = 1;
        for (uint32_t i = 0; i < dimensions; ++i) {
            power *= r;
            if (power > entries) return false;
            if (r == 1) break;
        }
        return true;
    };
    // Floating-point rounding can leave this first guess off by one either way, and the two loops
    // below correct it. For example, with entries 81 and dimensions 4, a guess of 2 is raised to
    // 3, because 3^4 = 81 fits and 4^4 = 256 does not.
    auto r = static_cast<uint64_t>(std::pow(static_cast<double>(entries), 1.0 / dimensions));
    // With at least one entry, 1 always fits, so the result is never below 1.
    r = std::max<uint64_t>(r, 1);
    while (r > 1 && !fits(r)) --r;
    while (fits(r + 1)) ++r;
    return r;
}

struct Codebook {
    uint32_t dimensions = 0;
    uint32_t entries = 0;
    uint32_t lookup = 0;
};

// Reads one codebook in order: the sync pattern, dimensions, entries, codeword lengths (unordered
// or ordered), then an optional value lookup. It only skips lengths and values, after checking
// that they could fit in the bytes left.
bool ReadCodebook(BitReader& in, Codebook& book, SetupCosts& costs)
{
    if (in.Read(24) != 0x564342) return false;
    book.dimensions = in.Read(16);
    book.entries = in.Read(24);
    if (in.Failed()) return false;
    // Counted before any later check, so a book refused further on still adds its entries.
    costs.entries += book.entries;
    // Together, dimensions and entries must fit in 24 bits. For example, 16 dimensions (5 bits)
    // with 2^20 entries (21 bits) needs 26 bits and is refused. This also keeps entries ×
    // dimensions below 2^24.
    if (BitsFor(book.dimensions) + BitsFor(book.entries) > 24) return false;
    const uint32_t ordered = in.Read(1);
    if (ordered == 0) {
        const bool sparse = in.Read(1) != 0;
        // Each unordered length takes 5 bits, and a sparse book needs at least 1 flag bit per
        // entry, so a book whose smallest size exceeds what is left is refused before the loop.
        // For example, 1000 dense entries need 5000 bits, which is 625 bytes.
        if (in.Failed() || (uint64_t{book.entries} * (sparse ? 1 : 5) + 7) / 8 > in.BytesLeft()) return false;
        // In a sparse book, only the entries whose flag bit is set carry 5 length bits.
        for (uint32_t entry = 0; entry < book.entries && !in.Failed(); ++entry)
            if (!sparse || in.Read(1) != 0) in.Read(5);
    } else {
        // Runs of entries of one length, each length one longer than the last.
        uint32_t length = in.Read(5) + 1;
        // `length` grows by one after each run, including a run of zero.
        for (uint32_t entry = 0; entry < book.entries && !in.Failed(); ++length) {
            // The run's width is the bits needed for the number of entries still left.
            const uint32_t run = in.Read(BitsFor(book.entries - entry));
            // Refused if the length passes 32, the run overruns the entries left, or the run
            // exceeds 2^length codewords: `(run - 1) >> (length - 1) > 1` holds just when run >
            // 2^length. For example, at length 1 a run of 2 passes and a run of 3 fails. The
            // `length > 32` test comes first, so the shift stays at most 31.
            if (length > 32 || run > book.entries - entry || (run > 0 && ((run - 1) >> (length - 1)) > 1)) return false;
            entry += run;
        }
    }
    // Lookup type 0 carries no vectors; only types 1 and 2 go on.
    book.lookup = in.Read(4);
    if (in.Failed() || book.lookup > 2) return false;
    if (book.lookup == 0) return true;
    // Whatever the lookup holds, the decoder unpacks a vector for each entry.
    costs.values += uint64_t{book.entries} * book.dimensions;
    // Two 32-bit packed numbers.
    in.Skip(64);  // the minimum and the step
    // From 1 to 16 bits per value.
    const uint32_t valueBits = in.Read(4) + 1;
    // The sequence flag, which does not change the size.
    in.Read(1);
    // Type 1 stores Lookup1Values values (a lattice shared by all dimensions), and type 2 stores
    // one value per entry per dimension. Since entries × dimensions is below 2^24 and valueBits is
    // at most 16, the bit count cannot overflow.
    const uint64_t values =
        book.lookup == 1 ? Lookup1Values(book.entries, book.dimensions) : uint64_t{book.entries} * book.dimensions;
    if (in.Failed() || (values * valueBits + 7) / 8 > in.BytesLeft()) return false;
    in.Skip(values * valueBits);
    return !in.Failed();
}

// Checks one floor. Type 0 needs a nonzero order, rate and bark map size, and books that have a
// lookup and a dimension. Type 1 needs valid class books and at most 63 distinct posts.
bool ReadFloor(BitReader& in, const std::vector<Codebook>& books)
{
    const uint32_t type = in.Read(16);
    if (in.Failed() || type > 1) return false;
    if (type == 0) {
        const uint32_t order = in.Read(8), rate = in.Read(16), barkMap = in.Read(16);
        // The amplitude bits and offset are not checked.
        in.Read(6), in.Read(8);
        const uint32_t count = in.Read(4) + 1;
        if (in.Failed() || order < 1 || rate < 1 || barkMap < 1) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t book = in.Read(8);
            if (in.Failed() || book >= books.size() || books[book].lookup == 0 || books[book].dimensions < 1)
                return false;
        }
        return true;
    }
    // Up to 31 partitions, each given a class from 0 to 15. The class count is one more than the
    // largest class used.
    const uint32_t partitions = in.Read(5);
    std::vector<uint32_t> classOf(partitions);
    uint32_t classes = 0;
    for (uint32_t& c : classOf) classes = std::max(classes, (c = in.Read(4)) + 1);
    std::vector<uint32_t> dimensions(classes);
    for (uint32_t& d : dimensions) {
        d = in.Read(3) + 1;
        const uint32_t subclasses = in.Read(2);
        // A master book is present only when there are subclasses, and it must exist.
        if (subclasses != 0 && in.Read(8) >= books.size()) return false;
        // There are 2^subclasses subclass books. Each is stored plus one, so the bound is `>` the
        // book count rather than `>=`.
        for (uint32_t k = 0; k < (1u << subclasses); ++k)
            if (in.Read(8) > books.size()) return false;  // a book number plus one, 0 for none
    }
    in.Read(2);  // the multiplier
    const int rangeBits = static_cast<int>(in.Read(4));
    if (in.Failed()) return false;
    // At most 63 posts, each a place along the range, and none twice.
    std::vector<uint32_t> posts = {0, 1u << rangeBits};
    for (uint32_t c : classOf) {
        // Checked before reading, so the list never grows past 65. For example, with 60 posts
        // already listed, a class of dimension 8 would make 68 and is refused.
        if (posts.size() + dimensions[c] > 63 + 2) return false;
        // Each class number in classOf is below `classes`, so the index stays inside `dimensions`.
        for (uint32_t k = 0; k < dimensions[c]; ++k) posts.push_back(in.Read(rangeBits));
    }
    std::sort(posts.begin(), posts.end());
    // After sorting, any equal neighbours mean a post appears twice.
    return !in.Failed() && std::adjacent_find(posts.begin(), posts.end()) == posts.end();
}

bool ReadResidue(BitReader& in, const std::vector<Codebook>& books, SetupCosts& costs)
{
    const uint32_t type = in.Read(16);
    if (in.Failed() || type > 2) return false;
    // These are read only to move past them; they are not checked.
    in.Read(24), in.Read(24), in.Read(24);  // begin, end, partition size
    // Between 1 and 64 classifications.
    const uint32_t partitions = in.Read(6) + 1;
    // Checked only after the cascade books have been read.
    const uint32_t classBook = in.Read(8);
    int cascades = 0;
    for (uint32_t i = 0; i < partitions; ++i) {
        uint32_t cascade = in.Read(3);
        // The cascade is 3 low bits, plus 5 high bits when the flag is set.
        if (in.Read(1) != 0) cascade |= in.Read(5) << 3;
        // Each set bit means one book number follows. For example, a cascade of 0b101 adds two
        // books.
        cascades += std::popcount(cascade);
    }
    for (int i = 0; i < cascades; ++i) {
        const uint32_t book = in.Read(8);
        if (in.Failed() || book >= books.size() || books[book].lookup == 0) return false;
    }
    if (in.Failed() || classBook >= books.size() || books[classBook].dimensions < 1) return false;
    // Partitions^dimensions rows, which libvorbis bounds by the entries.
    const Codebook& book = books[classBook];
    // Multiplies up partitions^dimensions and stops once it passes the entries. Before each
    // multiply `rows` is below 2^24 and the factor is at most 64, so it cannot overflow.
    uint64_t rows = 1;
    for (uint32_t i = 0; i < book.dimensions; ++i)
        if ((rows *= partitions) > book.entries) return false;
    // Added only for a residue that passes every check.
    costs.mapValues += rows * book.dimensions;
    return true;
}

// Checks one mapping: type 0, the submap count, the coupling steps, two reserved bits, each
// channel's submap, and that every submap's floor and residue exist.
bool ReadMapping(BitReader& in, int channels, uint32_t floors, uint32_t residues)
{
    if (in.Read(16) != 0 || in.Failed()) return false;
    // The flag, then a count from 1 to 16.
    const uint32_t submaps = in.Read(1) != 0 ? in.Read(4) + 1 : 1;
    if (in.Read(1) != 0) {
        const uint32_t steps = in.Read(8) + 1;
        // The channel width is the bits of channels - 1. With one channel it is 0, so both reads
        // give 0 and the equal-channel test refuses any coupling.
        const int bits = BitsFor(static_cast<uint32_t>(channels - 1));
        for (uint32_t i = 0; i < steps; ++i) {
            const uint32_t magnitude = in.Read(bits), angle = in.Read(bits);
            if (in.Failed() || magnitude == angle || magnitude >= static_cast<uint32_t>(channels) ||
                angle >= static_cast<uint32_t>(channels))
                return false;
        }
    }
    // The two reserved bits must be 0.
    if (in.Read(2) != 0) return false;
    // A submap number per channel is present only when there is more than one submap.
    if (submaps > 1)
        for (int i = 0; i < channels; ++i)
            if (in.Read(4) >= submaps) return false;
    for (uint32_t i = 0; i < submaps; ++i) {
        // This field is not checked.
        in.Read(8);
        if (in.Read(8) >= floors || in.Read(8) >= residues) return false;
    }
    return !in.Failed();
}

}  // namespace

// The size test comes first, so memcmp never reads past a short packet.
bool IsVorbisHeader(const unsigned char* packet, size_t size, unsigned char type)
{
    return size >= SignatureBytes && packet[0] == type && std::memcmp(packet + 1, "vorbis", 6) == 0;
}

IdentHeader ReadIdentHeader(const unsigned char* packet, size_t size)
{
    IdentHeader header;
    // A packet that does not match returns whole false, no channels and a rate of 0.
    if (!IsVorbisHeader(packet, size, 1)) return header;
    BitReader in(packet + SignatureBytes, size - SignatureBytes);
    const uint32_t version = in.Read(32);
    header.channels = static_cast<int>(in.Read(8));
    header.rate = in.Read(32);
    // Three 32-bit bit rates.
    in.Skip(96);  // bit rates
    // Block sizes as powers of two: 6 to 13 means 64 to 8192 samples.
    const uint32_t shortBlock = in.Read(4), longBlock = in.Read(4);
    // The framing bit is read only if the earlier tests pass. Channels and rate are filled in even
    // when the header is not whole.
    header.whole = version == 0 && header.channels >= 1 && header.rate >= 1 && shortBlock >= 6 &&
                   longBlock >= shortBlock && longBlock <= 13 && in.Read(1) == 1 && !in.Failed();
    return header;
}

bool IsWholeCommentHeader(const unsigned char* packet, size_t size)
{
    if (!IsVorbisHeader(packet, size, 3)) return false;
    // libvorbis takes each length as a signed 32-bit number, held to what is
    // left of the packet (the vendor's, to the whole packet less 8 bytes).
    BitReader in(packet + SignatureBytes, size - SignatureBytes);
    const uint32_t vendor = in.Read(32);
    // A vendor length above INT32_MAX or above the packet size less 8 is refused.
    if (in.Failed() || vendor > INT32_MAX || vendor > size - 8) return false;
    in.Skip(uint64_t{vendor} * 8);
    const uint32_t comments = in.Read(32);
    // Each comment takes at least its 4-byte length, so more than BytesLeft / 4 comments cannot
    // fit.
    if (in.Failed() || comments > INT32_MAX || comments > in.BytesLeft() / 4) return false;
    for (uint32_t i = 0; i < comments; ++i) {
        const uint32_t length = in.Read(32);
        if (in.Failed() || length > INT32_MAX || length > in.BytesLeft()) return false;
        in.Skip(uint64_t{length} * 8);
    }
    // The comment header ends with a framing bit of 1.
    return in.Read(1) == 1 && !in.Failed();
}

SetupHeader ReadSetupHeader(const unsigned char* packet, size_t size, int channels)
{
    SetupHeader header;
    // Mapping widths come from the channel count, so a count below 1 is refused before reading.
    if (!IsVorbisHeader(packet, size, 5) || channels < 1) return header;
    BitReader in(packet + SignatureBytes, size - SignatureBytes);
    // From 1 to 256 codebooks.
    std::vector<Codebook> books(in.Read(8) + 1);
    if (in.Failed()) return header;
    for (Codebook& book : books)
        if (!ReadCodebook(in, book, header.costs)) return header;
    // Time-domain entries: placeholders, each 0.
    for (uint32_t i = in.Read(6) + 1; i > 0; --i)
        if (in.Read(16) != 0) return header;
    // The floor and residue counts are kept because each mapping checks its submaps against them.
    const uint32_t floors = in.Read(6) + 1;
    for (uint32_t i = 0; i < floors; ++i)
        if (!ReadFloor(in, books)) return header;
    const uint32_t residues = in.Read(6) + 1;
    for (uint32_t i = 0; i < residues; ++i)
        if (!ReadResidue(in, books, header.costs)) return header;
    const uint32_t mappings = in.Read(6) + 1;
    for (uint32_t i = 0; i < mappings; ++i)
        if (!ReadMapping(in, channels, floors, residues)) return header;
    // Each mode has a block flag, a window and transform that must be 0, and a mapping that must
    // exist.
    for (uint32_t i = in.Read(6) + 1; i > 0; --i) {
        in.Read(1);
        const uint32_t window = in.Read(16), transform = in.Read(16), mapping = in.Read(8);
        if (window != 0 || transform != 0 || mapping >= mappings) return header;
    }
    // The setup header is whole only if it ends in a framing bit of 1 with every read still inside
    // the packet.
    header.whole = in.Read(1) == 1 && !in.Failed();
    return header;
}

}  // namespace sdlkit

// The Vorbis header reader on packets written by hand, codebook by codebook
// and residue by residue: each kind of codeword lengths and lookup is read
// to its end, what a header declared counts however it ends, the residues'
// decode maps count as libvorbis would build them, and the reader takes a
// header whole exactly where libvorbis does. libvorbis's encoder across its
// range stays well within the bounds.
#include "platform/vorbis_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl_sound_effect.h"
#include "platform/sound_effect_bounds.h"
#include "support/ogg_vorbis_making.h"

namespace {

sdlkit::SetupHeader Read(const std::string& packet, int channels = 1)
{
    return sdlkit::ReadSetupHeader(reinterpret_cast<const unsigned char*>(packet.data()), packet.size(), channels);
}

// A setup header whose codebooks are written by `write`, after a count of
// `books`.
template <typename Write>
std::string Packet(int books, Write write)
{
    BitWriter out;
    out.Put(books - 1, 8);
    write(out);
    return std::string("\x05vorbis", 7) + out.Bytes();
}

TEST(VorbisSetupTest, CodebooksAreReadToTheirEnd)
{
    const Codebook two;  // ordered, 2 entries of length 1
    const struct {
        const char* name;
        std::string packet;
        unsigned long long entries, values;
    } cases[] = {
        {"ordered in runs", SetupHeader({{.entries = 7, .length = 2, .runs = {2, 0, 4, 1}}, two}, false), 9, 0},
        {"one length each", SetupHeader({{.entries = 5, .lengths = Codebook::Flat, .length = 3}, two}, false), 7, 0},
        {"sparse", SetupHeader({{.entries = 9, .lengths = Codebook::Sparse, .length = 4}, two}, false), 11, 0},
        {"lookup of type 1",
         SetupHeader({{.dimensions = 4, .entries = 81, .length = 7, .lookup = 1, .valueBits = 3}, two}, false), 83,
         324},
        {"lookup of type 2",
         SetupHeader({{.dimensions = 3, .entries = 10, .length = 4, .lookup = 2, .valueBits = 5}, two}, false), 12, 30},
        {"decodable, with floors and the rest after them", SetupHeader({two, two}, true), 4, 0},
        {"millions of entries in a few bits", SetupHeader({{.entries = (1u << 24) - 1, .length = 24}}, false),
         (1u << 24) - 1, 0},
        // As libvorbis, which stops at these, does not go on.
        {"a lookup of type 3 ends it", SetupHeader({{.lookup = 3}, two}, false), 2, 0},
        {"an ordered run past the entries ends it", SetupHeader({{.entries = 4, .runs = {5}}, two}, false), 4, 0},
        {"a codebook without its sync pattern ends it",
         Packet(2,
                [&](BitWriter& out) {
                    PutCodebook(out, two);
                    out.Put(0x564343, 24), out.Put(1, 16), out.Put(5, 24);
                }),
         2, 0},
        {"codebooks past the count are not read",
         Packet(1, [&](BitWriter& out) { PutCodebook(out, two), PutCodebook(out, two); }), 2, 0},
        {"not a setup header", std::string("\x03vorbis", 7) + SetupHeader({two}, false).substr(7), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sdlkit::SetupHeader header = Read(c.packet);
        EXPECT_EQ(header.costs.entries, c.entries);
        EXPECT_EQ(header.costs.values, c.values);
        EXPECT_EQ(header.whole, std::string(c.name).starts_with("decodable"));
    }
}

// libvorbis allocates for a codebook's entries once it has read their number,
// before it finds the header cut short or faulty.
TEST(VorbisSetupTest, WhatWasDeclaredCountsWhereverTheHeaderEnds)
{
    const Codebook first = {.entries = 3, .length = 2};
    const Codebook second = {.dimensions = 2, .entries = 1000, .lengths = Codebook::Sparse, .length = 9, .lookup = 2};
    const std::string whole = SetupHeader({first, second}, false);
    // Where the second codebook's entries end, in whole bytes.
    BitWriter head;
    head.Put(1, 8);
    PutCodebook(head, first);
    head.Put(0x564342, 24), head.Put(second.dimensions, 16), head.Put(second.entries, 24);
    const size_t entriesEnd = 7 + head.Bytes().size();
    const struct {
        size_t bytes;
        unsigned long long entries, values;
    } cases[] = {
        {7, 0, 0},                       // the signature only
        {entriesEnd - 1, 3, 0},          // the second codebook's entries cut
        {entriesEnd, 1003, 0},           // then its lengths
        {entriesEnd + 100, 1003, 0},     //
        {whole.size() - 1, 1003, 2000},  // then its lookup's values
        {whole.size(), 1003, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const sdlkit::SetupHeader header = Read(whole.substr(0, c.bytes));
        EXPECT_EQ(header.costs.entries, c.entries);
        EXPECT_EQ(header.costs.values, c.values);
    }
}

// libvorbis builds, for each residue, partitions^dimensions rows of its
// classification codebook, each of dimensions values; it takes no more rows
// than that codebook has entries.
TEST(VorbisSetupTest, ResiduesCountTheirDecodeMaps)
{
    const struct {
        const char* name;
        Codebook classBook;
        SetupRest rest;
        unsigned long long mapValues;
        bool whole;
    } cases[] = {
        {"one partition", {.dimensions = 3, .entries = 8, .length = 3}, {}, 3, true},
        {"10^2 rows of 2", {.dimensions = 2, .entries = 100, .length = 7}, {.partitions = 10}, 200, true},
        {"three such residues",
         {.dimensions = 2, .entries = 100, .length = 7},
         {.residues = 3, .partitions = 10},
         600,
         true},
        {"more rows than entries", {.dimensions = 2, .entries = 120, .length = 7}, {.partitions = 11}, 0, false},
        // 2.2 KB: 64 residues of 2^18 rows of 18 values, some 300 million.
        {"the widest rows the entries allow",
         {.dimensions = 18, .entries = 1u << 18, .length = 18},
         {.residues = 64, .partitions = 2},
         64ULL * 18 << 18,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sdlkit::SetupHeader header = Read(SetupHeader({c.classBook}, c.rest));
        EXPECT_EQ(header.costs.mapValues, c.mapValues);
        EXPECT_EQ(header.whole, c.whole);
    }
}

// The three headers given to libvorbis, and whether it takes them.
bool LibvorbisTakes(const std::string& ident, const std::string& setup)
{
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    BitWriter comments;
    comments.Put(0, 32), comments.Put(0, 32), comments.Put(1, 1);
    const std::string packets[] = {ident, std::string("\x03vorbis", 7) + comments.Bytes(), setup};
    bool taken = true;
    for (int i = 0; i < 3 && taken; ++i) {
        ogg_packet packet{};
        packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(packets[i].data()));
        packet.bytes = static_cast<long>(packets[i].size());
        packet.b_o_s = i == 0;
        taken = vorbis_synthesis_headerin(&info, &comment, &packet) == 0;
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return taken;
}

// Where the reader takes a header whole, libvorbis does, and where it does
// not, libvorbis does not either: the encoder's headers with every single
// bit flipped in turn, and cut short at every byte.
TEST(VorbisSetupTest, TakesAHeaderWholeExactlyWhereLibvorbisDoes)
{
    for (int channels : {1, 2}) {
        const std::vector<std::string> headers = PacketsOf(SilentOggVorbis({.channels = channels})).bytes;
        ASSERT_GE(headers.size(), 3u);
        const std::string &ident = headers[0], &setup = headers[2];
        const int wide = channels;
        const auto check = [&](const std::string& changed, const std::string& what) {
            const bool ours = Read(changed, wide).whole;
            if (ours != LibvorbisTakes(ident, changed)) {
                ADD_FAILURE() << what << ": the reader " << (ours ? "takes" : "refuses") << " it, libvorbis does not";
                return false;
            }
            return true;
        };
        ASSERT_TRUE(check(setup, "the whole header"));
        ASSERT_TRUE(Read(setup, channels).whole);
        int failures = 0;
        for (size_t bit = 7 * 8; bit < setup.size() * 8 && failures < 5; ++bit) {
            std::string changed = setup;
            changed[bit / 8] = static_cast<char>(changed[bit / 8] ^ (1 << (bit % 8)));
            if (!check(changed, "bit " + std::to_string(bit) + " flipped")) ++failures;
        }
        for (size_t bytes = 7; bytes < setup.size() && failures < 5; ++bytes)
            if (!check(setup.substr(0, bytes), "cut to " + std::to_string(bytes) + " bytes")) ++failures;
    }
}

// Every quality, channel count and a range of rates libvorbis encodes, with
// a wide margin under the bounds.
TEST(VorbisSetupTest, TheEncodersSetupsAreWithinTheBounds)
{
    sdlkit::SetupCosts most;
    for (int channels = 1; channels <= 8; ++channels) {
        for (long rate : {8000L, 11025L, 22050L, 44100L, 96000L, 192000L}) {
            for (int tenths = -1; tenths <= 10; ++tenths) {
                SCOPED_TRACE(std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz, quality " +
                             std::to_string(tenths) + "/10");
                const float quality = static_cast<float>(tenths) / 10;
                const std::string file =
                    SilentOggVorbis({.channels = channels, .rate = rate, .frames = 0, .quality = quality});
                std::vector<unsigned char> bytes(file.begin(), file.end());
                EXPECT_EQ(sdlkit::ReadySoundForMixer(bytes, {44100, 2}), "");
                const std::vector<std::string> headers = PacketsOf(file).bytes;
                ASSERT_GE(headers.size(), 3u);
                const sdlkit::SetupHeader header = Read(headers[2], channels);
                EXPECT_TRUE(header.whole);
                most.entries = std::max(most.entries, header.costs.entries);
                most.values = std::max(most.values, header.costs.values);
                most.mapValues = std::max(most.mapValues, header.costs.mapValues);
            }
        }
    }
    EXPECT_GT(most.mapValues, 0u);
    EXPECT_LT(most.entries * 10, sdlkit::MostCodebookEntries);
    EXPECT_LT(most.values * 10, sdlkit::MostCodebookValues);
    EXPECT_LT(most.mapValues * 10, sdlkit::MostResidueMapValues);
}

}  // namespace

// The setup header reader on packets written by hand, codebook by codebook:
// each kind of codeword lengths and lookup is read to its end, so that the
// codebooks after it count too, and what a header declared counts however
// it ends. And libvorbis's encoder across its range stays within bounds.
#include "platform/vorbis_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl_sound_length.h"
#include "support/ogg_vorbis_making.h"

namespace {

sdlkit::CodebookSizes SizesOf(const std::string& packet)
{
    return sdlkit::DeclaredCodebookSizes(reinterpret_cast<const unsigned char*>(packet.data()), packet.size());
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
        const sdlkit::CodebookSizes sizes = SizesOf(c.packet);
        EXPECT_EQ(sizes.entries, c.entries);
        EXPECT_EQ(sizes.values, c.values);
    }
}

// libvorbis allocates for a codebook's entries once it has read their number,
// before it finds the header cut short or faulty.
TEST(VorbisSetupTest, WhatWasDeclaredCountsWhereverTheHeaderEnds)
{
    const Codebook first = {.entries = 3};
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
        const sdlkit::CodebookSizes sizes = SizesOf(whole.substr(0, c.bytes));
        EXPECT_EQ(sizes.entries, c.entries);
        EXPECT_EQ(sizes.values, c.values);
    }
}

// Every quality, channel count and a range of rates libvorbis encodes, with
// a wide margin under the bounds; and the game's own sounds.
TEST(VorbisSetupTest, TheEncodersSetupsAreWithinTheBounds)
{
    unsigned long long mostEntries = 0, mostValues = 0;
    for (int channels = 1; channels <= 8; ++channels) {
        for (long rate : {8000L, 11025L, 22050L, 44100L, 96000L, 192000L}) {
            for (int tenths = -1; tenths <= 10; ++tenths) {
                SCOPED_TRACE(std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz, quality " +
                             std::to_string(tenths) + "/10");
                const std::string file = SilentOggVorbis(
                    {.channels = channels, .rate = rate, .frames = 0, .quality = static_cast<float>(tenths) / 10});
                EXPECT_EQ(sdlkit::SoundProblem(std::vector<unsigned char>(file.begin(), file.end())), "");
                sdlkit::OggSetupScan most;
                most.streams = sdlkit::MostOggStreams;
                most.codebooks = {sdlkit::MostCodebookEntries, sdlkit::MostCodebookValues};
                const sdlkit::OggSetupScan scan =
                    sdlkit::ScanOggSetup(std::vector<unsigned char>(file.begin(), file.end()), most);
                EXPECT_EQ(scan.streams, 1);
                mostEntries = std::max(mostEntries, scan.codebooks.entries);
                mostValues = std::max(mostValues, scan.codebooks.values);
            }
        }
    }
    EXPECT_GT(mostEntries, 0u);
    EXPECT_LT(mostEntries * 10, sdlkit::MostCodebookEntries);
    EXPECT_LT(mostValues * 10, sdlkit::MostCodebookValues);
}

}  // namespace

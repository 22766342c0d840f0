// The Vorbis headers of a stream, read by the game before libvorbis sees
// them, field by field as libvorbis reads them: what the mixer cannot play,
// and what libvorbis would allocate. A setup header of a few bytes may
// declare codebooks of millions of entries, vectors of 32,767 values, and
// residues whose decode maps hold partitions^dimensions rows each.
#pragma once

#include <cstddef>

namespace sdlkit {

// Whether a packet starts as a Vorbis header of `type` (1, 3 or 5, then
// "vorbis").
bool IsVorbisHeader(const unsigned char* packet, size_t size, unsigned char type);

struct IdentHeader {
    // Whether libvorbis would take it.
    bool whole = false;
    int channels = 0;
    unsigned long rate = 0;
};

// An identification header packet (type 1, "vorbis", then its fields).
IdentHeader ReadIdentHeader(const unsigned char* packet, size_t size);

// Whether libvorbis would take a comment header packet (type 3, "vorbis",
// then a vendor and comments, each a length and its bytes).
bool IsWholeCommentHeader(const unsigned char* packet, size_t size);

struct SetupCosts {
    // Codebook entries, and the values of their vectors. Each codebook
    // counts as soon as its sizes are read, as libvorbis allocates for them
    // then: a header cut short or faulty later still counts up to there.
    unsigned long long entries = 0;
    unsigned long long values = 0;
    // The values of the residues' decode maps, which libvorbis builds once
    // it has taken the whole header: partitions^dimensions of the
    // classification codebook rows, each of dimensions values.
    unsigned long long mapValues = 0;
};

struct SetupHeader {
    // Whether libvorbis would take it, to its framing bit.
    bool whole = false;
    SetupCosts costs;
};

// A setup header packet (type 5, "vorbis", then codebooks, time-domain
// entries, floors, residues, mappings and modes) of a stream of
// `channels` channels. The work stays within the packet's bits.
SetupHeader ReadSetupHeader(const unsigned char* packet, size_t size, int channels);

}  // namespace sdlkit

// What the Vorbis setup headers of an Ogg file declare, read before libvorbis
// sees the file: libvorbis allocates for every entry of a codebook as it
// reads the header, and for every value of every entry's vector once it
// decodes; an ordered codebook declares millions of entries in a few bytes,
// and one entry may have a vector of 32,767 values.
#pragma once

#include <cstddef>
#include <vector>

namespace sdlkit {

struct CodebookSizes {
    unsigned long long entries = 0;
    // The values of the entries' vectors, for codebooks that have them.
    unsigned long long values = 0;
};

// What the codebooks of one setup header packet (type 5, "vorbis", then the
// codebooks) declare. Each codebook counts as soon as its sizes are read, as
// libvorbis allocates for them then: a header cut short or faulty later
// still counts what it declared up to there. Nothing for a packet that is
// not a setup header.
CodebookSizes DeclaredCodebookSizes(const unsigned char* packet, size_t size);

struct OggSetupScan {
    // Logical streams begun in the file (chained links and streams side by
    // side).
    int streams = 0;
    // Summed over the setup headers of every Vorbis stream.
    CodebookSizes codebooks;
};

// Reads the Ogg pages of a whole file and, for each stream that starts with
// a Vorbis identification header, its setup header (the third packet), as
// vorbisfile will. Stops once a count is past its bound in `most`, so that
// the work and memory stay small whatever the file holds.
OggSetupScan ScanOggSetup(const std::vector<unsigned char>& bytes, const OggSetupScan& most);

}  // namespace sdlkit

// Ogg Vorbis files made for the tests: encoded silence of any width and
// length, quick to make however long, and streams whose setup header is
// written by hand, codebook by codebook; and a WAV's header.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The pages a stream has ready, or all of them with `flush`.
inline void TakePages(ogg_stream_state& stream, bool flush, std::string& out)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    }
}

inline void PutLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct Silence {
    int channels = 1;
    long rate = 8000;
    long frames = 800;
    int serial = 1;
    // What the identification header claims instead, when not 0.
    long claimedRate = 0;
    // Past this many frames, the last audio packet is repeated up to
    // `frames` instead of encoded anew (0: all of it encoded).
    long encodedFrames = 0;
    float quality = 0.0f;
    // A tone with noise on each channel instead of silence.
    bool tone = false;
};

// Ogg Vorbis silence, made by libvorbis's encoder.
inline std::string SilentOggVorbis(const Silence& s)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, s.channels, s.rate, s.quality) != 0)
        throw std::runtime_error("the Vorbis encoder refused");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, s.serial);
    ogg_packet ident, comments, setup;
    vorbis_analysis_headerout(&dsp, &comment, &ident, &comments, &setup);
    std::string identBytes(reinterpret_cast<const char*>(ident.packet), ident.bytes);
    if (s.claimedRate != 0) {
        std::string le;
        PutLe(le, static_cast<uint32_t>(s.claimedRate), 4);
        identBytes.replace(12, 4, le);
    }
    ident.packet = reinterpret_cast<unsigned char*>(identBytes.data());
    ogg_stream_packetin(&stream, &ident);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &setup);
    std::string out;
    TakePages(stream, true, out);
    const long encoded = s.encodedFrames > 0 ? std::min(s.encodedFrames, s.frames) : s.frames;
    std::string last;
    long lastLength = 0;
    ogg_int64_t position = 0, number = 3;
    uint32_t noise = 1;
    for (long done = 0;;) {
        const long now = std::min(encoded - done, 4096L);
        if (now > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(now));
            for (int c = 0; c < s.channels; ++c) {
                for (long i = 0; i < now; ++i) {
                    noise = noise * 1103515245u + 12345u;
                    const double tone = 0.4 * std::sin((done + i) * 0.05 * (c + 1)) + 0.1 * (noise >> 16) / 65536.0;
                    buffer[c][i] = s.tone ? static_cast<float>(tone) : 0.0f;
                }
            }
        }
        // A stream to be repeated is not ended here.
        if (now > 0 || encoded == s.frames) vorbis_analysis_wrote(&dsp, static_cast<int>(now));
        done += now;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                TakePages(stream, false, out);
                last.assign(reinterpret_cast<const char*>(packet.packet), packet.bytes);
                lastLength = vorbis_packet_blocksize(&info, &packet) / 2;
                position = packet.granulepos;
                number = packet.packetno + 1;
            }
        }
        if (now == 0) break;
    }
    // A long block after long blocks: each repeat adds half a long block.
    while (encoded < s.frames && position < s.frames) {
        ogg_packet packet{};
        packet.packet = reinterpret_cast<unsigned char*>(last.data());
        packet.bytes = static_cast<long>(last.size());
        position = std::min<ogg_int64_t>(s.frames, position + lastLength);
        packet.granulepos = position;
        packet.packetno = number++;
        packet.e_o_s = position == s.frames;
        ogg_stream_packetin(&stream, &packet);
        TakePages(stream, false, out);
    }
    TakePages(stream, true, out);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Vorbis fields, packed from the low bit of each byte up.
class BitWriter {
public:
    void Put(uint64_t value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++at) {
            if (at % 8 == 0) bytes += '\0';
            if ((value >> i) & 1) bytes.back() = static_cast<char>(bytes.back() | (1 << (at % 8)));
        }
    }
    const std::string& Bytes() const { return bytes; }

private:
    std::string bytes;
    uint64_t at = 0;
};

inline int BitsFor(uint64_t value)
{
    int bits = 0;
    for (; value != 0; value >>= 1) ++bits;
    return bits;
}

// One codebook of a setup header. Its codewords all have one length unless
// `runs` gives the ordered runs; a lookup of type 1 or 2 holds zeros.
struct Codebook {
    enum Lengths { Ordered, Flat, Sparse };
    uint32_t dimensions = 1;
    uint32_t entries = 2;
    Lengths lengths = Ordered;
    int length = 1;
    std::vector<uint32_t> runs = {};  // ordered: entries of each length from `length` up
    int lookup = 0;
    int valueBits = 1;
};

// r with r^dimensions at most `entries` and (r + 1)^dimensions past it.
inline uint64_t Lookup1Values(uint64_t entries, uint64_t dimensions)
{
    uint64_t r = 0;
    for (;; ++r) {
        uint64_t power = 1;
        for (uint64_t i = 0; i < dimensions && power <= entries; ++i) power *= r + 1;
        if (power > entries) return r;
    }
}

inline void PutCodebook(BitWriter& out, const Codebook& book)
{
    out.Put(0x564342, 24);
    out.Put(book.dimensions, 16);
    out.Put(book.entries, 24);
    out.Put(book.lengths == Codebook::Ordered, 1);
    if (book.lengths == Codebook::Ordered) {
        out.Put(book.length - 1, 5);
        const std::vector<uint32_t> runs = book.runs.empty() ? std::vector<uint32_t>{book.entries} : book.runs;
        uint32_t entry = 0;
        for (uint32_t run : runs) {
            out.Put(run, BitsFor(book.entries - entry));
            entry += run;
        }
    } else {
        out.Put(book.lengths == Codebook::Sparse, 1);
        for (uint32_t i = 0; i < book.entries; ++i) {
            // Every other entry of a sparse codebook is unused.
            if (book.lengths == Codebook::Sparse) out.Put(i % 2 == 0, 1);
            if (book.lengths == Codebook::Flat || i % 2 == 0) out.Put(book.length - 1, 5);
        }
    }
    out.Put(book.lookup, 4);
    if (book.lookup != 1 && book.lookup != 2) return;
    out.Put(0, 32);  // minimum
    out.Put(0, 32);  // step
    out.Put(book.valueBits - 1, 4);
    out.Put(0, 1);
    const uint64_t values =
        book.lookup == 1 ? Lookup1Values(book.entries, book.dimensions) : uint64_t{book.entries} * book.dimensions;
    for (uint64_t i = 0; i < values; ++i) out.Put(0, book.valueBits);
}

// What follows the codebooks of a setup header for a mono stream, so that
// libvorbis takes it whole: one floor, `residues` residues of type 0 each of
// `partitions` partitions classed by codebook `classBook`, one mapping (of
// the first residue) and one mode.
struct SetupRest {
    int residues = 1;
    int partitions = 1;
    int classBook = 0;
};

inline std::string SetupHeader(const std::vector<Codebook>& books, const std::optional<SetupRest>& rest)
{
    BitWriter out;
    out.Put(books.size() - 1, 8);
    for (const Codebook& book : books) PutCodebook(out, book);
    if (rest) {
        out.Put(0, 6), out.Put(0, 16);                // one time placeholder
        out.Put(0, 6), out.Put(1, 16);                // one floor of type 1:
        out.Put(0, 5), out.Put(0, 2), out.Put(4, 4);  // no partitions, x from 0 to 16
        out.Put(rest->residues - 1, 6);
        for (int i = 0; i < rest->residues; ++i) {
            out.Put(0, 16);                                  // type 0,
            out.Put(0, 24), out.Put(0, 24), out.Put(0, 24);  // empty,
            out.Put(rest->partitions - 1, 6), out.Put(rest->classBook, 8);
            for (int p = 0; p < rest->partitions; ++p) out.Put(0, 4);  // no cascade
        }
        out.Put(0, 6), out.Put(0, 16);                                                // one mapping:
        out.Put(0, 1), out.Put(0, 1), out.Put(0, 2);                                  // one submap, no coupling
        out.Put(0, 8), out.Put(0, 8), out.Put(0, 8);                                  // floor 0, residue 0
        out.Put(0, 6), out.Put(0, 1), out.Put(0, 16), out.Put(0, 16), out.Put(0, 8);  // one mode
        out.Put(1, 1);
    }
    return std::string("\x05vorbis", 7) + out.Bytes();
}

// With one residue of one partition from the first codebook, or no more
// than the codebooks.
inline std::string SetupHeader(const std::vector<Codebook>& books, bool decodable)
{
    return SetupHeader(books, decodable ? std::optional<SetupRest>(SetupRest{}) : std::nullopt);
}

// A mono 8 kHz stream of this setup header and `packets` silent short
// blocks of 128 samples each.
inline std::string HandMadeOggVorbis(const std::string& setup, int packets, int serial = 7)
{
    BitWriter ident;
    ident.Put(0, 32);                                      // version
    ident.Put(1, 8);                                       // channels
    ident.Put(8000, 32);                                   // rate
    ident.Put(0, 32), ident.Put(0, 32), ident.Put(0, 32);  // bitrates
    ident.Put(8, 4), ident.Put(11, 4), ident.Put(1, 1);
    BitWriter comment;
    comment.Put(0, 32), comment.Put(0, 32), comment.Put(1, 1);  // no vendor, no comments
    const std::vector<std::string> headers = {std::string("\x01vorbis", 7) + ident.Bytes(),
                                              std::string("\x03vorbis", 7) + comment.Bytes(), setup};
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    std::string out;
    // An audio packet of one zero byte: mode 0, its floor unused.
    const std::string silent(1, '\0');
    for (int i = 0; i < 3 + packets; ++i) {
        const std::string& bytes = i < 3 ? headers[i] : silent;
        ogg_packet packet{};
        packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
        packet.bytes = static_cast<long>(bytes.size());
        packet.b_o_s = i == 0;
        packet.e_o_s = i == 2 + packets;
        packet.packetno = i;
        packet.granulepos = i < 3 ? 0 : (i - 3) * 128;
        ogg_stream_packetin(&stream, &packet);
        if (i == 0 || i == 2) TakePages(stream, true, out);
    }
    TakePages(stream, true, out);
    ogg_stream_clear(&stream);
    return out;
}

// Where each page of a file starts, and its length.
struct PageSpan {
    size_t at, length;
};

inline std::vector<PageSpan> PagesOf(const std::string& file)
{
    std::vector<PageSpan> pages;
    for (size_t at = 0; at + 27 <= file.size();) {
        const auto segments = static_cast<unsigned char>(file[at + 26]);
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i) length += static_cast<unsigned char>(file[at + 27 + i]);
        pages.push_back({at, length});
        at += length;
    }
    return pages;
}

// Sets the checksum of the page at `at` anew after an edit.
inline void Reseal(std::string& file, size_t at)
{
    ogg_page page;
    page.header = reinterpret_cast<unsigned char*>(file.data() + at);
    page.header_len = 27 + page.header[26];
    page.body = page.header + page.header_len;
    page.body_len = 0;
    for (long i = 0; i < page.header[26]; ++i) page.body_len += page.header[27 + i];
    ogg_page_checksum_set(&page);
}

inline void PutLe32(std::string& file, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
}

// A stream of these packets alone, begun and ended, each on a page of its own.
inline std::string OneStream(int serial, const std::vector<std::string>& packets)
{
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    std::string out;
    for (size_t i = 0; i < packets.size(); ++i) {
        ogg_packet packet{};
        packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(packets[i].data()));
        packet.bytes = static_cast<long>(packets[i].size());
        packet.b_o_s = i == 0;
        packet.e_o_s = i + 1 == packets.size();
        packet.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&stream, &packet);
        TakePages(stream, true, out);
    }
    ogg_stream_clear(&stream);
    return out;
}

// The header of a PCM WAV whose data is `dataBytes` long.
inline std::string WavHeader(uint32_t rate, int channels, int bits, uint32_t dataBytes)
{
    const int frameBytes = channels * bits / 8;
    std::string out = "RIFF";
    PutLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);
    PutLe(out, rate * frameBytes, 4);
    PutLe(out, frameBytes, 2);
    PutLe(out, bits, 2);
    out += "data";
    PutLe(out, dataBytes, 4);
    return out;
}

// The packets of a file of one stream, with the granule position of each.
struct Packets {
    std::vector<std::string> bytes;
    std::vector<int64_t> granules;
    uint32_t serial = 0;
};

inline Packets PacketsOf(const std::string& file)
{
    Packets out;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* to = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    std::copy(file.begin(), file.end(), to);
    ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    ogg_stream_state stream;
    ogg_page page;
    bool begun = false;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!begun) {
            out.serial = static_cast<uint32_t>(ogg_page_serialno(&page));
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            begun = true;
        }
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            out.bytes.emplace_back(reinterpret_cast<const char*>(packet.packet), packet.bytes);
            out.granules.push_back(packet.granulepos);
        }
    }
    if (begun) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return out;
}

// The same stream with its packets laid on pages of at most `segments`
// lacing values each, the first header alone on the first page and the
// third ending its page, as Vorbis has them: the other packets run on from
// page to page, as some encoders write them.
inline std::string Repaged(const std::string& file, size_t segments)
{
    const Packets packets = PacketsOf(file);
    std::string out;
    uint32_t sequence = 0;
    const auto page = [&](const std::string& lacing, const std::string& body, int flags, int64_t granule) {
        std::string header = "OggS";
        header += '\0';
        header += static_cast<char>(flags);
        for (int i = 0; i < 8; ++i) header += static_cast<char>(static_cast<uint64_t>(granule) >> (8 * i));
        PutLe(header, packets.serial, 4);
        PutLe(header, sequence++, 4);
        PutLe(header, 0, 4);
        header += static_cast<char>(lacing.size());
        const size_t at = out.size();
        out += header + lacing + body;
        Reseal(out, at);
    };
    std::string lacing, body;
    int flags = 0x02;  // the first page begins the stream
    int64_t granule = -1;
    for (size_t p = 0; p < packets.bytes.size(); ++p) {
        const std::string& packet = packets.bytes[p];
        for (size_t done = 0;;) {
            const size_t now = std::min<size_t>(255, packet.size() - done);
            lacing += static_cast<char>(now);
            body += packet.substr(done, now);
            done += now;
            const bool last = now < 255;
            if (last) granule = packets.granules[p];
            if (((p == 0 || p == 2) && last) || lacing.size() == segments) {
                const bool ends = last && p + 1 == packets.bytes.size();
                page(lacing, body, flags | (ends ? 0x04 : 0), granule);
                lacing.clear(), body.clear();
                flags = last ? 0 : 0x01;  // the next page continues a packet
                granule = -1;
            }
            if (last) break;
        }
    }
    if (!lacing.empty()) page(lacing, body, flags | 0x04, granule);
    return out;
}

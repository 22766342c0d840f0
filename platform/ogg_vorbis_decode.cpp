#include "platform/ogg_vorbis_decode.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ogg_pages.h"
#include "platform/sound_effect_bounds.h"
#include "platform/vorbis_setup.h"

namespace sdlkit {

namespace {

constexpr const char* NotOggVorbis = "it is not an Ogg Vorbis sound";
constexpr const char* OggDidNotStart = "the Ogg library could not start";

// "its setup header", or for a later link "the setup header of its link 2".
std::string Its(const std::string& what, int link)
{
    if (link == 0) return "its " + what;
    return "the " + what + " of its link " + std::to_string(link + 1);
}

struct Format {
    int channels = 0;
    unsigned long rate = 0;
};

// The packets of one stream, from pages of the file's own bytes.
class PacketStream {
public:
    explicit PacketStream(uint32_t serial) : made(ogg_stream_init(&state, static_cast<int>(serial)) == 0) {}
    ~PacketStream()
    {
        if (made) ogg_stream_clear(&state);
    }
    PacketStream(const PacketStream&) = delete;
    PacketStream& operator=(const PacketStream&) = delete;
    bool Made() const { return made; }
    void Take(const OggPage& page)
    {
        // libogg copies the body and writes to neither.
        ogg_page in;
        in.header = const_cast<unsigned char*>(page.header);
        in.header_len = static_cast<long>(page.headerLength);
        in.body = const_cast<unsigned char*>(page.body);
        in.body_len = static_cast<long>(page.bodyLength);
        ogg_stream_pagein(&state, &in);
    }
    // 1 and a packet, 0 when the pages so far hold no more, -1 for a page
    // missing before it.
    int Next(ogg_packet& packet) { return ogg_stream_packetout(&state, &packet); }

private:
    ogg_stream_state state;
    bool made;
};

class VorbisDecoder {
public:
    VorbisDecoder()
    {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~VorbisDecoder()
    {
        if (blockMade) vorbis_block_clear(&block);
        if (dspMade) vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;
    bool Header(ogg_packet& packet) { return vorbis_synthesis_headerin(&info, &comment, &packet) == 0; }
    bool Start()
    {
        dspMade = vorbis_synthesis_init(&dsp, &info) == 0;
        blockMade = dspMade && vorbis_block_init(&dsp, &block) == 0;
        return blockMade;
    }
    // False for a packet libvorbis passes over, as vorbisfile does.
    bool Audio(ogg_packet& packet)
    {
        if (vorbis_synthesis(&block, &packet) != 0) return false;
        vorbis_synthesis_blockin(&dsp, &block);
        return true;
    }
    int Decoded(float*** pcm) { return vorbis_synthesis_pcmout(&dsp, pcm); }
    void Taken(int frames) { vorbis_synthesis_read(&dsp, frames); }

private:
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    bool dspMade = false;
    bool blockMade = false;
};

// Calls `visit(page, link)` for every page of each link's first stream,
// which is its sound (streams begun beside it are not decoded), until it
// returns false.
template <typename Visit>
void ForEachSoundPage(const std::vector<unsigned char>& bytes, size_t end, Visit visit)
{
    bool previousBegan = false;
    int link = -1;
    uint32_t sound = 0;
    for (size_t at = 0; at < end;) {
        const OggPage page = PageAt(bytes, at);
        at += page.headerLength + page.bodyLength;
        if (page.begins && !previousBegan) sound = page.serial, ++link;
        previousBegan = page.begins;
        if (page.serial == sound && !visit(page, link)) return;
    }
}

std::string CostProblem(const SetupCosts& costs)
{
    if (costs.entries > MostCodebookEntries)
        return "its codebooks declare more than the " + std::to_string(MostCodebookEntries) +
               " entries a sound effect may";
    if (costs.values > MostCodebookValues)
        return "its codebooks declare more than the " + std::to_string(MostCodebookValues) +
               " vector values a sound effect may";
    if (costs.mapValues > MostResidueMapValues)
        return "its residues' decode maps would hold more than the " + std::to_string(MostResidueMapValues) +
               " values a sound effect may";
    return {};
}

// Every link's three headers, read before any sample is decoded: what the
// mixer cannot play, and what libvorbis would allocate, all links together.
// The formats of the links whose headers are whole; a last link cut off
// in its headers by the end of the file is left out.
std::string ReadHeaders(const std::vector<unsigned char>& bytes, size_t end, std::vector<Format>& links)
{
    std::string problem;
    std::optional<PacketStream> stream;
    int current = -1, packets = 0;
    IdentHeader ident;
    SetupCosts costs;
    const auto readPacket = [&](const ogg_packet& packet, int link) -> std::string {
        const size_t size = static_cast<size_t>(packet.bytes);
        if (++packets == 1) {
            if (!IsVorbisHeader(packet.packet, size, 1))
                return link == 0 ? NotOggVorbis : "its link " + std::to_string(link + 1) + " is not Ogg Vorbis";
            ident = ReadIdentHeader(packet.packet, size);
            if (!ident.whole) return Its("Vorbis identification header", link) + " is faulty";
            std::string why = ChannelProblem(ident.channels);
            if (why.empty()) why = RateProblem(ident.rate);
            if (why.empty() && link > 0 && (ident.channels != links[0].channels || ident.rate != links[0].rate))
                why = "its link " + std::to_string(link + 1) + " has " + std::to_string(ident.channels) +
                      " channels at " + std::to_string(ident.rate) + " Hz, where its first has " +
                      std::to_string(links[0].channels) + " at " + std::to_string(links[0].rate) + " Hz";
            return why;
        }
        if (packets == 2) {
            if (!IsVorbisHeader(packet.packet, size, 3)) return Its("Vorbis comment header", link) + " is missing";
            if (!IsWholeCommentHeader(packet.packet, size)) return Its("Vorbis comment header", link) + " is faulty";
            return {};
        }
        const SetupHeader setup = ReadSetupHeader(packet.packet, size, ident.channels);
        costs.entries += setup.costs.entries;
        costs.values += setup.costs.values;
        costs.mapValues += setup.costs.mapValues;
        std::string why = CostProblem(costs);
        if (why.empty() && !setup.whole) why = Its("Vorbis setup header", link) + " is faulty";
        if (why.empty()) links.push_back({ident.channels, ident.rate});
        return why;
    };
    ForEachSoundPage(bytes, end, [&](const OggPage& page, int link) {
        if (link != current) {
            current = link, packets = 0;
            stream.emplace(page.serial);
            if (!stream->Made()) problem = OggDidNotStart;
        }
        if (packets == 3 || !problem.empty()) return problem.empty();
        stream->Take(page);
        ogg_packet packet;
        // A gap: none after the walk, which refuses a page missing.
        for (int got; problem.empty() && packets < 3 && (got = stream->Next(packet)) != 0;)
            if (got > 0) problem = readPacket(packet, link);
        if (problem.empty() && packets < 3 && page.ends)
            problem = Its("Vorbis headers", link) + " end before they are whole";
        return problem.empty();
    });
    if (problem.empty() && links.empty()) problem = "it ends before its Vorbis headers are whole";
    return problem;
}

// As libvorbisfile gives a sample: scaled in single precision, rounded to
// the nearest (even) integer, held to 16 bits; not a number as the lowest.
int16_t Sample(float value)
{
    const double scaled = std::nearbyint(static_cast<double>(value * 32768.f));
    if (!(scaled >= -32768.0)) return INT16_MIN;
    if (scaled > 32767.0) return INT16_MAX;
    return static_cast<int16_t>(scaled);
}

// Every link's packets, in order, each decoded once, up to the bounds.
std::string Decode(const std::vector<unsigned char>& bytes, size_t end, const std::vector<Format>& links,
                   DecodedSamples& samples)
{
    const Format format = links.front();
    // All links share the first's rate and channels.
    const uint64_t mostFrames = static_cast<uint64_t>(LongestSoundSeconds) * format.rate;
    const auto channels = static_cast<uint64_t>(format.channels);
    uint64_t frames = 0;
    // A link's decoder, ended before the next link's begins.
    std::unique_ptr<VorbisDecoder> decoder;
    std::optional<PacketStream> stream;
    int current = -1, packets = 0;
    std::vector<int16_t> piece;
    std::string problem = samples.Start(format.channels, format.rate);
    const auto takeDecoded = [&] {
        float** pcm = nullptr;
        for (int got; problem.empty() && (got = decoder->Decoded(&pcm)) > 0; decoder->Taken(got)) {
            const auto now = static_cast<uint64_t>(got);
            if (frames + now > mostFrames) {
                problem = "once decoded it would last more than the " + std::to_string(LongestSoundSeconds) +
                          " s a sound effect may";
            } else if ((frames + now) * channels > static_cast<uint64_t>(MostSoundSamples)) {
                problem = "once decoded its channels would hold more than the " + std::to_string(MostSoundSamples) +
                          " samples a sound effect may";
            } else {
                piece.resize(now * channels);
                int16_t* out = piece.data();
                for (int i = 0; i < got; ++i)
                    for (uint64_t c = 0; c < channels; ++c) *out++ = Sample(pcm[c][i]);
                problem = samples.Take(piece.data(), now);
                frames += now;
            }
        }
    };
    ForEachSoundPage(bytes, end, [&](const OggPage& page, int link) {
        if (static_cast<size_t>(link) >= links.size()) return false;
        if (link != current) {
            current = link, packets = 0;
            decoder.reset();
            decoder = std::make_unique<VorbisDecoder>();
            stream.emplace(page.serial);
            if (!stream->Made()) problem = OggDidNotStart;
        }
        if (!problem.empty()) return false;
        stream->Take(page);
        ogg_packet packet;
        for (int got; problem.empty() && (got = stream->Next(packet)) != 0;) {
            // A gap: none after the walk, which refuses a page missing.
            if (got < 0) continue;
            if (++packets <= 3) {
                // The headers were read before as libvorbis reads them: its
                // refusal would mean the two differ.
                if (!decoder->Header(packet)) {
                    problem = "libvorbis refuses " + Its("Vorbis headers", link);
                } else if (packets == 3 && !decoder->Start()) {
                    problem = Its("Vorbis codebooks", link) + " cannot be decoded";
                }
            } else if (decoder->Audio(packet)) {
                takeDecoded();
            }
        }
        return problem.empty();
    });
    return problem;
}

}  // namespace

std::string DecodeOggVorbis(const std::vector<unsigned char>& bytes, DecodedSamples& samples)
{
    const OggWalk walk = WalkOggPages(bytes, MostOggStreams);
    if (!walk.problem.empty()) return walk.problem;
    std::vector<Format> links;
    std::string problem = ReadHeaders(bytes, walk.end, links);
    if (problem.empty()) problem = Decode(bytes, walk.end, links, samples);
    return problem;
}

}  // namespace sdlkit

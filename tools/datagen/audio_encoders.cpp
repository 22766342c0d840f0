/*
 * Turns float sample buffers into complete Ogg Vorbis or MP3 file images held in memory. Both
 * encoders first reject any sample that is not finite. EncodeOggVorbis puts the three header
 * packets on pages of their own, then feeds the samples in chunks through analysis and bitrate
 * management, appending each finished page. EncodeMp3 encodes chunks with LAME, flushes the
 * encoder, then overwrites the first frame with LAME's tag frame.
 */
#include "tools/datagen/audio_encoders.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/datagen/synth.h"
#include "tools/datagen/text_source.h"

namespace datagen {

namespace {

// An Ogg page is stored as two pieces; the header goes first, then the body, with nothing between
// them.
void AppendPage(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}

// LAME asserts on a NaN and kills the process; Vorbis encodes it as noise.
void CheckFinite(const std::vector<float>& samples, const std::string& output)
{
    for (float sample : samples) {
        if (!std::isfinite(sample)) throw SourceError(output + ": cannot encode: a sample is not a finite number");
    }
}

}  // namespace

std::string EncodeOggVorbis(const std::vector<float>& mono, int serial, const std::string& output)
{
    CheckFinite(mono, output);
    vorbis_info info;
    vorbis_info_init(&info);
    // Mono VBR at quality 0.5 and SampleRate; a failure throws before any stream state is set up.
    if (vorbis_encode_init_vbr(&info, 1, SampleRate, 0.5f) != 0) {
        throw SourceError("vorbis: encoder setup failed");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "quorvane-datagen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);  // fixed serial: the same input gives the same bytes

    std::string out;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    const size_t chunk = 1024;
    size_t position = 0;
    bool finished = false;
    while (!finished) {
        // Count reaches zero once every sample has been fed, and at once for empty input; wrote(0)
        // then marks the end of the stream, so the following pageout yields a page with the
        // end-of-stream flag set.
        size_t count = std::min(chunk, mono.size() - position);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            std::memcpy(buffer[0], mono.data() + position, count * sizeof(float));
            vorbis_analysis_wrote(&dsp, int(count));
            position += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page)) finished = true;
                }
            }
        }
        // If no end-of-stream page came out through pageout, whatever is still queued is flushed
        // and the loop stops.
        if (count == 0 && !finished) {
            while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
            finished = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// The chunk count comes from left alone, so right must hold at least left.size() samples.
std::string EncodeMp3(const std::vector<float>& left, const std::vector<float>& right, const std::string& output)
{
    CheckFinite(left, output);
    CheckFinite(right, output);
    lame_global_flags* lame = lame_init();
    if (!lame) throw SourceError("lame: out of memory");
    lame_set_in_samplerate(lame, SampleRate);
    lame_set_out_samplerate(lame, SampleRate);
    lame_set_num_channels(lame, 2);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_brate(lame, 128);
    lame_set_VBR(lame, vbr_off);
    lame_set_quality(lame, 3);
    lame_set_bWriteVbrTag(lame, 1);  // an Info frame with delay and padding
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw SourceError("lame: encoder setup failed");
    }
    std::string out;
    std::vector<unsigned char> buffer;
    const size_t chunk = 8192;
    for (size_t position = 0; position < left.size(); position += chunk) {
        int count = int(std::min(chunk, left.size() - position));
        // The output room is a quarter more than the sample count plus 7200 bytes: for a full
        // chunk of 8192, that is 10240 + 7200 = 17440 bytes.
        buffer.resize(size_t(count) * 5 / 4 + 7200);
        int written = lame_encode_buffer_ieee_float(lame, left.data() + position, right.data() + position, count,
                                                    buffer.data(), int(buffer.size()));
        // Each failure path closes the encoder before throwing, so no LAME handle outlives an
        // exception.
        if (written < 0) {
            lame_close(lame);
            throw SourceError("lame: encoding failed");
        }
        out.append(reinterpret_cast<const char*>(buffer.data()), size_t(written));
    }
    buffer.resize(7200);
    int written = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
    if (written < 0) {
        lame_close(lame);
        throw SourceError("lame: flush failed");
    }
    out.append(reinterpret_cast<const char*>(buffer.data()), size_t(written));
    // The first frame was a placeholder; now that the length is known, fill it.
    std::vector<unsigned char> tag(2880);
    // The tag frame is copied over the start only when it is non-empty and fits inside the output;
    // otherwise the placeholder frame stays as it was.
    size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
    if (tagSize > 0 && tagSize <= out.size()) std::memcpy(out.data(), tag.data(), tagSize);
    lame_close(lame);
    return out;
}

}  // namespace datagen

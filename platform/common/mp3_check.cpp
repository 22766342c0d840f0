#include "platform/common/mp3_check.h"

#include <vector>

namespace kitcore {

namespace {

struct FrameHeader {
    int version;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer;    // 1, 2 or 3
    int sampleRate;
    long length;  // bytes; 0 for a free-format frame
};

// Kilobits per second by [MPEG-1?][layer - 1][index].
constexpr int Bitrates[2][3][15] = {
    {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    },
    {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    },
};
constexpr int SampleRates[3] = {44100, 48000, 32000};  // MPEG-1; halved for 2, quartered for 2.5

// The decoder gives up looking for its first frame after this much junk.
constexpr long JunkLimit = 65535;

// Whether the first `count` bytes (1 to 4) can begin a frame header.
bool CouldStartHeader(const unsigned char* b, long count)
{
    if (b[0] != 0xFF) return false;
    if (count >= 2 && ((b[1] & 0xE0) != 0xE0 || ((b[1] >> 3) & 3) == 1 || ((b[1] >> 1) & 3) == 0)) return false;
    if (count >= 3 && ((b[2] >> 4) == 15 || ((b[2] >> 2) & 3) == 3)) return false;
    if (count >= 4 && (b[3] & 3) == 2) return false;
    return true;
}

bool ParseFrameHeader(const unsigned char* b, FrameHeader& out)
{
    if (!CouldStartHeader(b, 4)) return false;
    const int version = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    const int padding = (b[2] >> 1) & 1;
    out.version = version;
    out.layer = 4 - layerBits;
    const bool mpeg1 = version == 3;
    out.sampleRate = SampleRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    if (bitrateIndex == 0) {
        out.length = 0;  // free format: the padding bit adds to a length it does not give
        return true;
    }
    const long bitrate = 1000L * Bitrates[mpeg1 ? 1 : 0][out.layer - 1][bitrateIndex];
    if (out.layer == 1) {
        out.length = (12 * bitrate / out.sampleRate + padding) * 4;
    } else {
        const long perFrame = out.layer == 3 && !mpeg1 ? 72 : 144;
        out.length = perFrame * bitrate / out.sampleRate + padding;
    }
    return true;
}

bool SameStream(const FrameHeader& a, const FrameHeader& b)
{
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

// Reads up to `count` bytes at `offset`: how many it got, or -1 on a read
// error, with errno.
long ReadAt(std::FILE* file, long offset, unsigned char* bytes, long count)
{
    if (std::fseek(file, offset, SEEK_SET) != 0) return -1;
    const size_t got = std::fread(bytes, 1, static_cast<size_t>(count), file);
    if (got < static_cast<size_t>(count) && std::ferror(file)) return -1;
    return static_cast<long>(got);
}

class Mp3Reader {
public:
    explicit Mp3Reader(std::FILE* file) : file(file) {}
    bool failed = false;

    long Size()
    {
        if (std::fseek(file, 0, SEEK_END) != 0) return Fail();
        const long size = std::ftell(file);
        return size < 0 ? Fail() : size;
    }
    long Read(long offset, unsigned char* bytes, long count)
    {
        const long got = ReadAt(file, offset, bytes, count);
        return got < 0 ? Fail() : got;
    }

private:
    long Fail()
    {
        failed = true;
        return -1;
    }
    std::FILE* file;
};

// The frame at `at`, whole, and either the last thing in the file or
// followed by the header of another frame of the same stream (one header
// can be chance; two in a row are not). Free format has no length to
// follow: its first header passes where the file starts, not in junk.
bool FirstFrameAt(Mp3Reader& in, long size, long at, const unsigned char* header, bool atStart)
{
    FrameHeader first{};
    if (!ParseFrameHeader(header, first)) return false;
    if (first.length == 0) return atStart;
    const long next = at + first.length;
    if (next > size) return false;
    unsigned char b[4];
    const long got = in.Read(next, b, 4);
    if (got < 0) return false;
    if (got < 4) return next == size || CouldStartHeader(b, got);
    FrameHeader second{};
    return ParseFrameHeader(b, second) && SameStream(first, second);
}

}  // namespace

Mp3Check CheckMp3(std::FILE* stream)
{
    Mp3Reader in(stream);
    const long size = in.Size();
    if (in.failed) return Mp3Check::ReadError;
    long at = 0;
    unsigned char b[10];
    bool tagged = false;
    // ID3v2 tags: "ID3", version, flags, then a size in four 7-bit bytes.
    for (;;) {
        const long got = in.Read(at, b, 10);
        if (got < 3 || b[0] != 'I' || b[1] != 'D' || b[2] != '3') break;
        if (got < 10) return Mp3Check::CutShort;
        const long length =
            long(b[6] & 0x7F) << 21 | long(b[7] & 0x7F) << 14 | long(b[8] & 0x7F) << 7 | long(b[9] & 0x7F);
        at += 10 + length + ((b[5] & 0x10) != 0 ? 10 : 0);  // a footer doubles the header
        tagged = true;
    }
    if (in.failed) return Mp3Check::ReadError;
    if (at >= size) return tagged ? Mp3Check::CutShort : Mp3Check::NotMp3;

    // The first frame: right here, or after junk the decoder skips.
    const long start = at;
    std::vector<unsigned char> window(static_cast<size_t>(JunkLimit + 4));
    const long got = in.Read(start, window.data(), static_cast<long>(window.size()));
    if (got < 0) return Mp3Check::ReadError;
    if (got < 4) return CouldStartHeader(window.data(), got) ? Mp3Check::CutShort : Mp3Check::NotMp3;
    FrameHeader frame{};
    if (ParseFrameHeader(window.data(), frame) && frame.length > 0 && start + frame.length > size)
        return Mp3Check::CutShort;  // the mixer refuses a file that ends inside its first frame
    long skip = 0;
    for (; skip <= JunkLimit && skip + 4 <= got; ++skip) {
        if (FirstFrameAt(in, size, start + skip, &window[static_cast<size_t>(skip)], skip == 0)) break;
        if (in.failed) return Mp3Check::ReadError;
    }
    if (skip > JunkLimit || skip + 4 > got) return Mp3Check::NotMp3;

    // Then the frames, header to header, to the end of the file.
    FrameHeader head{};
    ParseFrameHeader(&window[static_cast<size_t>(skip)], head);
    at = start + skip;
    for (;;) {
        if (at == size) return Mp3Check::Whole;
        const long n = in.Read(at, b, 4);
        if (n < 0) return Mp3Check::ReadError;
        if (n < 4) return CouldStartHeader(b, n) ? Mp3Check::CutInLastFrame : Mp3Check::Whole;
        if (!ParseFrameHeader(b, frame) || !SameStream(frame, head) || frame.length == 0) return Mp3Check::Whole;
        if (at + frame.length > size) return Mp3Check::CutInLastFrame;
        at += frame.length;
    }
}

}  // namespace kitcore

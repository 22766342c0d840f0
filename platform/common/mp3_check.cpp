#include "platform/common/mp3_check.h"

#include <cstdio>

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

bool ParseFrameHeader(const unsigned char* b, FrameHeader& out)
{
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return false;
    const int version = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    const int padding = (b[2] >> 1) & 1;
    if (version == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3 || (b[3] & 3) == 2) return false;
    out.version = version;
    out.layer = 4 - layerBits;
    const bool mpeg1 = version == 3;
    out.sampleRate = SampleRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const long bitrate = 1000L * Bitrates[mpeg1 ? 1 : 0][out.layer - 1][bitrateIndex];
    if (out.layer == 1) {
        out.length = (12 * bitrate / out.sampleRate + padding) * 4;
    } else {
        const long perFrame = out.layer == 3 && !mpeg1 ? 72 : 144;
        out.length = perFrame * bitrate / out.sampleRate + padding;
    }
    return true;
}

bool ReadAt(std::FILE* file, long offset, unsigned char* bytes, size_t count)
{
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
}

}  // namespace

Mp3Check CheckMp3File(const std::string& localPath)
{
    std::FILE* file = std::fopen(localPath.c_str(), "rb");
    if (file == nullptr) return Mp3Check::NotMp3;
    long at = 0;
    unsigned char b[10];
    bool tagged = false;
    // ID3v2 tags: "ID3", version, flags, then a size in four 7-bit bytes.
    while (ReadAt(file, at, b, 10) && b[0] == 'I' && b[1] == 'D' && b[2] == '3') {
        const long size =
            long(b[6] & 0x7F) << 21 | long(b[7] & 0x7F) << 14 | long(b[8] & 0x7F) << 7 | long(b[9] & 0x7F);
        at += 10 + size + ((b[5] & 0x10) != 0 ? 10 : 0);  // a footer doubles the header
        tagged = true;
    }
    FrameHeader first{};
    FrameHeader second{};
    Mp3Check verdict = Mp3Check::NotMp3;
    if (!ReadAt(file, at, b, 4)) {
        // A tag with no frame after it: the file was cut.
        if (tagged) verdict = Mp3Check::CutShort;
    } else if (ParseFrameHeader(b, first)) {
        verdict = Mp3Check::Whole;
        // The whole first frame must be there: the mixer refuses a file that
        // ends inside it. One header can be chance; two in a row are not, so
        // a second one, if the file goes on, must match. A free-format frame
        // (no length to follow) passes on its first.
        unsigned char last;
        if (first.length > 0 && !ReadAt(file, at + first.length - 1, &last, 1)) {
            verdict = Mp3Check::CutShort;
        } else if (first.length > 0 && ReadAt(file, at + first.length, b, 4) &&
                   !(ParseFrameHeader(b, second) && second.version == first.version && second.layer == first.layer &&
                     second.sampleRate == first.sampleRate)) {
            verdict = Mp3Check::NotMp3;
        }
    }
    std::fclose(file);
    return verdict;
}

}  // namespace kitcore

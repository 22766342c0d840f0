#include "platform/common/picture_header.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kitcore {

namespace {

// Reads up to `count` bytes at `offset`: how many it got, or -1 on a read
// error, with errno.
long ReadAt(std::FILE* stream, long offset, unsigned char* bytes, size_t count)
{
    if (std::fseek(stream, offset, SEEK_SET) != 0) return -1;
    const size_t got = std::fread(bytes, 1, count, stream);
    if (got < count && std::ferror(stream)) return -1;
    return static_cast<long>(got);
}

uint32_t Big32(const unsigned char* b)
{
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}
uint16_t Big16(const unsigned char* b)
{
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}
uint32_t Little32(const unsigned char* b)
{
    return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
}
uint16_t Little16(const unsigned char* b)
{
    return static_cast<uint16_t>(b[1] << 8 | b[0]);
}

constexpr unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The JPEG markers that start a frame, whose header holds the size: SOF0 to
// SOF15 but DHT (C4), JPG (C8) and DAC (CC).
bool StartsFrame(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

PictureHeader Failed(PictureHeader::Verdict verdict)
{
    PictureHeader h;
    h.verdict = verdict;
    if (verdict == PictureHeader::ReadError) h.error = errno;
    return h;
}

// Walks the segments up to the first frame header. A file without one
// before its image data is the decoder's to refuse.
PictureHeader JpegSize(std::FILE* stream)
{
    PictureHeader h;
    h.verdict = PictureHeader::Usable;
    h.format = PictureFormat::Jpeg;
    long at = 2;
    for (;;) {
        unsigned char b[9];
        long got = ReadAt(stream, at, b, 2);
        if (got < 0) return Failed(PictureHeader::ReadError);
        if (got < 2) return Failed(PictureHeader::CutShort);
        if (b[0] != 0xFF) break;  // not a marker: the decoder says what it is
        const int marker = b[1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // the end, or image data: no size before it
        got = ReadAt(stream, at + 2, b, StartsFrame(marker) ? 7 : 2);
        if (got < 0) return Failed(PictureHeader::ReadError);
        if (got < (StartsFrame(marker) ? 7 : 2)) return Failed(PictureHeader::CutShort);
        if (StartsFrame(marker)) {
            h.height = Big16(b + 3);
            h.width = Big16(b + 5);
            break;
        }
        const int length = Big16(b);
        if (length < 2) break;
        at += 2 + length;
    }
    return h;
}

}  // namespace

PictureHeader ReadPictureHeader(std::FILE* stream)
{
    unsigned char b[26];
    const long got = ReadAt(stream, 0, b, sizeof b);
    if (got < 0) return Failed(PictureHeader::ReadError);
    const auto starts = [&](const void* magic, long length) {
        return got >= length && std::memcmp(b, magic, static_cast<size_t>(length)) == 0;
    };
    PictureHeader h;
    if (starts(PngSignature, 8)) {
        // The signature, then the IHDR chunk: length, type, width, height.
        if (got < 24) return Failed(PictureHeader::CutShort);
        h.format = PictureFormat::Png;
        h.width = Big32(b + 16);
        h.height = Big32(b + 20);
    } else if (starts("BM", 2)) {
        // The file header (14 bytes), then the bitmap header, which starts
        // with its own size: 12 for the old kind with 16-bit sides, else
        // 32-bit sides, the height negative for rows stored top down.
        h.format = PictureFormat::Bmp;
        if (got < 18) return Failed(PictureHeader::CutShort);
        if (Little32(b + 14) == 12) {
            if (got < 22) return Failed(PictureHeader::CutShort);
            h.width = Little16(b + 18);
            h.height = Little16(b + 20);
        } else {
            if (got < 26) return Failed(PictureHeader::CutShort);
            h.width = std::labs(static_cast<int32_t>(Little32(b + 18)));
            h.height = std::labs(static_cast<int32_t>(Little32(b + 22)));
        }
    } else if (starts("\xFF\xD8\xFF", 3)) {
        h = JpegSize(stream);
        if (h.verdict != PictureHeader::Usable) return h;
    } else {
        return Failed(PictureHeader::NotPicture);
    }
    h.verdict =
        h.width > LargestPictureSide || h.height > LargestPictureSide ? PictureHeader::TooLarge : PictureHeader::Usable;
    return h;
}

}  // namespace kitcore

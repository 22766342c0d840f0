#include "platform/common/png_streams.h"

#include <zlib.h>

#include <cstring>
#include <memory>

#include "platform/common/picture_header.h"

namespace kitcore {

namespace {

uint32_t Big32(const unsigned char* b)
{
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

bool IsType(const unsigned char* chunk, const char* type)
{
    return std::memcmp(chunk + 4, type, 4) == 0;
}

// Where a chunk's compressed stream starts within its data, or `length`
// when it has none. zTXt: keyword, 0, method, stream. iCCP: name, 0,
// method, stream. iTXt: keyword, 0, flag, method, language, 0, translated
// keyword, 0, then a stream when the flag is set, plain text when not.
size_t StreamStart(const unsigned char* chunk, const unsigned char* data, size_t length)
{
    size_t at = 0;
    const auto pastZero = [&] {
        const void* zero = at < length ? std::memchr(data + at, 0, length - at) : nullptr;
        at = zero == nullptr ? length : static_cast<size_t>(static_cast<const unsigned char*>(zero) - data) + 1;
        return zero != nullptr;
    };
    if (IsType(chunk, "zTXt") || IsType(chunk, "iCCP")) return pastZero() && at < length ? at + 1 : length;
    if (!IsType(chunk, "iTXt") || !pastZero() || at + 2 > length || data[at] == 0) return length;
    at += 2;
    return pastZero() && pastZero() ? at : length;
}

// One inflater for every stream of a file, its output thrown away.
class Inflater {
public:
    Inflater() : out_(new unsigned char[OutSize]) { ready_ = inflateInit(&z_) == Z_OK; }
    ~Inflater()
    {
        if (ready_) inflateEnd(&z_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool Ready() const { return ready_; }
    void Restart() { inflateReset(&z_); }
    // Inflates `in` as the stream's next bytes, adding what comes out to
    // `made`, until they run out, the stream ends or fails, or `made`
    // passes `most`: by one byte when `exact`, else by what one call of
    // zlib gave. Whether the stream can go on with more bytes.
    bool Feed(const unsigned char* in, size_t length, uint64_t& made, uint64_t most, bool exact)
    {
        z_.next_in = const_cast<unsigned char*>(in);
        z_.avail_in = 0;
        size_t left = length;
        while (made <= most) {
            if (z_.avail_in == 0) {
                if (left == 0) return true;
                z_.avail_in = static_cast<uInt>(left < MostIn ? left : MostIn);
                left -= z_.avail_in;
            }
            const uint64_t room = exact ? most + 1 - made : OutSize;
            z_.next_out = out_.get();
            z_.avail_out = static_cast<uInt>(room < OutSize ? room : OutSize);
            const uInt before = z_.avail_out;
            const int status = inflate(&z_, Z_NO_FLUSH);
            made += before - z_.avail_out;
            // Z_BUF_ERROR: no progress, which here means the bytes ran out.
            if (status == Z_BUF_ERROR && z_.avail_in == 0) continue;
            if (status != Z_OK) return false;
        }
        return false;
    }

private:
    // Text goes 64 KiB a call: a refusal names the total where the call
    // that passed the bound left it.
    static constexpr size_t OutSize = 64 << 10;
    static constexpr size_t MostIn = 1 << 30;
    z_stream z_{};
    std::unique_ptr<unsigned char[]> out_;
    bool ready_ = false;
};

}  // namespace

void SkipPngTexts(png_structp png)
{
    static const png_byte texts[] = "tEXt\0zTXt\0iTXt\0iCCP";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, texts, 4);
}

uint64_t PngImageDataSize(const PngLayout& layout)
{
    const int samples = layout.colors == PNG_COLOR_TYPE_RGB          ? 3
                        : layout.colors == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                        : layout.colors == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                                     : 1;
    const uint64_t bits = static_cast<uint64_t>(samples) * static_cast<uint64_t>(layout.depth);
    const auto rows = [bits](uint64_t width, uint64_t height) {
        return width == 0 || height == 0 ? 0 : height * (1 + (width * bits + 7) / 8);
    };
    if (!layout.interlaced) return rows(layout.width, layout.height);
    // Adam7: each pass takes every dx-th pixel from x0 of every dy-th row
    // from y0; a pass with no pixel has no rows at all.
    static constexpr int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& [x0, y0, dx, dy] : passes)
        total += rows((layout.width + dx - 1 - x0) / dx, (layout.height + dy - 1 - y0) / dy);
    return total;
}

PngStreams MeasurePngStreams(const unsigned char* bytes, size_t size, const PngLayout& layout)
{
    PngStreams result;
    Inflater inflater;
    if (!inflater.Ready()) return result;
    // A chunk's data, cut at the end of the file; and the next chunk, or
    // none when this one is cut.
    size_t at = 8;  // past the signature
    size_t length = 0;
    const auto chunk = [&] {
        if (size - at < 8) return false;
        length = Big32(bytes + at);
        if (length > size - at - 8) length = size - at - 8;
        return true;
    };
    const auto next = [&] {
        const size_t whole = size_t{12} + Big32(bytes + at);
        at = whole > size - at ? size : at + whole;
    };
    // Everything before the image data that libpng inflates.
    const auto most = static_cast<uint64_t>(MostPngInflatedText);
    for (; chunk() && !IsType(bytes + at, "IDAT"); next()) {
        const unsigned char* data = bytes + at + 8;
        const size_t start = StreamStart(bytes + at, data, length);
        if (start >= length) continue;
        inflater.Restart();
        inflater.Feed(data + start, length - start, result.inflated, most, false);
        if (result.inflated > most) {
            result.verdict = PngStreams::TextPastBound;
            return result;
        }
    }
    // The image data, chunk after chunk, one byte past its rows at most.
    const uint64_t rows = PngImageDataSize(layout);
    uint64_t made = 0;
    inflater.Restart();
    for (; chunk() && IsType(bytes + at, "IDAT"); next())
        if (!inflater.Feed(bytes + at + 8, length, made, rows, true)) break;
    if (made > rows) result.verdict = PngStreams::ImageDataPastRows;
    return result;
}

}  // namespace kitcore

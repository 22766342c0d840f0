#include "platform/common/png_chunk_bound.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/common/picture_header.h"

namespace kitcore {

namespace {

bool IsType(const unsigned char* chunk, const char* type)
{
    return std::memcmp(chunk + 4, type, 4) == 0;
}

// libpng says "truncated" both when a text inflates past the bound and when
// its stream stops short, which the decoder drops and goes on: inflating it
// again, up to the bound, tells the two apart.
bool TextInflatesPastBound(const unsigned char* data, size_t length, bool international)
{
    // zTXt: keyword, 0, method, then the text. iTXt: keyword, 0, flag,
    // method, language, 0, translated keyword, 0, then the text.
    size_t at = 0;
    const auto pastZero = [&] {
        const void* zero = at < length ? std::memchr(data + at, 0, length - at) : nullptr;
        if (zero != nullptr) at = static_cast<size_t>(static_cast<const unsigned char*>(zero) - data) + 1;
        return zero != nullptr;
    };
    if (!pastZero()) return false;
    at += international ? 2 : 1;
    if (international && !(pastZero() && pastZero())) return false;
    // libpng keeps the bytes before the text and a closing zero within
    // the bound.
    if (at + 1 > static_cast<size_t>(LargestPngChunk) || at > length) return false;
    const size_t room = static_cast<size_t>(LargestPngChunk) - at - 1;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<unsigned char*>(data + at);
    z.avail_in = static_cast<uInt>(length - at);
    unsigned char out[16384];
    size_t made = 0;
    int status = Z_OK;
    while (status == Z_OK && made <= room) {
        z.next_out = out;
        z.avail_out = sizeof out;
        status = inflate(&z, Z_NO_FLUSH);
        made += sizeof out - z.avail_out;
    }
    inflateEnd(&z);
    return made > room;
}

}  // namespace

void BoundPngChunks(png_structp png)
{
    // libpng's count runs down to 1 and drops the chunk that takes it
    // there: two more than the chunks it keeps.
    png_set_chunk_cache_max(png, MostPngTextChunks + 2);
    png_set_chunk_malloc_max(png, LargestPngChunk);
}

bool IsPastPngChunkBound(png_structp png, const char* said, const unsigned char* chunk, size_t left)
{
    // Its count comes to 1 only on the chunk past it, which it names in
    // the warning; later chunks of the kind it drops without a word.
    if (png_get_chunk_cache_max(png) == 1) return true;
    if (chunk == nullptr || left < 8) return false;
    const std::string_view words(said);
    // Only the chunks libpng keeps are read whole: image data streams
    // through, with a bound of libpng's own from the picture's size, and a
    // chunk it does not know (a private one, say) is skipped unread.
    if (words.ends_with(": chunk data is too large")) {
        for (const char* kept : {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "eXIf", "pCAL", "sCAL"})
            if (IsType(chunk, kept)) return true;
        return false;
    }
    if (IsType(chunk, "iCCP")) return words.ends_with(": exceeds application limits");
    const bool international = IsType(chunk, "iTXt");
    if (!(international || IsType(chunk, "zTXt")) || !words.ends_with(": truncated")) return false;
    const size_t length = uint32_t(chunk[0]) << 24 | uint32_t(chunk[1]) << 16 | uint32_t(chunk[2]) << 8 | chunk[3];
    return TextInflatesPastBound(chunk + 8, length < left - 8 ? length : left - 8, international);
}

}  // namespace kitcore

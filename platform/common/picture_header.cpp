#include "platform/common/picture_header.h"

// jpeglib.h needs size_t and FILE before it.
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>

#include "platform/common/png_streams.h"

namespace kitcore {

namespace {

uint32_t Little32(const unsigned char* b)
{
    return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
}
uint16_t Little16(const unsigned char* b)
{
    return static_cast<uint16_t>(b[1] << 8 | b[0]);
}

constexpr unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// What a decoder library made of a header. Plain data only: the libraries
// leave through longjmp, which skips destructors.
struct Sizing {
    bool sized = false;
    bool ranOut = false;  // the bytes ended before the library was done
    unsigned long width = 0;
    unsigned long height = 0;
    PngLayout layout;                 // a PNG's, for its image data
    char said[JMSG_LENGTH_MAX] = "";  // the library's words when it refused
};

// The library's words, kept to one line of plain characters: libpng quotes
// some names from the file as they are.
void KeepWords(Sizing* sizing, const char* words)
{
    std::snprintf(sizing->said, sizeof sizing->said, "%s", words);
    for (char* c = sizing->said; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || static_cast<unsigned char>(*c) >= 0x7F) *c = '?';
}

struct PngInput {
    const unsigned char* at;
    size_t left;
    Sizing* sizing;
};

void ReadPngBytes(png_structp png, png_bytep out, size_t count)
{
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (count > in->left) {
        in->sizing->ranOut = true;
        png_error(png, "the file ends");
    }
    std::memcpy(out, in->at, count);
    in->at += count;
    in->left -= count;
}

void PngFailed(png_structp png, png_const_charp message)
{
    KeepWords(static_cast<Sizing*>(png_get_error_ptr(png)), message);
    png_longjmp(png, 1);
}

// Warnings are the decoder's business, and no reason to refuse: what the
// game bounds, it measures itself.
void PngWarned(png_structp, png_const_charp) {}

// libpng reads the chunks up to the image data, as the loader's call does,
// and gives the size from IHDR, wherever it came.
void SizePng(const unsigned char* bytes, size_t size, Sizing* sizing)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, sizing, PngFailed, PngWarned);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        std::snprintf(sizing->said, sizeof sizing->said, "the PNG library could not start");
        png_destroy_read_struct(&png, nullptr, nullptr);
        return;
    }
    PngInput in{bytes, size, sizing};
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &in, ReadPngBytes);
        SkipPngTexts(png);
        png_read_info(png, info);
        png_uint_32 width = 0, height = 0;
        int depth = 0, colors = 0, interlace = 0;
        png_get_IHDR(png, info, &width, &height, &depth, &colors, &interlace, nullptr, nullptr);
        sizing->width = width;
        sizing->height = height;
        sizing->layout = {width, height, depth, colors, interlace != PNG_INTERLACE_NONE};
        sizing->sized = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
}

struct JpegErrors {
    jpeg_error_mgr mgr;  // first: libjpeg hands back a pointer to it
    void (*emit)(j_common_ptr, int);
    std::jmp_buf escape;
    Sizing* sizing;
};

void JpegFailed(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->sizing->said);
    std::longjmp(errors->escape, 1);
}

void JpegTells(j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) errors->sizing->ranOut = true;
    errors->emit(info, level);
}

void JpegSilent(j_common_ptr) {}

// libjpeg reads the header up to the first scan, skipping what it skips
// (stray bytes, empty segments), then sizes the output exactly as the
// loader asks it to before it allocates its surface.
void SizeJpeg(const unsigned char* bytes, size_t size, Sizing* sizing)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    errors.sizing = sizing;
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = JpegFailed;
    errors.mgr.output_message = JpegSilent;
    errors.emit = errors.mgr.emit_message;
    errors.mgr.emit_message = JpegTells;
    if (setjmp(errors.escape) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes, size);
        jpeg_read_header(&info, TRUE);
        info.out_color_space = info.num_components == 4 ? JCS_CMYK : JCS_RGB;
        info.quantize_colors = FALSE;
        jpeg_calc_output_dimensions(&info);
        sizing->width = info.output_width;
        sizing->height = info.output_height;
        sizing->sized = true;
    }
    jpeg_destroy_decompress(&info);
}

// Every scan the decoder reads starts with the bytes FF DA, so their count is
// the most scans it can find, whatever lies between them.
bool HasTooManyScans(const unsigned char* bytes, size_t size)
{
    long scans = 0;
    for (size_t i = 0; i + 1 < size; ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA && ++scans > MostJpegScans) return true;
    }
    return false;
}

PictureHeader Sized(PictureFormat format, const Sizing& sizing)
{
    PictureHeader h;
    h.format = format;
    if (!sizing.sized) {
        h.verdict = sizing.ranOut ? PictureHeader::CutShort : PictureHeader::Refused;
        h.refusal = sizing.said;
        return h;
    }
    h.verdict = PictureHeader::Usable;
    h.width = static_cast<long>(sizing.width);
    h.height = static_cast<long>(sizing.height);
    return h;
}

// As SDL's BMP reader takes it: the file header (14 bytes), then the bitmap
// header, which starts with its own size: 12 for the old kind with 16-bit
// sides; 40 or more for 32-bit signed sides, the height negative for rows
// stored top down; any other kind gives it no size at all.
PictureHeader BmpSize(const unsigned char* b, size_t size)
{
    PictureHeader h;
    h.format = PictureFormat::Bmp;
    h.verdict = PictureHeader::CutShort;
    if (size < 18) return h;
    const uint32_t kind = Little32(b + 14);
    if (kind == 12) {
        if (size < 22) return h;
        h.width = Little16(b + 18);
        h.height = Little16(b + 20);
    } else if (kind >= 40) {
        if (size < 26) return h;
        h.width = static_cast<int32_t>(Little32(b + 18));
        h.height = static_cast<int32_t>(Little32(b + 22));
    } else {
        h.verdict = PictureHeader::Refused;
        h.refusal = "its bitmap header, of " + std::to_string(kind) + " bytes, is of no kind its decoder reads";
        return h;
    }
    if (h.width <= 0 || h.height == 0) {
        h.verdict = PictureHeader::Refused;
        h.refusal =
            "it claims " + std::to_string(h.width) + "x" + std::to_string(h.height) + " pixels, a size no picture has";
        return h;
    }
    if (h.height < 0) h.height = -h.height;
    h.verdict = PictureHeader::Usable;
    return h;
}

}  // namespace

PictureHeader ReadPictureHeader(const unsigned char* bytes, size_t size)
{
    const auto starts = [&](const void* magic, size_t length) {
        return size >= length && std::memcmp(bytes, magic, length) == 0;
    };
    PictureHeader h;
    Sizing sizing;
    const bool png = starts(PngSignature, sizeof PngSignature);
    if (png) {
        SizePng(bytes, size, &sizing);
        h = Sized(PictureFormat::Png, sizing);
    } else if (starts("BM", 2)) {
        h = BmpSize(bytes, size);
    } else if (starts("\xFF\xD8\xFF", 3)) {
        SizeJpeg(bytes, size, &sizing);
        h = Sized(PictureFormat::Jpeg, sizing);
    } else {
        return h;
    }
    if (h.verdict == PictureHeader::Usable && (h.width > LargestPictureSide || h.height > LargestPictureSide))
        h.verdict = PictureHeader::TooLarge;
    if (h.verdict == PictureHeader::Usable && h.format == PictureFormat::Jpeg && HasTooManyScans(bytes, size))
        h.verdict = PictureHeader::TooManyScans;
    // Its streams last, bounded by a size now known to be usable.
    if (h.verdict == PictureHeader::Usable && png) {
        const PngStreams streams = MeasurePngStreams(bytes, size, sizing.layout);
        if (streams.verdict == PngStreams::TextPastBound) {
            h.verdict = PictureHeader::TextPastBound;
            h.inflated = static_cast<long>(streams.inflated);
        } else if (streams.verdict == PngStreams::ImageDataPastRows) {
            h.verdict = PictureHeader::ImageDataPastRows;
        }
    }
    return h;
}

}  // namespace kitcore

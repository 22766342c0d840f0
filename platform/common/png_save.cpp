#include "platform/common/png_save.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace kitcore {

namespace {

// libpng's own handlers print "libpng error: ..." on stderr. The caller
// names a failed save itself, from errno, so these keep quiet: an error
// only jumps back, and a warning changes nothing about the file.
[[noreturn]] void QuietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void QuietWarning(png_structp, png_const_charp) {}

}  // namespace

bool SavePngFile(const char* path, const Image& img)
{
    if (path == nullptr || img.width <= 0 || img.height <= 0) return false;
    FILE* fp = std::fopen(path, "wb");
    if (fp == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(fp);
        return false;
    }
    std::vector<png_byte> row(static_cast<size_t>(img.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, img.width, img.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const uint16_t c = img.px[static_cast<size_t>(y) * img.width + x];
            row[x * 3] = static_cast<png_byte>(Red8(c));
            row[x * 3 + 1] = static_cast<png_byte>(Green8(c));
            row[x * 3 + 2] = static_cast<png_byte>(Blue8(c));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(fp) == 0;
}

}  // namespace kitcore

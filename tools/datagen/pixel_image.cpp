/*
 * Turns sprite-grid text files into RGB images, assembles them into tile sheets written as 24-bit
 * BMP, and encodes images as PNG. BuildSheets reads a sheets file line by line: a sheet line
 * starts a magenta canvas, each tile line loads a sprite with LoadSpriteGrid and copies it into a
 * slot, and an end line writes the canvas through EncodeBmp24. LoadSpriteGrid parses palette lines
 * with ParseColor, checks the grid against the declared size and keys, and can draw an outline
 * before colouring pixels. EncodePngRgb packs the pixels into rows and hands them to libpng
 * through WritePng, whose callback appends the bytes to a string.
 */
#include "tools/datagen/pixel_image.h"

#include <png.h>

#include <array>
#include <optional>

#include "tools/datagen/text_source.h"

namespace datagen {

namespace {

// Fresh sheets and the cells under a sprite's transparent keys both start as this colour, so empty
// tile slots and gaps read as transparent.
constexpr Rgb Magenta{255, 0, 255};  // the game's transparent colour

// Pixels a side. The game's sheets are a few hundred wide and their tiles 32
// or 64; past these a number is a slip, not a picture.
constexpr int kLargestSheet = 4096;
constexpr int kLargestTile = 1024;

// Appends the low byte first, the order BMP headers use; only the low 16 bits of value are
// written.
void PutLe16(std::string& out, unsigned value)
{
    out += char(value & 0xff);
    out += char((value >> 8) & 0xff);
}

// Low half first, so 54 comes out as the bytes 0x36, 0, 0, 0.
void PutLe32(std::string& out, uint32_t value)
{
    PutLe16(out, value & 0xffff);
    PutLe16(out, value >> 16);
}

// A single six-digit hex word takes priority, with red in the top byte: ff8000 gives 255, 128, 0.
// Otherwise three decimal words are required, each checked to 0..255, and any words after them are
// ignored.
Rgb ParseColor(const std::vector<std::string>& words, const std::string& where)
{
    // "colour k 20 16 28" or "colour k 14101c" (hex)
    if (words.size() >= 3 && words[2].size() == 6 &&
        words[2].find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
        unsigned long v = std::stoul(words[2], nullptr, 16);
        return Rgb{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    }
    if (words.size() < 5) throw SourceError(where + ": colour needs r g b");
    static const char* const channels[3] = {"red", "green", "blue"};
    std::array<uint8_t, 3> c{};
    for (size_t i = 0; i < 3; ++i) c[i] = uint8_t(ParseIntegerIn(words[2 + i], 0, 255, where, channels[i]));
    return Rgb{c[0], c[1], c[2]};
}

// A sprite source: a palette of one-character keys and a grid of them.
// Transparent cells come out magenta.
Image LoadSpriteGrid(const std::string& path)
{
    // The grid uses '#'-free keys, so comments can follow palette lines.
    std::vector<SourceLine> lines = ReadSourceLines(path);
    // Both stay 0 until a size line is seen, which the missing-size check after the loop relies
    // on.
    int width = 0, height = 0;
    // Both are indexed by the key's byte. known marks every defined key, while palette holds a
    // colour only for keys not defined as none, so a known key with no colour is a transparent
    // cell.
    std::array<std::optional<Rgb>, 256> palette{};
    std::array<bool, 256> known{};
    char outlineKey = 0;
    std::vector<std::string> rows;
    bool inGrid = false;
    // File line number of the first grid row; errors for row y report gridLine + y.
    int gridLine = 0;
    for (const SourceLine& line : lines) {
        std::string where = path + ":" + std::to_string(line.number);
        // Once the grid line is read, every remaining line is a row taken whole after
        // ReadSourceLines has trimmed it, so all header lines must come before the grid.
        if (inGrid) {
            rows.push_back(line.text);
            if (rows.size() == 1) gridLine = line.number;
            continue;
        }
        std::vector<std::string> words = SplitWords(line.text);
        // words[0] always exists because ReadSourceLines keeps only non-empty lines.
        if (words[0] == "size" && words.size() == 3) {
            width = ParseIntegerIn(words[1], 1, kLargestTile, where, "width");
            height = ParseIntegerIn(words[2], 1, kLargestTile, where, "height");
        } else if (words[0] == "colour" && words.size() >= 3 && words[1].size() == 1) {
            unsigned char key = static_cast<unsigned char>(words[1][0]);
            // A repeated key is an error rather than a silent override.
            if (known[key]) Fail(path, line.number, "colour key defined twice");
            known[key] = true;
            if (words[2] != "none") palette[key] = ParseColor(words, where);
        } else if (words[0] == "outline" && words.size() == 2 && words[1].size() == 1) {
            // A later outline line replaces an earlier one.
            outlineKey = words[1][0];
        } else if (words[0] == "grid" && words.size() == 1) {
            inGrid = true;
        } else {
            Fail(path, line.number, "unknown line: " + Quoted(line.text));
        }
    }
    if (width <= 0 || height <= 0) Fail(path, 0, "missing size");
    // Blank and comment-only lines are dropped before this point, so they do not count as rows.
    if (int(rows.size()) != height) {
        Fail(path, gridLine, "grid has " + std::to_string(rows.size()) + " rows, expected " + std::to_string(height));
    }
    std::vector<std::string> cells = rows;
    for (int y = 0; y < height; ++y) {
        if (int(cells[size_t(y)].size()) != width) {
            Fail(path, gridLine + y,
                 "row has " + std::to_string(cells[size_t(y)].size()) + " cells, expected " + std::to_string(width));
        }
        // Every key is checked before drawing, so the palette lookups below only ever see defined
        // keys.
        for (char c : cells[size_t(y)]) {
            if (!known[static_cast<unsigned char>(c)]) {
                Fail(path, gridLine + y, "undefined colour key '" + Quoted(std::string(1, c)) + "'");
            }
        }
    }
    // Positions off the grid count as transparent, so a cell on the border can only take an
    // outline from a neighbour inside the grid.
    auto opaque = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               palette[static_cast<unsigned char>(cells[size_t(y)][size_t(x)])].has_value();
    };
    if (outlineKey != 0) {
        if (!palette[static_cast<unsigned char>(outlineKey)]) Fail(path, 0, "outline colour undefined");
        // The silhouette's dark rim is drawn here rather than by hand: every empty
        // cell touching the figure side-on becomes the outline colour.
        std::vector<std::string> outlined = cells;
        // opaque reads cells while the writes go to the copy, so the rim is one cell wide and
        // never spreads further. For example, a lone pixel at (2,2) outlines (1,2), (3,2), (2,1)
        // and (2,3), but not the diagonals.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (opaque(x, y)) continue;
                if (opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1)) {
                    outlined[size_t(y)][size_t(x)] = outlineKey;
                }
            }
        }
        cells = outlined;
    }
    // Cells whose key has no colour keep the magenta fill.
    Image image(width, height, Magenta);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto& color = palette[static_cast<unsigned char>(cells[size_t(y)][size_t(x)])];
            if (color) image.At(x, y) = *color;
        }
    }
    return image;
}

// Writes a 14-byte file header and a 40-byte info header, 54 bytes in all, then the pixel rows
// bottom-up with each pixel in blue, green, red order.
std::string EncodeBmp24(const Image& image)
{
    // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, which rounds up to 16.
    const uint32_t rowBytes = (uint32_t(image.width) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * uint32_t(image.height);
    std::string out;
    out += "BM";
    // Total file size, then two reserved zero fields, then the offset of the pixel data.
    PutLe32(out, 54 + dataBytes);
    PutLe32(out, 0);
    PutLe32(out, 54);
    PutLe32(out, 40);  // BITMAPINFOHEADER
    PutLe32(out, uint32_t(image.width));
    PutLe32(out, uint32_t(image.height));  // positive: rows stored bottom-up
    // One plane, 24 bits per pixel.
    PutLe16(out, 1);
    PutLe16(out, 24);
    PutLe32(out, 0);  // no compression
    PutLe32(out, dataBytes);
    PutLe32(out, 2835);  // 72 dpi
    PutLe32(out, 2835);
    // No palette colour counts, as a 24-bit image has no palette.
    PutLe32(out, 0);
    PutLe32(out, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < image.width; ++x) {
            const Rgb& p = image.At(x, y);
            out += char(p.b);
            out += char(p.g);
            out += char(p.r);
        }
        // Pads this row with zeros up to rowBytes, which is 1 byte for width 5.
        out.append(rowBytes - (out.size() - start), '\0');
    }
    return out;
}

}  // namespace

// Only one sheet is open at a time: fileName is non-empty between a sheet line and its end, and
// tile and end lines are accepted only then. The canvas starts all magenta, so any slot that no
// tile line fills stays transparent.
void BuildSheets(const std::string& sheetsPath, const std::string& spriteDir, const std::string& outDir)
{
    std::vector<SourceLine> lines = ReadSourceLines(sheetsPath);
    Image sheet;
    std::string fileName;
    int tileW = 0, tileH = 0;
    for (const SourceLine& line : lines) {
        std::string where = sheetsPath + ":" + std::to_string(line.number);
        std::vector<std::string> words = SplitWords(line.text);
        if (words[0] == "sheet" && words.size() == 6) {
            fileName = words[1];
            const int width = ParseIntegerIn(words[2], 1, kLargestSheet, where, "width");
            const int height = ParseIntegerIn(words[3], 1, kLargestSheet, where, "height");
            sheet = Image(width, height, Magenta);
            tileW = ParseIntegerIn(words[4], 1, kLargestTile, where, "tile width");
            tileH = ParseIntegerIn(words[5], 1, kLargestTile, where, "tile height");
            // Tile sizes are at least 1, so the divisions below cannot be by zero, and this
            // whole-tiles check keeps every slot inside the canvas.
            if (sheet.width % tileW || sheet.height % tileH) {
                Fail(sheetsPath, line.number, "sheet is not a whole number of tiles");
            }
        } else if (words[0] == "tile" && words.size() == 3 && !fileName.empty()) {
            const int across = sheet.width / tileW;
            // Slots are numbered row by row. A 256x128 sheet of 32x32 tiles has 8 across and
            // indices 0..31, and index 10 lands at left 64, top 32.
            const int index = ParseIntegerIn(words[1], 0, across * (sheet.height / tileH) - 1, where, "tile index");
            // Each tile line reads and parses its sprite file anew, even when the same file is
            // named twice.
            Image tile = LoadSpriteGrid(spriteDir + "/" + words[2]);
            if (tile.width != tileW || tile.height != tileH) {
                Fail(sheetsPath, line.number, Quoted(words[2]) + " is not the sheet's tile size");
            }
            int left = (index % across) * tileW, top = (index / across) * tileH;
            for (int y = 0; y < tileH; ++y) {
                // A later tile line for the same index overwrites the earlier one.
                for (int x = 0; x < tileW; ++x) sheet.At(left + x, top + y) = tile.At(x, y);
            }
        } else if (words[0] == "end" && words.size() == 1 && !fileName.empty()) {
            // Nothing reaches disk before the end line; the canvas stays in sheet until the next
            // sheet line replaces it.
            WriteWholeFile(outDir + "/" + fileName, EncodeBmp24(sheet));
            fileName.clear();
        } else {
            Fail(sheetsPath, line.number, "unknown line: " + Quoted(line.text));
        }
    }
    // A sheet still open when the file ends is an error and is never written.
    if (!fileName.empty()) Fail(sheetsPath, 0, "sheet " + Quoted(fileName) + " has no end");
}

namespace {

// The write callback for libpng: png_set_write_fn stored the output string as the io pointer, so
// each chunk is appended to it.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// libpng needs a flush callback, but appending to the string leaves nothing to flush.
void FlushNothing(png_structp) {}

// Kept apart so the longjmp of a libpng error skips no C++ destructors.
bool WritePng(png_structp png, png_infop info, std::string* out, png_bytepp rows, int width, int height)
{
    // On a libpng error, control comes back here with a nonzero value, and returning false lets
    // the caller free the structs and throw.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, AppendPngBytes, FlushNothing);
    // 8 bits per channel, RGB without alpha, not interlaced.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

// Returns the whole PNG file as bytes.
std::string EncodePngRgb(const Image& image)
{
    // pixels holds width*height entries, so the copy loop stays inside bytes.
    std::vector<uint8_t> bytes(size_t(image.width) * size_t(image.height) * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        bytes[i * 3] = image.pixels[i].r;
        bytes[i * 3 + 1] = image.pixels[i].g;
        bytes[i * 3 + 2] = image.pixels[i].b;
    }
    std::vector<png_bytep> rows(size_t(image.height));
    // libpng takes one pointer per row; these point into bytes, which must outlive the write.
    for (int y = 0; y < image.height; ++y) rows[size_t(y)] = &bytes[size_t(y) * size_t(image.width) * 3];
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // info is created only when png was.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) throw SourceError("libpng: out of memory");
    std::string out;
    bool ok = WritePng(png, info, &out, rows.data(), image.width, image.height);
    // The structs are freed before the failure check, so they are released on both success and
    // failure.
    png_destroy_write_struct(&png, &info);
    if (!ok) throw SourceError("libpng: encoding failed");
    return out;
}

}  // namespace datagen

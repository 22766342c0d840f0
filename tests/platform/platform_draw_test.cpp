// Software drawing through the test backend with real pixels.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/test_backend.h"
#include "support/fifo.h"
#include "support/file_size_limit.h"
#include "support/report_lines.h"
#include "support/scratch_dir.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

unsigned Pack(int r, int g, int b)
{
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}

// Writes a 24-bit bottom-up BMP.
void WriteBmp(const fs::path& path, int w, int h, const std::vector<Rgb>& px)
{
    const int stride = (w * 3 + 3) & ~3;
    const uint32_t size = 54 + stride * h;
    std::vector<uint8_t> out(size, 0);
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    out[26] = 1;
    out[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb& c = px[y * w + x];
            uint8_t* p = &out[54 + (h - 1 - y) * stride + x * 3];
            p[0] = static_cast<uint8_t>(c.b);
            p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.r);
        }
    ASSERT_EQ(WriteFileWhole(path, std::string(out.begin(), out.end())), "") << path;
}

class PlatformDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testkit::Reset();
        testkit::SetPixels(true);
        SetScreenMode(320, 240, 16, 60);
        ASSERT_EQ(StartLibrary(), 0);
        SetDrawTarget(BackBuffer);
        ClearDrawTarget();
    }
    void TearDown() override
    {
        EndLibrary();
        testkit::Reset();
    }
    std::string File(const char* name) const { return (dir.Path() / name).string(); }
    static unsigned At(int x, int y) { return testkit::PixelAt(x, y); }
    static void Flip() { FlipScreen(); }
    // A frame of noise, which no PNG compresses into one write buffer.
    static void DrawNoise(uint32_t seed)
    {
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                seed = seed * 1103515245u + 12345u;
                DrawDot(x, y, seed >> 16);
            }
        Flip();
    }

    ScratchDir dir;
};

TEST_F(PlatformDrawTest, MakeColorPacksRgb565)
{
    const struct {
        int r, g, b;
        unsigned want;
    } cases[] = {
        {0, 0, 0, 0x0000},   {255, 255, 255, 0xFFFF}, {255, 0, 0, 0xF800},
        {0, 255, 0, 0x07E0}, {0, 0, 255, 0x001F},     {245, 64, 64, (30u << 11) | (16u << 5) | 8u},
        {7, 3, 7, 0x0000},   {8, 4, 8, 0x0821},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeColor(c.r, c.g, c.b), c.want) << c.r << "," << c.g << "," << c.b;
}

TEST_F(PlatformDrawTest, FilledBoxCoversHalfOpenRectangleAndClips)
{
    const unsigned red = MakeColor(255, 0, 0);
    DrawRectBox(10, 20, 14, 23, red, 1);
    DrawRectBox(-5, -5, 2, 2, red, 1);        // top-left corner, clipped
    DrawRectBox(318, 238, 400, 300, red, 1);  // bottom-right corner, clipped
    DrawRectBox(500, 10, 600, 20, red, 1);    // wholly outside
    DrawRectBox(50, 50, 50, 60, red, 1);      // empty
    Flip();
    for (int y = 18; y < 26; ++y)
        for (int x = 8; x < 16; ++x)
            EXPECT_EQ(At(x, y), (x >= 10 && x < 14 && y >= 20 && y < 23) ? red : 0u) << x << "," << y;
    EXPECT_EQ(At(0, 0), red);
    EXPECT_EQ(At(1, 1), red);
    EXPECT_EQ(At(2, 2), 0u);
    EXPECT_EQ(At(319, 239), red);
    EXPECT_EQ(At(317, 239), 0u);
    EXPECT_EQ(At(50, 55), 0u);
}

TEST_F(PlatformDrawTest, OutlineIsTheBorderOfTheSameRectangle)
{
    // A 32-pixel combatant at (40, 30) framed from (x-1, y-1) to (x+34, y+34).
    const unsigned yellow = MakeColor(255, 255, 0);
    DrawRectBox(39, 29, 74, 64, yellow, 0);
    Flip();
    for (int y = 27; y < 67; ++y)
        for (int x = 37; x < 77; ++x) {
            const bool inside = x >= 39 && x < 74 && y >= 29 && y < 64;
            const bool border = inside && (x == 39 || x == 73 || y == 29 || y == 63);
            ASSERT_EQ(At(x, y), border ? yellow : 0u) << x << "," << y;
        }
}

TEST_F(PlatformDrawTest, BlendedOutlineTouchesCornersOnce)
{
    SetBlendMode(2, 100);
    DrawRectBox(10, 10, 15, 15, MakeColor(255, 255, 255), 0);
    Flip();
    const unsigned once = MakeColor(100, 100, 100);
    EXPECT_EQ(At(10, 10), once);
    EXPECT_EQ(At(14, 14), once);
    EXPECT_EQ(At(14, 10), once);
    EXPECT_EQ(At(12, 12), 0u);
}

TEST_F(PlatformDrawTest, BlendModesOnKnownPixels)
{
    // Channels of 0 and 255 keep the arithmetic exact in 565.
    const struct {
        int mode, factor;
        Rgb dst, src, want;
    } cases[] = {
        {0, 0, {0, 0, 0}, {255, 255, 255}, {255, 255, 255}},
        {1, 128, {0, 0, 0}, {255, 255, 255}, {128, 128, 128}},
        {1, 128, {255, 255, 255}, {0, 0, 0}, {127, 127, 127}},
        {1, 0, {255, 0, 0}, {0, 0, 255}, {255, 0, 0}},
        {1, 255, {255, 0, 0}, {0, 0, 255}, {0, 0, 255}},
        {2, 100, {0, 0, 0}, {255, 255, 255}, {100, 100, 100}},
        {2, 255, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}},
        {2, 200, {255, 255, 255}, {255, 0, 255}, {255, 255, 255}},
        {2, 0, {0, 255, 0}, {255, 255, 255}, {0, 255, 0}},
    };
    int i = 0;
    for (const auto& c : cases) {
        const int x = 10 + 10 * i++;
        SetBlendMode(0, 0);
        DrawRectBox(x, 10, x + 4, 14, MakeColor(c.dst.r, c.dst.g, c.dst.b), 1);
        DrawDot(x, 20, MakeColor(c.dst.r, c.dst.g, c.dst.b));
        SetBlendMode(c.mode, c.factor);
        DrawRectBox(x, 10, x + 4, 14, MakeColor(c.src.r, c.src.g, c.src.b), 1);
        DrawDot(x, 20, MakeColor(c.src.r, c.src.g, c.src.b));
    }
    Flip();
    i = 0;
    for (const auto& c : cases) {
        const int x = 10 + 10 * i++;
        EXPECT_EQ(At(x + 3, 13), Pack(c.want.r, c.want.g, c.want.b)) << "box, case " << i;
        EXPECT_EQ(At(x, 20), Pack(c.want.r, c.want.g, c.want.b)) << "dot, case " << i;
    }
}

TEST_F(PlatformDrawTest, ImagesBlendLikeBoxes)
{
    WriteBmp(dir.Path() / "white.bmp", 2, 2, std::vector<Rgb>(4, Rgb{255, 255, 255}));
    const int img = LoadGraphFile(File("white.bmp").c_str());
    ASSERT_GT(img, 0);
    SetBlendMode(1, 128);
    DrawGraphAt(10, 10, img, 0);
    SetBlendMode(2, 100);
    DrawGraphRotated(31, 31, 1.0, 0.0, img, 0, 0);
    Flip();
    EXPECT_EQ(At(11, 11), Pack(128, 128, 128));
    EXPECT_EQ(At(30, 30), Pack(100, 100, 100));
}

TEST_F(PlatformDrawTest, TransparentColorSkippedOnlyForLaterLoadsAndFlagOne)
{
    const Rgb m{255, 0, 255}, g{0, 255, 0};
    WriteBmp(dir.Path() / "keyed.bmp", 2, 1, {m, g});
    const int before = LoadGraphFile(File("keyed.bmp").c_str());
    SetTransparentColor(255, 0, 255);
    const int after = LoadGraphFile(File("keyed.bmp").c_str());
    ASSERT_GT(before, 0);
    ASSERT_GT(after, 0);
    const unsigned blue = MakeColor(0, 0, 255);
    DrawRectBox(0, 0, 320, 240, blue, 1);
    DrawGraphAt(10, 10, after, 1);
    DrawGraphAt(20, 10, after, 0);
    DrawGraphAt(30, 10, before, 1);
    DrawGraphStretched(40, 10, 44, 12, after, 1);
    Flip();
    const unsigned magenta = MakeColor(255, 0, 255), green = MakeColor(0, 255, 0);
    EXPECT_EQ(At(10, 10), blue);
    EXPECT_EQ(At(11, 10), green);
    EXPECT_EQ(At(20, 10), magenta);
    EXPECT_EQ(At(30, 10), magenta);
    EXPECT_EQ(At(41, 11), blue);
    EXPECT_EQ(At(42, 11), green);
}

TEST_F(PlatformDrawTest, TilesAreCutRowByRowAndStopAtCount)
{
    const Rgb colors[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 255, 255}};
    // 3 across, 2 down, each tile 4x2 in its own color.
    std::vector<Rgb> sheet(12 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x) sheet[y * 12 + x] = colors[(y / 2) * 3 + x / 4];
    WriteBmp(dir.Path() / "sheet.bmp", 12, 4, sheet);
    int handles[6] = {0, 0, 0, 0, 0, 777};
    ASSERT_EQ(LoadDivGraphFile(File("sheet.bmp").c_str(), 5, 3, 2, 4, 2, handles), 0);
    EXPECT_EQ(handles[5], 777);
    for (int i = 0; i < 5; ++i) {
        ASSERT_GT(handles[i], 0);
        for (int j = 0; j < i; ++j) EXPECT_NE(handles[i], handles[j]);
        DrawGraphAt(10 * i, 0, handles[i], 0);
    }
    Flip();
    for (int i = 0; i < 5; ++i) {
        const Rgb& c = colors[i];
        EXPECT_EQ(At(10 * i, 0), Pack(c.r, c.g, c.b)) << "tile " << i;
        EXPECT_EQ(At(10 * i + 3, 1), Pack(c.r, c.g, c.b)) << "tile " << i;
        EXPECT_EQ(At(10 * i + 4, 0), 0u) << "tile " << i << " is 4 wide";
        EXPECT_EQ(At(10 * i, 2), 0u) << "tile " << i << " is 2 high";
    }
}

TEST_F(PlatformDrawTest, FailedLoadsReportMinusOneAndFillNothing)
{
    int handles[2] = {5, 6};
    EXPECT_EQ(LoadDivGraphFile(File("missing.bmp").c_str(), 2, 2, 1, 4, 4, handles), -1);
    EXPECT_EQ(handles[0], 5);
    EXPECT_EQ(handles[1], 6);
    EXPECT_EQ(LoadGraphFile(File("missing.png").c_str()), -1);
    dir.Write("junk.png", "not an image at all");
    EXPECT_EQ(LoadGraphFile(File("junk.png").c_str()), -1);
    // A sheet too small for the tiles asked for.
    WriteBmp(dir.Path() / "small.bmp", 4, 4, std::vector<Rgb>(16, Rgb{1, 2, 3}));
    EXPECT_EQ(LoadDivGraphFile(File("small.bmp").c_str(), 2, 2, 1, 4, 4, handles), -1);
    EXPECT_EQ(handles[0], 5);
}

// Bytes of a picture file, built by hand: only its header matters here.
std::string Le(uint32_t v, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
    return out;
}
std::string Be(uint32_t v, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
    return out;
}
// A PNG chunk with its CRC, so that a decoder takes it as sound.
std::string PngChunk(const std::string& type, const std::string& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : type + data) {
        crc ^= static_cast<uint8_t>(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return Be(static_cast<uint32_t>(data.size()), 4) + type + data + Be(~crc, 4);
}
// 8-bit RGBA unless said otherwise.
std::string PngHeader(uint32_t width, uint32_t height, int depth = 8, int colors = 6, bool interlaced = false)
{
    return "\x89PNG\r\n\x1A\n" +
           PngChunk("IHDR", Be(width, 4) + Be(height, 4) + static_cast<char>(depth) + static_cast<char>(colors) +
                                std::string(2, '\0') + static_cast<char>(interlaced));
}
// A PNG that claims a size, with a little image data, not all of it, and
// any chunks given before its header.
std::string Png(uint32_t width, uint32_t height, const std::string& before = "")
{
    std::string png = PngHeader(width, height);
    png.insert(8, before);
    return png + PngChunk("IDAT", std::string("\x78\x01", 2) + std::string(62, '\0')) + PngChunk("IEND", "");
}
// A zlib stream of `data`, by hand: one block of deflate's fixed codes, each
// run of a byte after the first taken as copies of 258 bytes at distance 1,
// so that a run of megabytes takes a few KB.
std::string Deflated(const std::string& data)
{
    std::string out("\x78\x01", 2);
    uint32_t held = 0;
    int count = 0;
    const auto put = [&](uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            held |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                out += static_cast<char>(held);
                held = 0;
                count = 0;
            }
        }
    };
    // Codes go in from their first bit, values from their lowest.
    const auto code = [&](uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) put(value >> i, 1);
    };
    const auto symbol = [&](unsigned s) {
        if (s < 144)
            code(0x30 + s, 8);
        else if (s < 256)
            code(0x190 + s - 144, 9);
        else if (s < 280)
            code(s - 256, 7);
        else
            code(0xC0 + s - 280, 8);
    };
    put(1, 1);  // the last block
    put(1, 2);  // of fixed codes
    for (size_t i = 0; i < data.size();) {
        symbol(static_cast<unsigned char>(data[i]));
        size_t run = 0;
        while (i + 1 + run < data.size() && data[i + 1 + run] == data[i]) ++run;
        ++i;
        for (; run >= 258; run -= 258, i += 258) {
            symbol(285);  // 258 bytes
            code(0, 5);   // 1 back
        }
    }
    symbol(256);
    if (count > 0) out += static_cast<char>(held);
    uint32_t a = 1, b = 0;
    for (const char c : data) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return out + Be(b << 16 | a, 4);
}
// A whole picture, 2x2 and clear, that its decoder takes, with any chunks
// given before its image data.
std::string WholePng(const std::string& before = "")
{
    return PngHeader(2, 2) + before + PngChunk("IDAT", Deflated(std::string(2 * 9, '\0'))) + PngChunk("IEND", "");
}
// What the compressed text and colour profiles before a PNG's image data
// may inflate to, all together (MostPngInflatedText); and what one call of
// zlib gives the measure, which stops on the first past the bound.
constexpr size_t TextBound = 4 << 20;
constexpr size_t InflateStep = 64 << 10;
const std::string Keyword("Comment\0", 8);
// A text chunk of `size` bytes of text: plain (8 bytes before the text),
// compressed (9), and international, compressed, with a language and a
// translated keyword (23).
std::string PlainText(size_t size)
{
    return PngChunk("tEXt", Keyword + std::string(size, 'a'));
}
std::string ZText(size_t size)
{
    return PngChunk("zTXt", Keyword + '\0' + Deflated(std::string(size, 'a')));
}
std::string IText(size_t size)
{
    return PngChunk("iTXt", Keyword + std::string("\x01\0ja\0Kommentar\0", 15) + Deflated(std::string(size, 'a')));
}
// A text chunk of each kind in turn, `count` in all, a few bytes each.
std::string TextChunks(int count)
{
    std::string chunks;
    for (int i = 0; i < count; ++i) chunks += i % 3 == 0 ? PlainText(10) : i % 3 == 1 ? ZText(10) : IText(10);
    return chunks;
}
// Plain text chunks as ImageMagick writes a photo's EXIF, one a tag, which
// an edit by exiftool then moves before the image data: 23 of them.
std::string ExifTexts()
{
    const char* tags[][2] = {
        {"date:create", "2024-05-01T10:00:00+00:00"},
        {"date:modify", "2024-05-01T10:00:00+00:00"},
        {"exif:ColorSpace", "1"},
        {"exif:ComponentsConfiguration", "1, 2, 3, 0"},
        {"exif:DateTimeDigitized", "2024:05:01 10:00:00"},
        {"exif:DateTimeOriginal", "2024:05:01 10:00:00"},
        {"exif:ExifOffset", "208"},
        {"exif:ExifVersion", "48, 50, 51, 50"},
        {"exif:ExposureBiasValue", "0/1"},
        {"exif:ExposureProgram", "2"},
        {"exif:ExposureTime", "1/125"},
        {"exif:Flash", "16"},
        {"exif:FlashPixVersion", "48, 49, 48, 48"},
        {"exif:FNumber", "28/5"},
        {"exif:FocalLength", "35/1"},
        {"exif:Make", "Canon"},
        {"exif:Model", "Canon EOS 80D"},
        {"exif:MeteringMode", "5"},
        {"exif:PhotographicSensitivity", "200"},
        {"exif:PixelXDimension", "4000"},
        {"exif:PixelYDimension", "3000"},
        {"exif:Software", "Photo 1.0"},
        {"exif:WhiteBalance", "0"},
    };
    std::string chunks;
    for (const auto& [key, value] : tags) chunks += PngChunk("tEXt", key + std::string(1, '\0') + value);
    return chunks;
}
// A chunk whose CRC is wrong, which libpng drops with a warning.
std::string WithBadCrc(std::string chunk)
{
    chunk.back() ^= 1;
    return chunk;
}
// A suggested palette of one colour.
std::string SuggestedPalette(int n)
{
    return PngChunk("sPLT", "palette " + std::to_string(n) + std::string("\0\x08\x01\x02\x03\x04\0\x01", 8));
}
// A colour profile whose stream inflates to `size` bytes (no profile for
// libpng, which drops it).
std::string Profile(size_t size)
{
    return PngChunk(
        "iCCP", std::string("icc\0\0", 5) + Deflated(Be(static_cast<uint32_t>(size), 4) + std::string(size - 4, '\0')));
}
// A stream without its last `bytes`.
std::string CutShort(const std::string& stream, size_t bytes)
{
    return stream.substr(0, stream.size() - bytes);
}
// The start of a colour profile that claims `size` bytes, in an iCCP chunk
// under `name`: libpng reads that much of it before it allocates the rest.
std::string ProfileStart(const std::string& name, uint32_t size)
{
    return PngChunk("iCCP", name + std::string(2, '\0') + Deflated(Be(size, 4) + std::string(128, '\0')));
}

// A 24-bit BMP header with 32-bit sides (a negative height: rows top down).
std::string Bmp(int32_t width, int32_t height)
{
    return "BM" + Le(54, 4) + Le(0, 4) + Le(54, 4) + Le(40, 4) + Le(static_cast<uint32_t>(width), 4) +
           Le(static_cast<uint32_t>(height), 4) + Le(1, 2) + Le(24, 2) + std::string(24, '\0');
}
// The old kind of BMP header, with 16-bit sides.
std::string CoreBmp(uint16_t width, uint16_t height)
{
    return "BM" + Le(26, 4) + Le(0, 4) + Le(26, 4) + Le(12, 4) + Le(width, 2) + Le(height, 2) + Le(1, 2) + Le(24, 2);
}
// A JPEG whose size comes in its frame header, after a JFIF segment and any
// bytes given, then the start of its scan; no tables, so that no decoder
// gets as far as its pixels.
std::string Jpeg(uint16_t width, uint16_t height, const std::string& between = "")
{
    return std::string("\xFF\xD8\xFF\xE0", 4) + Be(16, 2) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14) +
           between + std::string("\xFF\xC0", 2) + Be(17, 2) + "\x08" + Be(height, 2) + Be(width, 2) +
           std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10) + std::string("\xFF\xDA", 2) + Be(12, 2) +
           std::string("\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 10) + std::string("\xFF\xD9", 2);
}

// A grey progressive JPEG, 2048x2048, all black. After the first scan, each
// of `acScans` scans ends the band of every block at once: a few bytes a
// scan, and each a pass over the whole picture for its decoder.
std::string ScannedJpeg(int acScans)
{
    const auto segment = [](char marker, const std::string& body) {
        return std::string("\xFF", 1) + marker + Be(static_cast<uint32_t>(body.size() + 2), 2) + body;
    };
    const std::string codeLengths(16, '\0');
    std::string jpeg("\xFF\xD8", 2);
    jpeg += segment('\xDB', std::string(1, '\0') + std::string(64, '\x01'));
    jpeg += segment('\xC2', "\x08" + Be(2048, 2) + Be(2048, 2) + std::string("\x01\x01\x11\x00", 4));
    // One code, a single 0 bit, in each table: a difference of 0, and a run
    // of 2^14 ends of band (and 14 more bits).
    jpeg += segment('\xC4', std::string("\x00\x01", 2) + codeLengths.substr(1) + std::string(1, '\0'));
    jpeg += segment('\xC4', std::string("\x10\x01", 2) + codeLengths.substr(1) + "\xE0");
    const int blocks = (2048 / 8) * (2048 / 8);
    jpeg += segment('\xDA', std::string("\x01\x01\x00\x00\x00\x00", 6)) + std::string(blocks / 8, '\0');
    // Four runs of 2^14 blocks, 15 bits each, then padding ones.
    const std::string bands =
        segment('\xDA', std::string("\x01\x01\x00\x01\x3F\x00", 6)) + std::string(7, '\0') + "\x0F";
    for (int i = 0; i < acScans; ++i) jpeg += bands;
    return jpeg + std::string("\xFF\xD9", 2);
}

// Each picture the kit cannot use is named with what is wrong with it; one
// larger than any the game could use is refused from its header, before a
// decoder allocates its pixels.
TEST_F(PlatformDrawTest, PicturesThatCannotBeUsedAreNamedWithTheirReason)
{
    const std::string folder = dir.Path().string();
    const auto cannotRead = [&](const std::string& file, const std::string& reason) {
        return ReportLine(file + " in " + folder + " cannot be read (" + reason + "); it is left out");
    };
    const FifoWithWriter fifo(dir.Path() / "fifo.bmp", Bmp(2, 2) + std::string(16, '\x10'), 5000);
    ASSERT_TRUE(fifo.Made());
    fs::create_directory(dir.Path() / "folder.png");
    // A small PNG, then a hole up to one byte past the most a picture file
    // may hold, so that the file costs no disk.
    dir.Write("long.png", Png(4, 4));
    fs::resize_file(dir.Path() / "long.png", (64 << 20) + 1);
    // A folder that user cannot open; the scratch folder must be reachable.
    fs::create_directory(dir.Path() / "locked.png");
    fs::permissions(dir.Path() / "locked.png", fs::perms::none);
    fs::permissions(dir.Path(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    const std::string gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00\x2C\x00\x00\x00\x00\x01\x00\x01"
        "\x00\x00\x02\x02\x44\x01\x00\x3B",
        35);
    const std::string tooLarge = " pixels, more than the 2048 a side the game can use";
    const auto pastBound = [](size_t reached) {
        return "its compressed text and colour profiles inflate to more than the 4 MiB the game takes before its "
               "image data (" +
               std::to_string(reached) + " bytes when it stopped)";
    };
    const std::string pastRows = "its image data goes on past its 2x2 pixels";
    const struct {
        const char* file;
        std::string bytes;  // written unless it is made above
        std::string said;
        bool bound = false;  // loaded as a user that permissions bind
    } cases[] = {
        {"fifo.bmp", "", cannotRead("fifo.bmp", "it is a FIFO, not a regular file")},
        {"folder.png", "", cannotRead("folder.png", "Is a directory")},
        {"locked.png", "", cannotRead("locked.png", "Permission denied"), true},
        {"huge.png", Png(20000, 20000), cannotRead("huge.png", "it claims 20000x20000" + tooLarge)},
        {"wide.png", Png(2049, 1), cannotRead("wide.png", "it claims 2049x1" + tooLarge)},
        {"huge.bmp", Bmp(20000, 20000), cannotRead("huge.bmp", "it claims 20000x20000" + tooLarge)},
        {"tall.bmp", Bmp(1, -2049), cannotRead("tall.bmp", "it claims 1x2049" + tooLarge)},
        {"old.bmp", CoreBmp(3000, 2), cannotRead("old.bmp", "it claims 3000x2" + tooLarge)},
        {"huge.jpg", Jpeg(20000, 20000), cannotRead("huge.jpg", "it claims 20000x20000" + tooLarge)},
        // Bytes the decoder skips before the size, where a walk of the
        // header could stop: a stray byte, an empty segment, a chunk before
        // IHDR (whose data read as IHDR's would claim 1x1).
        {"stray.jpg", Jpeg(8000, 8000, std::string(1, '\0')),
         cannotRead("stray.jpg", "it claims 8000x8000" + tooLarge)},
        {"empty.jpg", Jpeg(8000, 8000, std::string("\xFF\xE1\0\0", 4)),
         cannotRead("empty.jpg", "it claims 8000x8000" + tooLarge)},
        {"chunk.png", Png(8000, 8000, PngChunk("prVt", Be(1, 4) + Be(1, 4))),
         cannotRead("chunk.png", "it claims 8000x8000" + tooLarge)},
        {"long.png", "", cannotRead("long.png", "it is 67108865 bytes, more than any picture the game can use")},
        // Some 9 KB that once kept the decoder busy for a quarter of a
        // second; ten times as many bytes, for ten times as long.
        {"scans.jpg", ScannedJpeg(501),
         cannotRead("scans.jpg", "it has more than 500 scans, which would keep its decoder busy too long")},
        // Compressed text and colour profiles before the image data that
        // inflate past the bound all together: the last byte of a text, of
        // an international text, of a profile, a text whose stream stops
        // short later, and a profile with 16 texts, 34 MiB in all.
        // The game stops on the first call of zlib past it. Small files,
        // each of which its decoder would take.
        {"inflated_text.png", WholePng(ZText(10) + ZText(TextBound / 2) + ZText(TextBound / 2 - 9)),
         cannotRead("inflated_text.png", pastBound(TextBound + 1))},
        {"inflated_itext.png", WholePng(IText(TextBound + 1)),
         cannotRead("inflated_itext.png", pastBound(TextBound + 1))},
        {"profile.png", WholePng(ZText(TextBound / 2) + IText(TextBound / 4) + Profile(TextBound / 4 + 1)),
         cannotRead("profile.png", pastBound(TextBound + 1))},
        {"cut_inflated_text.png",
         WholePng(PngChunk("zTXt", Keyword + '\0' + CutShort(Deflated(std::string(TextBound * 2, 'a')), 8))),
         cannotRead("cut_inflated_text.png", pastBound(TextBound + InflateStep))},
        {"most_text.png", WholePng([] {
             std::string chunks = Profile(TextBound / 2);
             for (int i = 0; i < 16; ++i) chunks += ZText(TextBound / 2 - 10);
             return chunks;
         }()),
         cannotRead("most_text.png", pastBound(TextBound - 10 + InflateStep))},
        // Image data whose stream goes on after the last row: by a byte,
        // and by 8 MiB of zeros, in 48 KB.
        {"past_rows.png",
         PngHeader(2, 2) + PngChunk("IDAT", Deflated(std::string(2 * 9 + 1, '\0'))) + PngChunk("IEND", ""),
         cannotRead("past_rows.png", pastRows)},
        {"long_past_rows.png",
         PngHeader(2, 2) + PngChunk("IDAT", Deflated(std::string(2 * 9 + (8 << 20), '\0'))) + PngChunk("IEND", ""),
         cannotRead("long_past_rows.png", pastRows)},
        {"cut.png", PngHeader(4, 4).substr(0, 20), cannotRead("cut.png", "it ends inside its header")},
        {"text.png", "not an image at all", cannotRead("text.png", "it is not a PNG, BMP or JPEG picture")},
        {"gif.png", gif, cannotRead("gif.png", "it is not a PNG, BMP or JPEG picture")},
    };
    // The same JPEG with fewer scans is a picture like any other.
    dir.Write("few_scans.jpg", ScannedJpeg(499));
    EXPECT_GT(LoadGraphFile("few_scans.jpg"), 0);
    std::string skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.bytes.empty()) dir.Write(c.file, c.bytes);
        std::optional<BoundByPermissions> user;
        if (c.bound && !user.emplace().Bound()) {
            skipped += std::string(c.file) + ": " + user->Why() + "\n";
            continue;
        }
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(LoadGraphFile(c.file), -1);
        ReportUnusableFile(c.file, "it is left out");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
    }
    fs::permissions(dir.Path() / "locked.png", fs::perms::owner_all);  // so that it can be removed
    if (!skipped.empty()) GTEST_SKIP() << "not loaded, for want of a user that permissions bind:\n" << skipped;
}

// Compressed text and profiles up to the bound load, plain text of any
// length and any number of text chunks too; so do chunks that libpng warns
// of and drops, which its decoder drops as well.
TEST_F(PlatformDrawTest, PngsWithinTheTextBoundOrWithFaultsTheDecoderDropsLoad)
{
    const std::string gamma = PngChunk("gAMA", Be(45455, 4));
    const struct {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"texts.png", WholePng(TextChunks(16))},
        {"many_texts.png", WholePng(TextChunks(17))},
        {"exif_texts.png", WholePng(ExifTexts())},
        // Refused before in the words of a warning that came after libpng's
        // count ran out: a 17th text whose CRC is wrong (libpng drops it),
        // and 8 suggested palettes after 9 texts.
        {"bad_crc_text.png", WholePng(TextChunks(16) + WithBadCrc(PlainText(10)))},
        {"palettes.png", WholePng([] {
             std::string chunks = PlainText(10);
             for (int i = 0; i < 8; ++i) chunks += PlainText(10) + SuggestedPalette(i);
             return chunks;
         }())},
        {"long_text.png", WholePng(PlainText(TextBound + 1))},
        {"plain_itext.png", WholePng(PngChunk("iTXt", Keyword + std::string("\0\0ja\0Kommentar\0", 15) +
                                                          std::string(TextBound + 1, 'a')))},
        // Exactly the bound, in a text, an international text, and both
        // with a profile.
        {"inflated_texts.png", WholePng(TextChunks(15) + ZText(TextBound - 5 * 10 - 5 * 10))},
        {"inflated_itext.png", WholePng(IText(TextBound))},
        {"profile_and_texts.png", WholePng(Profile(TextBound / 4) + ZText(TextBound / 2) + IText(TextBound / 4))},
        // A text whose stream stops short, and one that is not deflate;
        // libpng drops both.
        {"cut_text.png",
         WholePng(PngChunk("zTXt", Keyword + '\0' + CutShort(Deflated(std::string(TextBound - 10, 'a')), 8)))},
        {"bad_text.png", WholePng(PngChunk("zTXt", Keyword + '\0' + std::string("\x78\x01\xFF\xFF", 4)))},
        // Profiles that claim far more than they hold, and too little: what
        // counts is what they inflate to.
        {"profile.png", WholePng(ProfileStart("sc\nan", 0xFFFFFFF0u))},
        {"small_profile.png", WholePng(ProfileStart("small", 200))},
        // A private chunk past the bound: libpng skips it unread.
        {"private_chunk.png", WholePng(PngChunk("prVt", std::string(TextBound + 1, 'p')))},
        {"gamma_twice.png", WholePng(gamma + gamma)},
        {"gamma_not_srgb.png", WholePng(PngChunk("sRGB", std::string(1, '\0')) + PngChunk("gAMA", Be(10000, 4)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dir.Write(c.file, c.bytes);
        const int img = LoadGraphFile(c.file);
        EXPECT_GT(img, 0);
        int width = 0, height = 0;
        EXPECT_TRUE(testkit::ImageSize(img, width, height));
        EXPECT_EQ(width, 2);
        EXPECT_EQ(height, 2);
    }
}

// Image data ends with the picture's last row: the bytes its rows take,
// worked out by hand for each layout (a filter byte a row; with Adam7, the
// rows of each pass that holds a pixel), load; a byte fewer is the
// decoder's to refuse, a byte more the game's.
TEST_F(PlatformDrawTest, PngImageDataEndsWithItsLastRow)
{
    const std::string folder = dir.Path().string();
    const struct {
        uint32_t width, height;
        int depth, colors;
        bool interlaced;
        size_t rows;  // bytes
    } cases[] = {
        {2, 2, 8, 6, false, 2 * (1 + 8)},
        {3, 5, 16, 2, false, 5 * (1 + 3 * 6)},
        // Only the first pass holds a pixel.
        {1, 1, 1, 0, true, 1 + 1},
        // Passes 1, 4 and 6, each of one pixel and one row.
        {3, 1, 4, 0, true, 3 * (1 + 1)},
        // Passes 1 to 7: 25 pixels of 2 bytes, 1+1+1+2+1+3+2 rows.
        {5, 5, 8, 4, true, 25 * 2 + 11},
        // Passes 1, 2, 4 and 6, a row of one byte each (2, 1, 2 and 4
        // pixels of 2 bits), and pass 7, a row of 9 pixels in 3 bytes.
        {9, 2, 2, 3, true, 2 + 2 + 2 + 2 + (1 + 3)},
        // Every pass full: 64 pixels of 3 bytes, 1+1+1+2+2+4+4 rows.
        {8, 8, 8, 2, true, 64 * 3 + 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " of " + std::to_string(c.depth) +
                     "-bit samples, color type " + std::to_string(c.colors) + (c.interlaced ? ", Adam7" : ""));
        const auto png = [&](size_t rows) {
            const std::string palette = c.colors == 3 ? PngChunk("PLTE", std::string(4 * 3, '\x40')) : "";
            return PngHeader(c.width, c.height, c.depth, c.colors, c.interlaced) + palette +
                   PngChunk("IDAT", Deflated(std::string(rows, '\0'))) + PngChunk("IEND", "");
        };
        dir.Write("exact.png", png(c.rows));
        const int img = LoadGraphFile("exact.png");
        int width = 0, height = 0;
        EXPECT_TRUE(img > 0 && testkit::ImageSize(img, width, height));
        EXPECT_EQ(width, static_cast<int>(c.width));
        EXPECT_EQ(height, static_cast<int>(c.height));
        dir.Write("short.png", png(c.rows - 1));
        dir.Write("long.png", png(c.rows + 1));
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(LoadGraphFile("short.png"), -1);
        ReportUnusableFile("short.png", "it is left out");
        EXPECT_EQ(LoadGraphFile("long.png"), -1);
        ReportUnusableFile("long.png", "it is left out");
        const std::string said = ::testing::internal::GetCapturedStderr();
        const std::string past =
            "its image data goes on past its " + std::to_string(c.width) + "x" + std::to_string(c.height) + " pixels";
        EXPECT_EQ(said.find("short.png in " + folder + " cannot be read (" + past), std::string::npos) << said;
        EXPECT_NE(said.find("short.png in " + folder + " cannot be read ("), std::string::npos) << said;
        EXPECT_NE(said.find(ReportLine("long.png in " + folder + " cannot be read (" + past + "); it is left out")),
                  std::string::npos)
            << said;
    }
}

// What the decoder says of a picture it refuses, and a sheet too small for
// its tiles, are named too.
TEST_F(PlatformDrawTest, PicturesTheDecoderOrTheTilesRefuseAreNamedWithTheirReason)
{
    const std::string folder = dir.Path().string();
    dir.Write("empty.png", PngHeader(4, 4) + PngChunk("IEND", ""));
    WriteBmp(dir.Path() / "small.bmp", 4, 4, std::vector<Rgb>(16, Rgb{1, 2, 3}));
    int handles[2] = {0, 0};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGraphFile("empty.png"), -1);
    ReportUnusableFile("empty.png", "it is left out");
    EXPECT_EQ(LoadDivGraphFile("small.bmp", 2, 2, 1, 4, 4, handles), -1);
    ReportUnusableFile("small.bmp", "its tiles are left out");
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string decoder = "empty.png in " + folder + " cannot be read (";
    EXPECT_NE(said.find(decoder), std::string::npos) << said;
    // The decoder's own words, whatever they are, and not nothing.
    EXPECT_EQ(said.find(decoder + ")"), std::string::npos) << said;
    EXPECT_NE(
        said.find(ReportLine("small.bmp in " + folder +
                             " cannot be read (it is 4x4 pixels, too small for its tiles); its tiles are left out")),
        std::string::npos)
        << said;
}

TEST_F(PlatformDrawTest, UnknownHandlesAreIgnored)
{
    for (int h : {0, -1, 999}) {
        DrawGraphAt(0, 0, h, 1);
        DrawGraphStretched(0, 0, 320, 240, h, 0);
        DrawGraphRotated(160, 120, 2.0, 1.0, h, 0, 0);
        EXPECT_EQ(PlaySoundHandle(h, 1, 1), -1);
    }
    Flip();
    for (int y = 0; y < 240; y += 7)
        for (int x = 0; x < 320; x += 7) ASSERT_EQ(At(x, y), 0u);
}

TEST_F(PlatformDrawTest, RotatedDrawIsCentredScaledAndTurned)
{
    const Rgb r{255, 0, 0}, b{0, 0, 255};
    WriteBmp(dir.Path() / "bar.bmp", 4, 2, {r, r, b, b, r, r, b, b});  // left half red, right half blue
    const int bar = LoadGraphFile(File("bar.bmp").c_str());
    ASSERT_GT(bar, 0);
    const unsigned red = MakeColor(255, 0, 0), blue = MakeColor(0, 0, 255);
    DrawGraphRotated(50, 50, 1.0, 0.0, bar, 0, 0);                    // x 48..51, y 49..50
    DrawGraphRotated(100, 50, 1.0, std::numbers::pi / 2, bar, 0, 0);  // turned clockwise on screen
    DrawGraphRotated(150, 50, 2.0, 0.0, bar, 0, 0);                   // x 146..153, y 48..51
    DrawGraphRotated(200, 50, 1.0, 0.0, bar, 0, 1);                   // mirrored
    Flip();
    EXPECT_EQ(At(48, 49), red);
    EXPECT_EQ(At(49, 50), red);
    EXPECT_EQ(At(50, 49), blue);
    EXPECT_EQ(At(51, 50), blue);
    EXPECT_EQ(At(47, 49), 0u);
    EXPECT_EQ(At(52, 49), 0u);
    EXPECT_EQ(At(48, 48), 0u);
    EXPECT_EQ(At(48, 51), 0u);

    EXPECT_EQ(At(99, 48), red);
    EXPECT_EQ(At(100, 49), red);
    EXPECT_EQ(At(99, 50), blue);
    EXPECT_EQ(At(100, 51), blue);
    EXPECT_EQ(At(98, 49), 0u);
    EXPECT_EQ(At(101, 49), 0u);

    EXPECT_EQ(At(146, 48), red);
    EXPECT_EQ(At(149, 51), red);
    EXPECT_EQ(At(150, 48), blue);
    EXPECT_EQ(At(153, 51), blue);
    EXPECT_EQ(At(145, 50), 0u);
    EXPECT_EQ(At(154, 50), 0u);
    EXPECT_EQ(At(150, 47), 0u);
    EXPECT_EQ(At(150, 52), 0u);

    EXPECT_EQ(At(198, 49), blue);
    EXPECT_EQ(At(201, 49), red);
}

TEST_F(PlatformDrawTest, RotatedOddSizedImageHasItsMiddlePixelOnTheCentre)
{
    const Rgb k{0, 0, 0}, w{255, 255, 255};
    WriteBmp(dir.Path() / "plus.bmp", 3, 3, {k, w, k, w, w, w, k, w, k});
    const int plus = LoadGraphFile(File("plus.bmp").c_str());
    ASSERT_GT(plus, 0);
    DrawGraphRotated(50, 50, 1.0, 0.0, plus, 0, 0);
    DrawGraphRotated(80, 50, 1.0, std::numbers::pi / 2, plus, 0, 0);
    Flip();
    for (int cx : {50, 80})
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const bool lit = (dx == 0 && dy >= -1 && dy <= 1) || (dy == 0 && dx >= -1 && dx <= 1);
                EXPECT_EQ(At(cx + dx, 50 + dy), lit ? 0xFFFFu : 0u) << cx << ": " << dx << "," << dy;
            }
}

TEST_F(PlatformDrawTest, RotatedDrawClipsAtTheEdges)
{
    WriteBmp(dir.Path() / "dot.bmp", 8, 8, std::vector<Rgb>(64, Rgb{255, 255, 255}));
    const int img = LoadGraphFile(File("dot.bmp").c_str());
    for (int x : {-20, -3, 0, 319, 330})
        for (int y : {-20, -3, 0, 239, 250}) DrawGraphRotated(x, y, 3.0, 0.7, img, 0, 0);
    Flip();
    EXPECT_EQ(At(0, 0), 0xFFFFu);
    EXPECT_EQ(At(319, 239), 0xFFFFu);
    EXPECT_EQ(At(160, 120), 0u);
}

TEST_F(PlatformDrawTest, DrawableImageStretchedOntoA640Screen)
{
    SetScreenMode(640, 480, 16, 60);
    SetDrawableGraphFlag(1);
    const int frame = CreateBlankGraph(320, 240);
    SetDrawableGraphFlag(0);
    const int plain = CreateBlankGraph(8, 8);
    ASSERT_GT(frame, 0);
    EXPECT_EQ(SetDrawTarget(plain), -1);
    ASSERT_EQ(SetDrawTarget(frame), 0);
    ClearDrawTarget();
    const unsigned white = MakeColor(255, 255, 255);
    DrawDot(0, 0, white);
    DrawRectBox(319, 239, 320, 240, white, 1);
    DrawDot(100, 50, white);
    SetDrawTarget(BackBuffer);
    DrawGraphStretched(0, 0, 640, 480, frame, 0);
    Flip();
    const int lit[][2] = {{0, 0}, {1, 1}, {638, 478}, {639, 479}, {200, 100}, {201, 101}};
    for (const auto& p : lit) EXPECT_EQ(At(p[0], p[1]), white) << p[0] << "," << p[1];
    const int dark[][2] = {{2, 0}, {0, 2}, {637, 479}, {199, 100}, {202, 100}, {200, 102}};
    for (const auto& p : dark) EXPECT_EQ(At(p[0], p[1]), 0u) << p[0] << "," << p[1];
}

TEST_F(PlatformDrawTest, FlipKeepsTheShownFrameAndClearBlanksTheTarget)
{
    const unsigned red = MakeColor(255, 0, 0);
    DrawRectBox(0, 0, 320, 240, red, 1);
    Flip();
    EXPECT_EQ(testkit::FlipCount(), 1);
    ClearDrawTarget();
    DrawDot(5, 5, MakeColor(0, 255, 0));
    EXPECT_EQ(At(5, 5), red);  // not shown until the next flip
    Flip();
    EXPECT_EQ(testkit::FlipCount(), 2);
    EXPECT_EQ(At(5, 5), MakeColor(0, 255, 0));
    EXPECT_EQ(At(6, 6), 0u);
}

TEST_F(PlatformDrawTest, SavedPngLoadsBackToTheSameFrame)
{
    DrawRectBox(10, 10, 30, 20, MakeColor(245, 64, 64), 1);
    DrawDot(319, 239, MakeColor(0, 255, 255));
    Flip();
    ASSERT_TRUE(testkit::SavePng(File("frame.png").c_str()));
    const int img = LoadGraphFile(File("frame.png").c_str());
    ASSERT_GT(img, 0);
    ClearDrawTarget();
    Flip();
    DrawGraphAt(0, 0, img, 0);
    Flip();
    EXPECT_EQ(At(10, 10), MakeColor(245, 64, 64));
    EXPECT_EQ(At(29, 19), MakeColor(245, 64, 64));
    EXPECT_EQ(At(30, 19), 0u);
    EXPECT_EQ(At(319, 239), MakeColor(0, 255, 255));
}

// A full disk fails the save, with the reason left in errno for the caller
// to name; the PNG library says nothing of its own.
TEST_F(PlatformDrawTest, SaveToAFullDiskFailsWithoutTheLibrarysOwnWords)
{
    // Noise, so that the picture does not fit in one write buffer and the
    // failure comes from inside the PNG library, not from the close.
    DrawNoise(12345);
    ::testing::internal::CaptureStderr();
    errno = 0;
    EXPECT_FALSE(testkit::SavePng("/dev/full"));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A picture is written beside its name and renamed into place once whole:
// one that fails partway leaves the earlier file as it was and nothing
// beside it. A new file gets the usual permissions, a replaced one keeps its
// own.
TEST_F(PlatformDrawTest, SaveThatFailsPartwayLeavesTheEarlierFile)
{
    DrawNoise(777);
    const std::string keep = dir.Write("keep.png", "the earlier picture");
    ASSERT_EQ(chmod(keep.c_str(), 0604), 0);
    {
        FileSizeLimit full(4096);
        errno = 0;
        EXPECT_FALSE(testkit::SavePng(keep.c_str()));
        EXPECT_EQ(errno, EFBIG);
    }
    const std::string now = ReadFile(keep);
    EXPECT_TRUE(now == "the earlier picture") << "the earlier file now holds " << now.size() << " other bytes";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"keep.png"});

    const mode_t umaskBefore = umask(027);
    EXPECT_TRUE(testkit::SavePng(File("new.png").c_str()));
    EXPECT_TRUE(testkit::SavePng(keep.c_str()));
    umask(umaskBefore);
    EXPECT_EQ(fs::status(File("new.png")).permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(keep).permissions(), fs::perms(0604));
    EXPECT_GT(fs::file_size(keep), 4096u);
}

TEST_F(PlatformDrawTest, PixelsOffOnlyRecords)
{
    testkit::SetPixels(false);
    WriteBmp(dir.Path() / "w.bmp", 3, 5, std::vector<Rgb>(15, Rgb{255, 255, 255}));
    const int img = LoadGraphFile(File("w.bmp").c_str());
    EXPECT_GT(img, 0);
    EXPECT_EQ(LoadGraphFile(File("none.bmp").c_str()), -1);
    DrawRectBox(0, 0, 320, 240, MakeColor(255, 255, 255), 1);
    DrawGraphAt(0, 0, img, 0);
    Flip();
    EXPECT_EQ(testkit::FlipCount(), 1);
    EXPECT_EQ(At(0, 0), 0u);
    EXPECT_EQ(testkit::CallsNamed("DrawRectBox").size(), 1u);
    EXPECT_EQ(testkit::CallsNamed("DrawGraphAt").size(), 1u);
}

}  // namespace

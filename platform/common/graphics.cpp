/*
 * Keeps the kit's pictures in one process-wide state: images under integer handles, the back
 * buffer sized to the screen, and the image that drawing goes to. Loading reads a file through
 * OpenDataFile and a bounded ReadWholeFile, has ReadPictureHeader judge it before any decoder sees
 * it, decodes with SDL_image, and packs the pixels to 565 with a mask of transparent pixels. A
 * failure at any step notes why for the file and yields -1, while success forgets an earlier note.
 * Draw calls resolve handles through FindImage and the current target.
 */
#include "platform/common/graphics.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/data_file.h"
#include "platform/common/picture_header.h"
#include "platform/common/report.h"
#include "platform/kit.h"

namespace kitcore {

namespace {

// Everything ResetGraphics restores; the defaults are the start-up state: a 640x480 screen, the
// back buffer as target, no key, and new blanks not drawable.
struct GraphicsState {
    int screenW = 640;
    int screenH = 480;
    Image back;
    // Images are only ever appended, so a handle stays valid until ResetGraphics replaces the
    // whole state.
    std::vector<std::unique_ptr<Image>> images;  // handle = index + 1
    int target = BackBuffer;
    bool drawable = false;
    bool hasKey = false;
    int keyR = 0, keyG = 0, keyB = 0;
};

GraphicsState& G()
{
    static GraphicsState g;
    return g;
}

void SizeBackBuffer()
{
    GraphicsState& g = G();
    // Only a change of size reallocates, clearing to 0, so calling this before every access keeps
    // the back buffer's pixels while the size holds. From 640x480 to 320x240 it becomes 76800
    // zeroed pixels.
    if (g.back.width == g.screenW && g.back.height == g.screenH) return;
    g.back.width = g.screenW;
    g.back.height = g.screenH;
    g.back.px.assign(static_cast<size_t>(g.screenW) * g.screenH, 0);
    g.back.drawable = true;
}

int AddImage(std::unique_ptr<Image> img)
{
    G().images.push_back(std::move(img));
    // The size after the push is the new index + 1, so the first image is handle 1 and 0 is never
    // a handle.
    return static_cast<int>(G().images.size());
}

// Why a header says no, for the line that names the file.
std::string HeaderProblem(const PictureHeader& h)
{
    switch (h.verdict) {
    case PictureHeader::NotPicture:
        return "it is not a PNG, BMP or JPEG picture";
    case PictureHeader::CutShort:
        return "it ends inside its header";
    case PictureHeader::TooLarge:
        return "it claims " + std::to_string(h.width) + "x" + std::to_string(h.height) + " pixels, more than the " +
               std::to_string(LargestPictureSide) + " a side the game can use";
    case PictureHeader::TooManyScans:
        return "it has more than " + std::to_string(MostJpegScans) +
               " scans, which would keep its decoder busy too long";
    case PictureHeader::TextPastBound:
        // The bound is shown in whole MiB by shifting out 20 bits, rounding down.
        return "its compressed text and colour profiles inflate to more than the " +
               std::to_string(MostPngInflatedText >> 20) + " MiB the game takes before its image data (" +
               std::to_string(h.inflated) + " bytes when it stopped)";
    case PictureHeader::ImageDataPastRows:
        return "its image data goes on past its " + std::to_string(h.width) + "x" + std::to_string(h.height) +
               " pixels";
    case PictureHeader::Refused:
        return h.refusal.empty() ? "its decoder refused its header without a reason" : h.refusal;
    case PictureHeader::Usable:
        break;
    }
    return {};
}

// Decodes the bytes that were sized, with the decoder of the format their
// header gave.
SDL_Surface* DecodeBytes(const std::vector<unsigned char>& bytes, PictureFormat format)
{
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return nullptr;
    // ReadPictureHeader gives Usable only for PNG, BMP or JPEG, so the last arm is the BMP reader,
    // and the decoder is the one whose header already passed.
    SDL_Surface* raw = format == PictureFormat::Png    ? IMG_LoadPNG_RW(rw)
                       : format == PictureFormat::Jpeg ? IMG_LoadJPG_RW(rw)
                                                       : IMG_LoadBMP_RW(rw);
    // The _RW loaders leave their source open, so it is closed here whatever they returned.
    SDL_RWclose(rw);
    return raw;
}

// Decodes a file into RGB565 with the transparent color marked; on failure
// the reason is noted for the file.
bool Decode(const char* file, Image& out)
{
    if (file == nullptr) return false;
    std::FILE* stream = OpenDataFile(file);
    // OpenDataFile has already noted why, so nothing is noted here.
    if (stream == nullptr) return false;
    std::vector<unsigned char> bytes;
    // ReadWholeFile closes the stream, so the failure paths below have no file to close.
    const std::string unread = ReadWholeFile(stream, LargestPictureFile, "picture", bytes);
    if (!unread.empty()) {
        NoteUnusable(file, unread);
        return false;
    }
    const PictureHeader header = ReadPictureHeader(bytes.data(), bytes.size());
    if (header.verdict != PictureHeader::Usable) {
        NoteUnusable(file, HeaderProblem(header));
        return false;
    }
    SDL_ClearError();  // so that a refusal is told in the decoder's words, not older ones
    SDL_Surface* raw = DecodeBytes(bytes, header.format);
    if (raw == nullptr) {
        NoteUnusable(file, SdlSays());
        return false;
    }
    // Every source format becomes one 32-bit pixel with alpha in the top byte, so the loop below
    // reads all formats the same way.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (s == nullptr) {
        NoteUnusable(file, SdlSays());
        return false;
    }
    const GraphicsState& g = G();
    out.width = s->w;
    out.height = s->h;
    out.px.resize(static_cast<size_t>(s->w) * s->h);
    out.keyed.assign(out.px.size(), 0);
    bool anyKeyed = false;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                                static_cast<size_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const uint32_t p = row[x];
            const int a = p >> 24, r = (p >> 16) & 255, gr = (p >> 8) & 255, b = p & 255;
            const size_t i = static_cast<size_t>(y) * s->w + x;
            out.px[i] = Pack565(r, gr, b);
            // A pixel is transparent when fully clear or when it equals the key exactly: with the
            // key 255,0,255, 0xFFFF00FF unpacks to r 255, gr 0, b 255 and is keyed.
            if (a == 0 || (g.hasKey && r == g.keyR && gr == g.keyG && b == g.keyB)) {
                out.keyed[i] = 1;
                anyKeyed = true;
            }
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    // An empty mask means no pixel is transparent; LoadTiles relies on this to skip mask work.
    if (!anyKeyed) out.keyed.clear();
    // Success wipes a note left by an earlier failed load of the same file.
    ForgetNote(file);
    return true;
}

}  // namespace

Image* FindImage(int handle)
{
    const auto& images = G().images;
    if (handle <= 0 || handle > static_cast<int>(images.size())) return nullptr;
    return images[handle - 1].get();
}

void ResetGraphics()
{
    GraphicsState& g = G();
    // Replacing the state frees every image, so Image pointers taken earlier must not be used
    // after this.
    g = GraphicsState{};
    SetBlend(BlendNormal, 255);
}

void SetScreenSize(int width, int height)
{
    if (width <= 0 || height <= 0) return;
    G().screenW = width;
    G().screenH = height;
    SizeBackBuffer();
}

int ScreenWidth()
{
    return G().screenW;
}
int ScreenHeight()
{
    return G().screenH;
}

Image& BackBufferImage()
{
    SizeBackBuffer();
    return G().back;
}

std::string LocalPath(const char* file)
{
    // A null name gives an empty path; sound\\x.ogg becomes sound/x.ogg.
    std::string p = file ? file : "";
    for (size_t i = 0; i < p.size(); ++i) {
        // A double-byte character keeps both bytes: ソ is 0x83 0x5C.
        if (IsSjisLeadByte(static_cast<unsigned char>(p[i])) && i + 1 < p.size())
            ++i;
        else if (p[i] == '\\')
            p[i] = '/';
    }
    return p;
}

void SetTransparentKey(int red, int green, int blue)
{
    GraphicsState& g = G();
    g.hasKey = true;
    // Each part keeps its low 8 bits, so 256 becomes 0. The key is applied when decoding, so only
    // images loaded afterwards use it.
    g.keyR = red & 255;
    g.keyG = green & 255;
    g.keyB = blue & 255;
}

void SetDrawableFlag(int flag)
{
    // Only CreateBlank reads this, so it decides whether blanks made from now on can become
    // targets.
    G().drawable = flag != 0;
}

int LoadImage(const char* file)
{
    auto img = std::make_unique<Image>();
    if (!Decode(file, *img)) return -1;
    return AddImage(std::move(img));
}

int LoadTiles(const char* file, int count, int across, int down, int width, int height, int* handles)
{
    // count may not exceed the cells of the across by down grid; failing here fills no handle.
    if (count <= 0 || across <= 0 || down <= 0 || width <= 0 || height <= 0 || count > across * down ||
        handles == nullptr)
        return -1;
    Image sheet;
    if (!Decode(file, sheet)) return -1;
    // The sheet needs a full row of across tiles and as many rows as count needs, rounded up:
    // count 10, across 4 and 16x16 tiles need 9/4+1 = 3 rows, so at least 64x48.
    if (sheet.width < across * width || sheet.height < ((count - 1) / across + 1) * height) {
        NoteUnusable(file, "it is " + std::to_string(sheet.width) + "x" + std::to_string(sheet.height) +
                               " pixels, too small for its tiles");
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        // Tiles run left to right, then down: with across 4 and 16x16 tiles, tile 5 starts at
        // 16,16.
        const int ox = (i % across) * width, oy = (i / across) * height;
        auto tile = std::make_unique<Image>();
        tile->width = width;
        tile->height = height;
        tile->px.resize(static_cast<size_t>(width) * height);
        // A tile gets a mask only if the sheet has one, and keeps it only if its own region has a
        // keyed pixel.
        if (!sheet.keyed.empty()) tile->keyed.resize(tile->px.size());
        bool anyKeyed = false;
        for (int y = 0; y < height; ++y) {
            const size_t s = static_cast<size_t>(oy + y) * sheet.width + ox;
            const size_t d = static_cast<size_t>(y) * width;
            std::copy(&sheet.px[s], &sheet.px[s] + width, &tile->px[d]);
            if (!sheet.keyed.empty()) {
                std::copy(&sheet.keyed[s], &sheet.keyed[s] + width, &tile->keyed[d]);
                for (int x = 0; x < width; ++x) anyKeyed |= tile->keyed[d + x] != 0;
            }
        }
        if (!anyKeyed) tile->keyed.clear();
        // Handles are appended in order, so one call's tiles get consecutive handles.
        handles[i] = AddImage(std::move(tile));
    }
    return 0;
}

int CreateBlank(int width, int height)
{
    if (width <= 0 || height <= 0) return -1;
    auto img = std::make_unique<Image>();
    img->width = width;
    img->height = height;
    img->px.assign(static_cast<size_t>(width) * height, 0);
    img->drawable = G().drawable;
    return AddImage(std::move(img));
}

int SelectTarget(int handle)
{
    if (handle == BackBuffer) {
        G().target = BackBuffer;
        return 0;
    }
    Image* img = FindImage(handle);
    // Only drawable images can be targets; on -1 the previous target stays.
    if (img == nullptr || !img->drawable) return -1;
    G().target = handle;
    return 0;
}

Image* Target()
{
    if (G().target == BackBuffer) return &BackBufferImage();
    return FindImage(G().target);
}

void DrawAt(int x, int y, int handle, int transparent)
{
    Image* src = FindImage(handle);
    Image* dst = Target();
    if (src && dst && src != dst) Blit(*dst, x, y, *src, transparent != 0);
}

void DrawStretched(int x1, int y1, int x2, int y2, int handle, int transparent)
{
    Image* src = FindImage(handle);
    Image* dst = Target();
    if (src && dst && src != dst) BlitStretched(*dst, x1, y1, x2, y2, *src, transparent != 0);
}

void DrawRotated(int x, int y, double scale, double angle, int handle, int transparent, int mirrored)
{
    Image* src = FindImage(handle);
    Image* dst = Target();
    if (src && dst && src != dst) BlitRotated(*dst, x, y, scale, angle, *src, transparent != 0, mirrored != 0);
}

void DrawBox(int x1, int y1, int x2, int y2, unsigned int color, int fill)
{
    Image* dst = Target();
    if (dst == nullptr) return;
    // Only the low 16 bits of color are used, as one 565 pixel.
    if (fill)
        FillBox(*dst, x1, y1, x2, y2, static_cast<uint16_t>(color));
    else
        OutlineBox(*dst, x1, y1, x2, y2, static_cast<uint16_t>(color));
}

void DrawPoint(int x, int y, unsigned int color)
{
    if (Image* dst = Target()) PutDot(*dst, x, y, static_cast<uint16_t>(color));
}

void ClearTarget()
{
    if (Image* dst = Target()) Clear(*dst);
}

}  // namespace kitcore

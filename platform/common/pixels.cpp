/*
 * Software drawing onto RGB565 Images, where every draw clips to the target and then writes each
 * pixel through Put. One shared blend state, set by SetBlend, decides whether a pixel is copied or
 * mixed by Mix with the one beneath it. Each draw copies that state once before its loops, so a
 * SetBlend call takes effect on the next draw. The blits skip keyed source pixels only when
 * transparency is asked for and the source has a key mask.
 */
#include "platform/common/pixels.h"

#include <algorithm>
#include <cmath>

#include "platform/kit.h"

namespace kitcore {

namespace {

struct Blend {
    int mode = BlendNormal;
    int factor = 255;  // 0..255
};
// The one blend state for every draw in the process.
Blend gBlend;

// Widens each channel to 0..255, combines them and packs them again. For example, white over black
// with alpha 128 gives red 128, which packs to 16 of 31.
inline uint16_t Mix(uint16_t dst, uint16_t src, const Blend& b)
{
    switch (b.mode) {
    case BlendAlpha: {
        // Each term rounds down on its own, so f = 128 mixing 255 with 255 gives 128 + 127 = 255,
        // not 256.
        int f = b.factor, g = 255 - f;
        int r = (Red8(src) * f) / 255 + (Red8(dst) * g) / 255;
        int gr = (Green8(src) * f) / 255 + (Green8(dst) * g) / 255;
        int bl = (Blue8(src) * f) / 255 + (Blue8(dst) * g) / 255;
        return Pack565(r, gr, bl);
    }
    case BlendAdd: {
        int f = b.factor;
        // Each sum is capped at 255, so Pack565 never shifts a channel past its field.
        int r = std::min(255, Red8(dst) + (Red8(src) * f) / 255);
        int gr = std::min(255, Green8(dst) + (Green8(src) * f) / 255);
        int bl = std::min(255, Blue8(dst) + (Blue8(src) * f) / 255);
        return Pack565(r, gr, bl);
    }
    default:
        // SetBlend stores no other mode, so this is only the normal case.
        return src;
    }
}

// Writes one pixel under the current blend; the caller has clipped.
inline void Put(uint16_t& d, uint16_t s, const Blend& b)
{
    d = b.mode == BlendNormal ? s : Mix(d, s, b);
}

}  // namespace

void SetBlend(int mode, int factor)
{
    // An unknown mode falls back to normal, and the factor is clamped so Mix stays within 0..255.
    gBlend.mode = (mode == BlendAlpha || mode == BlendAdd) ? mode : BlendNormal;
    gBlend.factor = std::clamp(factor, 0, 255);
}

void Clear(Image& dst)
{
    std::fill(dst.px.begin(), dst.px.end(), uint16_t{0});
}

void PutDot(Image& dst, int x, int y, uint16_t color)
{
    if (x < 0 || y < 0 || x >= dst.width || y >= dst.height) return;
    // The index is computed in size_t, so y * width cannot overflow int.
    Put(dst.px[static_cast<size_t>(y) * dst.width + x], color, gBlend);
}

// The box is half-open, with x2 and y2 excluded. For example, (-5, 0, 3, 2) on a 10-wide target
// fills columns 0..2 of rows 0..1.
void FillBox(Image& dst, int x1, int y1, int x2, int y2, uint16_t color)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, dst.width);
    y2 = std::min(y2, dst.height);
    if (x1 >= x2 || y1 >= y2) return;
    const Blend b = gBlend;
    for (int y = y1; y < y2; ++y) {
        uint16_t* row = &dst.px[static_cast<size_t>(y) * dst.width];
        if (b.mode == BlendNormal) {
            std::fill(row + x1, row + x2, color);
        } else {
            for (int x = x1; x < x2; ++x) Put(row[x], color, b);
        }
    }
}

void OutlineBox(Image& dst, int x1, int y1, int x2, int y2, uint16_t color)
{
    // Sides cover only the rows between top and bottom. A 2-tall box gets top and bottom rows and
    // no sides. A 1-wide box gets no right side, since that column would repeat the left one.
    if (x1 >= x2 || y1 >= y2) return;
    // Each border pixel once, so blended outlines have even corners.
    FillBox(dst, x1, y1, x2, y1 + 1, color);
    if (y2 - 1 > y1) FillBox(dst, x1, y2 - 1, x2, y2, color);
    if (y2 - y1 > 2) {
        FillBox(dst, x1, y1 + 1, x1 + 1, y2 - 1, color);
        if (x2 - 1 > x1) FillBox(dst, x2 - 1, y1 + 1, x2, y2 - 1, color);
    }
}

void Blit(Image& dst, int x, int y, const Image& src, bool transparent)
{
    // This finds the visible part of the source. For example, x = -3 on a 10-wide target with an
    // 8-wide source gives columns 3..7, drawn at 0..4.
    int sx0 = std::max(0, -x), sy0 = std::max(0, -y);
    int sx1 = std::min(src.width, dst.width - x), sy1 = std::min(src.height, dst.height - y);
    if (sx0 >= sx1 || sy0 >= sy1) return;
    const Blend b = gBlend;
    const bool skip = transparent && !src.keyed.empty();
    for (int sy = sy0; sy < sy1; ++sy) {
        const size_t srow = static_cast<size_t>(sy) * src.width;
        uint16_t* drow = &dst.px[static_cast<size_t>(y + sy) * dst.width + x];
        // With nothing to skip or mix, each row is a straight copy.
        if (!skip && b.mode == BlendNormal) {
            std::copy(&src.px[srow + sx0], &src.px[srow + sx1], drow + sx0);
            continue;
        }
        for (int sx = sx0; sx < sx1; ++sx) {
            if (skip && src.keyed[srow + sx]) continue;
            Put(drow[sx], src.px[srow + sx], b);
        }
    }
}

void BlitStretched(Image& dst, int x1, int y1, int x2, int y2, const Image& src, bool transparent)
{
    // Reversed corners mirror the picture on that axis.
    if (x1 == x2 || y1 == y2 || src.width <= 0 || src.height <= 0) return;
    const bool flipX = x2 < x1, flipY = y2 < y1;
    if (flipX) std::swap(x1, x2);
    if (flipY) std::swap(y1, y2);
    const int w = x2 - x1, h = y2 - y1;
    const int cx1 = std::max(x1, 0), cy1 = std::max(y1, 0);
    const int cx2 = std::min(x2, dst.width), cy2 = std::min(y2, dst.height);
    if (cx1 >= cx2 || cy1 >= cy2) return;
    const Blend b = gBlend;
    const bool skip = transparent && !src.keyed.empty();
    for (int y = cy1; y < cy2; ++y) {
        // Nearest sample, computed in 64 bits. For example, h = 4 with a 2-row source reads rows
        // 0, 0, 1, 1.
        int sy = static_cast<int>(static_cast<long long>(y - y1) * src.height / h);
        if (flipY) sy = src.height - 1 - sy;
        const size_t srow = static_cast<size_t>(sy) * src.width;
        uint16_t* drow = &dst.px[static_cast<size_t>(y) * dst.width];
        for (int x = cx1; x < cx2; ++x) {
            int sx = static_cast<int>(static_cast<long long>(x - x1) * src.width / w);
            if (flipX) sx = src.width - 1 - sx;
            if (skip && src.keyed[srow + sx]) continue;
            Put(drow[x], src.px[srow + sx], b);
        }
    }
}

void BlitRotated(Image& dst, double cx, double cy, double scale, double angle, const Image& src, bool transparent,
                 bool mirrored)
{
    // The negated test also rejects a NaN scale.
    if (!(scale > 0.0) || src.width <= 0 || src.height <= 0) return;
    // An odd size puts its middle pixel on (cx, cy), as an unturned draw at
    // (cx - w / 2, cy - h / 2) would; samples then fall on source pixel
    // centres instead of their edges.
    cx += (src.width & 1) * 0.5;
    cy += (src.height & 1) * 0.5;
    const double c = std::cos(angle), s = std::sin(angle);
    const double hw = src.width * scale * 0.5, hh = src.height * scale * 0.5;
    // These are the half extents of the turned picture's bounding box. A quarter turn (c = 0, s =
    // 1) swaps them.
    const double ex = std::fabs(c) * hw + std::fabs(s) * hh;
    const double ey = std::fabs(s) * hw + std::fabs(c) * hh;
    // One pixel of margin on each side covers rounding at the box edge.
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - ex)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - ey)) - 1);
    const int x1 = std::min(dst.width, static_cast<int>(std::ceil(cx + ex)) + 1);
    const int y1 = std::min(dst.height, static_cast<int>(std::ceil(cy + ey)) + 1);
    if (x0 >= x1 || y0 >= y1) return;
    // Each destination pixel centre, turned back into the source image.
    const double inv = 1.0 / scale;
    // Source coordinates advance by a constant step per destination pixel, so the inner loop only
    // adds.
    const double du = c * inv, dv = -s * inv;  // change per step in x
    const double halfW = src.width * 0.5, halfH = src.height * 0.5;
    const Blend b = gBlend;
    const bool skip = transparent && !src.keyed.empty();
    for (int y = y0; y < y1; ++y) {
        const double dy = y + 0.5 - cy;
        const double dx0 = x0 + 0.5 - cx;
        // The pixel centre's offset from (cx, cy) is turned back, scaled down, and moved so the
        // source centre sits at (halfW, halfH).
        double u = (c * dx0 + s * dy) * inv + halfW;
        double v = (-s * dx0 + c * dy) * inv + halfH;
        uint16_t* drow = &dst.px[static_cast<size_t>(y) * dst.width];
        for (int x = x0; x < x1; ++x, u += du, v += dv) {
            // This is tested before the int cast, since truncation would send -0.5 to column 0.
            if (u < 0.0 || v < 0.0) continue;
            int sx = static_cast<int>(u), sy = static_cast<int>(v);
            if (sx >= src.width || sy >= src.height) continue;
            if (mirrored) sx = src.width - 1 - sx;
            const size_t si = static_cast<size_t>(sy) * src.width + sx;
            if (skip && src.keyed[si]) continue;
            Put(drow[x], src.px[si], b);
        }
    }
}

// The mask holds w * h bytes row by row, and any nonzero byte inks. It clips like Blit.
void PaintMask(Image& dst, int x, int y, int w, int h, const uint8_t* mask, uint16_t color)
{
    const int mx0 = std::max(0, -x), my0 = std::max(0, -y);
    const int mx1 = std::min(w, dst.width - x), my1 = std::min(h, dst.height - y);
    const Blend b = gBlend;
    for (int my = my0; my < my1; ++my) {
        const uint8_t* mrow = mask + static_cast<size_t>(my) * w;
        uint16_t* drow = &dst.px[static_cast<size_t>(y + my) * dst.width + x];
        for (int mx = mx0; mx < mx1; ++mx)
            if (mrow[mx]) Put(drow[mx], color, b);
    }
}

}  // namespace kitcore

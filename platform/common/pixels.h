// RGB565 images and the software drawing that both backends share.
#pragma once

#include <cstdint>
#include <vector>

namespace kitcore {

// An image or a draw target: RGB565 pixels, row by row. `keyed` marks the
// pixels that had the transparent color when the image was loaded.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> px;
    std::vector<uint8_t> keyed;  // empty when no pixel is transparent
    bool drawable = false;
};

inline uint16_t Pack565(int r, int g, int b)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
// Channels of a 565 pixel widened to 0..255 (so 31 and 63 become 255).
inline int Red8(uint16_t c)
{
    int v = c >> 11;
    return (v << 3) | (v >> 2);
}
inline int Green8(uint16_t c)
{
    int v = (c >> 5) & 63;
    return (v << 2) | (v >> 4);
}
inline int Blue8(uint16_t c)
{
    int v = c & 31;
    return (v << 3) | (v >> 2);
}

// How new pixels meet the old ones: a BlendMode of the kit and its factor.
void SetBlend(int mode, int factor);

// Every draw clips to the target.
void Clear(Image& dst);
void PutDot(Image& dst, int x, int y, uint16_t color);
void FillBox(Image& dst, int x1, int y1, int x2, int y2, uint16_t color);
void OutlineBox(Image& dst, int x1, int y1, int x2, int y2, uint16_t color);
void Blit(Image& dst, int x, int y, const Image& src, bool transparent);
void BlitStretched(Image& dst, int x1, int y1, int x2, int y2, const Image& src, bool transparent);
void BlitRotated(Image& dst, double cx, double cy, double scale, double angle, const Image& src, bool transparent,
                 bool mirrored);
// A one-bit coverage mask (1 = ink) drawn in one color.
void PaintMask(Image& dst, int x, int y, int w, int h, const uint8_t* mask, uint16_t color);

}  // namespace kitcore

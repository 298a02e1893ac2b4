#pragma once
// An ARGB image drawn in code: filled rectangles, rounded boxes, discs,
// triangles, gradients and text, blended with their alpha, then written as a
// DDS file. The generated art of the tables is made with it.

#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace assetgen {

using platform::gfx::Color;
using platform::gfx::Rect;

class ImageCanvas {
public:
    ImageCanvas(int32_t width, int32_t height, Color background = 0);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    const std::vector<uint32_t>& pixels() const { return m_pixels; }
    uint32_t at(int32_t x, int32_t y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }

    void blend(int32_t x, int32_t y, Color color);
    void fill(const Rect& r, Color color);
    void frame(const Rect& r, Color color, int32_t thickness = 1);
    // A box with corners rounded to radius, shading from color at the top to
    // bottom at the bottom (one colour when bottom is 0).
    void roundBox(const Rect& r, int32_t radius, Color color, Color bottom = 0);
    void disc(float cx, float cy, float radius, Color color);
    void triangle(float x0, float y0, float x1, float y1, float x2, float y2, Color color);
    // From top colour to bottom colour.
    void verticalGradient(const Rect& r, Color top, Color bottom);
    // UTF-8 text in rect with the kDt* format; a bold face when bold. False
    // when no font could be found (the image is left without the text).
    bool text(const Rect& r, std::string_view utf8, uint32_t format, Color color, int32_t pixelHeight,
              bool bold = false);

    std::vector<uint8_t> toDds() const;
    // Baseline JPEG of the colour channels (alpha dropped), quality 1-100.
    std::vector<uint8_t> toJpeg(int quality = 92) const;

private:
    int32_t m_width, m_height;
    std::vector<uint32_t> m_pixels;
};

// A colour with its alpha replaced.
constexpr Color withAlpha(Color c, uint32_t alpha) { return (alpha << 24) | (c & 0xFFFFFF); }

}

/*
 * Rasterises simple shapes into a row-major array of 32-bit ARGB pixels and encodes the result as
 * DDS or JPEG. The shapes all end in blend, which clips and composes a single pixel, so their
 * coordinates may run off the canvas. Text is the exception: the font writes into the pixel array
 * itself. Rectangles are half-open, with right and bottom naming the first column and row outside.
 */
#include "ImageCanvas.h"

#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/NullDevice.h"
#include "foundation/core/Utf8.h"
#include "platform/ui/GfxFont.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace assetgen {

namespace {

// Fonts are made once per size and weight on a device that draws nothing:
// only their glyph rasters are used.
platform::gfx::GfxFont* fontFor(int32_t pixelHeight, bool bold)
{
    // Declared before the fonts made on it, so at exit the fonts are destroyed first.
    static platform::gfx::NullDevice device{platform::gfx::PresentParameters{}};
    static std::map<std::pair<int32_t, bool>, std::unique_ptr<platform::gfx::GfxFont>> fonts;
    auto key = std::make_pair(pixelHeight, bold);
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        std::unique_ptr<platform::gfx::GfxFont> made;
        if (platform::gfx::GfxFont::create(&device, pixelHeight, bold ? 700 : 400, false, u"Arial", made)
            != platform::gfx::kOk)
            made.reset();
        // A failed creation is stored too, as null, so later calls for the same size and weight
        // return null without trying again.
        it = fonts.emplace(key, std::move(made)).first;
    }
    return it->second.get();
}

// The colour step of n toward b from a.
Color mix(Color a, Color b, int32_t step, int32_t steps)
{
    Color c = 0;
    for (int shift : {0, 8, 16, 24}) {
        const auto x = static_cast<int32_t>((a >> shift) & 0xFF), y = static_cast<int32_t>((b >> shift) & 0xFF);
        // Signed arithmetic lets a channel fall as well as rise: from 90 to 46 at step 384 of 767
        // gives 90 - 22 = 68. Alpha is mixed like the colours, and steps must not be 0.
        c |= static_cast<uint32_t>(x + (y - x) * step / steps) << shift;
    }
    return c;
}

// Turns the distance inside an edge into the covered share of a pixel: half a pixel or more inside
// gives 1, on the edge 0.5, half a pixel or more outside 0.
float edgeCoverage(float distanceInside) { return std::clamp(distanceInside + 0.5f, 0.0f, 1.0f); }

}

// Sizes below 1 become 1, so there is at least one pixel. The pixel count reads the corrected
// members, which relies on their being declared before m_pixels.
ImageCanvas::ImageCanvas(int32_t width, int32_t height, Color background)
    : m_width(std::max(1, width)), m_height(std::max(1, height)), m_pixels(size_t(m_width) * size_t(m_height), background)
{
}

void ImageCanvas::blend(int32_t x, int32_t y, Color color)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    const uint32_t a = color >> 24;
    if (a == 0)
        return;
    uint32_t& dst = m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
    if (a == 255) {
        dst = color;
        return;
    }
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const uint32_t sc = (color >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
        // Adding 127 rounds to the nearest value: white at alpha 128 over opaque black gives 128
        // in each channel. The alpha below becomes 128 + 127 = 255, so an opaque canvas stays
        // opaque.
        out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
    }
    dst = out | ((a + (dst >> 24) * (255 - a) / 255) << 24);
}

void ImageCanvas::fill(const Rect& r, Color color)
{
    // An empty or inverted rectangle draws nothing, as the loops do not start.
    for (int32_t y = std::max(0, r.top); y < std::min(m_height, r.bottom); ++y)
        for (int32_t x = std::max(0, r.left); x < std::min(m_width, r.right); ++x)
            blend(x, y, color);
}

void ImageCanvas::frame(const Rect& r, Color color, int32_t t)
{
    fill({r.left, r.top, r.right, r.top + t}, color);
    fill({r.left, r.bottom - t, r.right, r.bottom}, color);
    // The sides stop short of the top and bottom strips, so a translucent colour is not blended
    // twice at the corners.
    fill({r.left, r.top + t, r.left + t, r.bottom - t}, color);
    fill({r.right - t, r.top + t, r.right, r.bottom - t}, color);
}

void ImageCanvas::roundBox(const Rect& r, int32_t radius, Color color, Color bottom)
{
    radius = std::max(0, std::min({radius, r.width() / 2, r.height() / 2}));
    // Makes the last row reach the bottom colour exactly; the minimum of 1 keeps mix from dividing
    // by zero for a box one row high.
    const int32_t h = std::max(1, r.height() - 1);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const Color row = bottom ? mix(color, bottom, y - r.top, h) : color;
        for (int32_t x = r.left; x < r.right; ++x) {
            // Distance from the nearest corner centre, for the pixels of the corners.
            const float cx = static_cast<float>(std::clamp(x, r.left + radius, r.right - 1 - radius));
            // Clamping leaves pixels of the straight parts where they are, at distance 0. With
            // radius 6 and the box at (0, 0), pixel (0, 0) is 8.49 from the centre (6, 6) and is
            // not drawn, while (2, 2) is 5.66 away and gets a coverage of 0.84.
            const float cy = static_cast<float>(std::clamp(y, r.top + radius, r.bottom - 1 - radius));
            const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
            const float cover = edgeCoverage(static_cast<float>(radius) - d);
            if (cover > 0)
                blend(x, y, withAlpha(row, static_cast<uint32_t>(static_cast<float>(row >> 24) * cover)));
        }
    }
}

void ImageCanvas::disc(float cx, float cy, float radius, Color color)
{
    // The margin of one pixel takes in the soft edge, which reaches half a pixel past the radius.
    for (auto y = static_cast<int32_t>(cy - radius - 1); y <= static_cast<int32_t>(cy + radius + 1); ++y)
        for (auto x = static_cast<int32_t>(cx - radius - 1); x <= static_cast<int32_t>(cx + radius + 1); ++x) {
            // Measured from the middle of the pixel: for a radius of 3.2 about (17, 17), pixel
            // (20, 17) is 3.54 away and gets a coverage of 0.16.
            const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            const float cover = edgeCoverage(radius - d);
            if (cover > 0)
                blend(x, y, withAlpha(color, static_cast<uint32_t>(static_cast<float>(color >> 24) * cover)));
        }
}

void ImageCanvas::triangle(float x0, float y0, float x1, float y1, float x2, float y2, Color color)
{
    // Twice the signed area. Dividing the weights by it cancels the sign, so the corners may be
    // given in either direction; corners on one line give 0 and draw nothing.
    const float area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (area == 0)
        return;
    const auto minX = static_cast<int32_t>(std::floor(std::min({x0, x1, x2})));
    const auto maxX = static_cast<int32_t>(std::ceil(std::max({x0, x1, x2})));
    const auto minY = static_cast<int32_t>(std::floor(std::min({y0, y1, y2})));
    const auto maxY = static_cast<int32_t>(std::ceil(std::max({y0, y1, y2})));
    for (int32_t y = minY; y <= maxY; ++y)
        for (int32_t x = minX; x <= maxX; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float w0 = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) / area;
            const float w1 = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) / area;
            const float w2 = 1 - w0 - w1;
            // The weights are all non-negative inside the triangle and on its border. A pixel is
            // painted whole or not at all, so the edges are hard, unlike those of disc and
            // roundBox.
            if (w0 >= 0 && w1 >= 0 && w2 >= 0)
                blend(x, y, color);
        }
}

void ImageCanvas::verticalGradient(const Rect& r, Color top, Color bottom)
{
    const int32_t h = std::max(1, r.height() - 1);
    for (int32_t y = r.top; y < r.bottom; ++y)
        fill({r.left, y, r.right, y + 1}, mix(top, bottom, y - r.top, h));
}

bool ImageCanvas::text(const Rect& r, std::string_view utf8, uint32_t format, Color color, int32_t pixelHeight, bool bold)
{
    platform::gfx::GfxFont* font = fontFor(pixelHeight, bold);
    if (!font)
        return false;
    std::u16string wide = NzFoundation::utf8ToUtf16(utf8);
    // The font draws straight into m_pixels. The true result below says that a font was found, not
    // that the text fits the rectangle.
    font->drawTextToPixels(wide.c_str(), static_cast<int32_t>(wide.size()), r, format, color, m_pixels.data(), m_width,
                           m_height);
    return true;
}

std::vector<uint8_t> ImageCanvas::toJpeg(int quality) const
{
    std::vector<uint8_t> rgb;
    rgb.reserve(m_pixels.size() * 3);
    // No background is blended in, so a transparent pixel shows whatever colour it stores.
    for (uint32_t p : m_pixels)
        rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    std::vector<uint8_t> out;
    // The encoder hands over its output in pieces, so the callback appends. A lambda without
    // captures converts to a C function pointer and reaches the vector through context.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, m_width, m_height, 3, rgb.data(), quality);
    return out;
}

std::vector<uint8_t> ImageCanvas::toDds() const
{
    return platform::gfx::encodeDds(static_cast<uint32_t>(m_width), static_cast<uint32_t>(m_height), m_pixels.data());
}

}

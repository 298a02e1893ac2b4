/*
 * Computes the button image pixel by pixel: the rectangle a pixel falls in picks its layer, its
 * distance from the rounded edge sets the alpha, and its height shades it. Pixels outside both
 * rectangles stay fully transparent.
 */
#include "toolkit/CuDefaultTexture.h"

#include "platform/gfx/ImageDecoder.h"

#include <algorithm>
#include <cmath>

namespace {

// Alpha of a rounded rectangle at pixel (x, y): 1 inside, fading over one
// pixel at the edge.
float roundedCoverage(const CuTextureRect& r, float radius, float x, float y)
{
    // Finds the nearest point of the rectangle shrunk by the radius; the distance to it decides
    // the alpha. In the fill rectangle with radius 8, pixel (0, 20) is 8 away and gets 0.5, while
    // corner (0, 0) is about 11.3 away and gets 0.
    float cx = std::clamp(x, r.left + radius, r.right - 1 - radius);
    float cy = std::clamp(y, r.top + radius, r.bottom - 1 - radius);
    float d = std::hypot(x - cx, y - cy);
    return std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
}

uint32_t argb(float a, float r, float g, float b)
{
    auto c = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

}

std::vector<uint32_t> defaultTexturePixels()
{
    std::vector<uint32_t> px(kDefaultTextureWidth * kDefaultTextureHeight, 0);
    for (uint32_t y = 0; y < kDefaultTextureHeight; ++y)
        for (uint32_t x = 0; x < kDefaultTextureWidth; ++x) {
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            uint32_t& out = px[y * kDefaultTextureWidth + x];
            if (fy < kButtonFillRect.bottom && fx < kButtonFillRect.right) {
                // Fill: a grey gradient with a darker rim; tinted by the element colours.
                const CuTextureRect& r = kButtonFillRect;
                float a = roundedCoverage(r, 8.0f, fx, fy);
                float t = (fy - r.top) / float(r.bottom - r.top);
                // The rim is three pixels wide on the straight sides: columns 0 to 2 stay below
                // full coverage of the inset shape, column 3 reaches it.
                bool rim = roundedCoverage({r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, 6.0f, fx, fy) < 1.0f;
                float v = rim ? 0.45f : 0.85f - 0.25f * t;
                out = argb(a, v, v, v);
            } else if (fy < kButtonTopRect.bottom && fx >= kButtonTopRect.left && fx < kButtonTopRect.right) {
                // Top layer: a white gloss over the upper half.
                const CuTextureRect& r = kButtonTopRect;
                float a = roundedCoverage(r, 8.0f, fx, fy);
                float t = (fy - r.top) / float(r.bottom - r.top);
                // The gloss fades from 0.9 to 0.4 at half height and then stays at 0.4, so no step
                // shows.
                out = argb(a * (t < 0.5f ? 0.9f - t : 0.4f), 1, 1, 1);
            }
        }
    return px;
}

const std::vector<uint8_t>& defaultTextureDds()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint32_t> px = defaultTexturePixels();
        return platform::gfx::encodeDds(kDefaultTextureWidth, kDefaultTextureHeight, px.data());
    }();
    return bytes;
}

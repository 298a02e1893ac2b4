/*
 * Makes pictures from raw pixels or encoded bytes and shares them, unchanged once made, between
 * copies of the handle.
 */
#include "platform/controls/ControlImage.h"

#include "platform/gfx/ImageDecoder.h"

#include <atomic>

namespace platform::controls {

namespace {
// Starts at 1 because serial() returns 0 for an empty image.
std::atomic<uint64_t> g_nextSerial{1};
}

ControlImage::ControlImage(uint32_t width, uint32_t height, std::vector<uint32_t> argb)
{
    // Widened to size_t first, so the product does not wrap at 32 bits.
    if (width == 0 || height == 0 || argb.size() != size_t(width) * height)
        return;
    auto pixels = std::make_shared<Pixels>();
    pixels->width = width, pixels->height = height;
    pixels->argb = std::move(argb);
    pixels->serial = g_nextSerial++;
    m_pixels = std::move(pixels);
}

ControlImage ControlImage::fromEncoded(const void* data, size_t size)
{
    gfx::DecodedImage decoded;
    if (!gfx::decodeImage(data, size, decoded))
        return {};
    return ControlImage(decoded.width, decoded.height, std::move(decoded.argb));
}

const std::vector<uint32_t>& ControlImage::argb() const
{
    static const std::vector<uint32_t> none;
    return m_pixels ? m_pixels->argb : none;
}

}

#pragma once
// The picture of a bitmap button: 0xAARRGGBB pixels, rows top to bottom,
// shared by handle. Each image made gets its own serial, so the native layer
// can keep one texture per image and drop it when the image is gone.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::controls {

class ControlImage {
public:
    ControlImage() = default;
    // Pixels must hold width * height values; otherwise the image stays empty.
    ControlImage(uint32_t width, uint32_t height, std::vector<uint32_t> argb);
    // Decodes PNG, JPEG, BMP, TGA or DDS bytes; an empty image when they do not decode.
    static ControlImage fromEncoded(const void* data, size_t size);

    bool empty() const { return !m_pixels; }
    uint32_t width() const { return m_pixels ? m_pixels->width : 0; }
    uint32_t height() const { return m_pixels ? m_pixels->height : 0; }
    const std::vector<uint32_t>& argb() const;
    uint64_t serial() const { return m_pixels ? m_pixels->serial : 0; }

private:
    struct Pixels {
        uint32_t width = 0, height = 0;
        std::vector<uint32_t> argb;
        uint64_t serial = 0;
    };
    std::shared_ptr<const Pixels> m_pixels;
};

}

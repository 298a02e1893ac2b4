#pragma once
// A 2D texture of a device, shared by handle (TexturePtr). Backends derive from
// it; the pixels are kept only by the backend (GPU memory or, for the null
// device, nowhere).

#include "platform/gfx/GfxTypes.h"

#include <memory>

namespace platform::gfx {

class GfxTexture {
public:
    GfxTexture(uint32_t width, uint32_t height) : m_width(width), m_height(height) {}
    virtual ~GfxTexture() = default;
    GfxTexture(const GfxTexture&) = delete;
    GfxTexture& operator=(const GfxTexture&) = delete;

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }

protected:
    uint32_t m_width;
    uint32_t m_height;
};

using TexturePtr = std::shared_ptr<GfxTexture>;

}

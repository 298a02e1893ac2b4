#pragma once
// The OpenGL 3.3 core device. It draws into an offscreen frame (colour and
// depth-stencil of the back-buffer size); present() lays the frames of every
// device of the same top-level window into their windows' rectangles, in the
// windows' z-order, and swaps. A device with a redraw hook that is the
// opaque bottom layer of its window draws straight into the window instead. A frame is copied, or, for a device made with
// composeWithAlpha, drawn over what lies beneath by its premultiplied alpha.
// One shader program emulates the fixed-function pipeline: transforms,
// material, ambient and per-vertex diffuse lighting with up to four
// directional or point lights, vertex colours, texture stage 0 (select or
// modulate), alpha test and blending, depth and culling. GL never loses a device; reset()
// re-creates the offscreen frame at the new size.
//
// Debug builds check every GL call and log a failure with the call's name.

#include "platform/gfx/GfxDeviceBase.h"

#include <functional>
#include <memory>

namespace platform::window {
class Window;
}

namespace platform::gfx {

class GlDevice : public GfxDeviceBase {
public:
    // Use create(); the window must belong to a native top-level window.
    static GfxResult create(window::Window& window, PresentParameters& params, std::shared_ptr<IGfxDevice>& out);
    ~GlDevice() override;

    const char* backendName() const override { return "opengl"; }
    GfxResult testCooperativeLevel() override { return kOk; }
    GfxResult reset(PresentParameters& params) override;
    GfxResult clear(uint32_t flags, Color color, float z, uint32_t stencil) override;
    GfxResult beginScene() override;
    GfxResult endScene() override;
    GfxResult present() override;
    GfxResult createTextureFromMemory(const void* data, size_t size, TexturePtr& out, ImageInfo* info) override;
    GfxResult createTexture(uint32_t width, uint32_t height, const uint32_t* argb, TexturePtr& out) override;
    GfxResult updateTexture(GfxTexture& texture, const uint32_t* argb) override;
    GfxResult drawSubset(const GfxMesh& mesh, uint32_t attributeId) override;
    GfxResult drawPrimitiveUP(PrimitiveType type, const GfxVertex* vertices, uint32_t vertexCount,
                              bool pretransformed) override;
    GfxResult readBackBuffer(std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height) override;
    void setFrameArea(const Rect* area) override;
    bool drawsOnlyArea(Rect& area) override;
    bool canKeepLayer() const override { return true; }
    bool keepLayer() override;
    bool drawKeptLayer() override;
    bool hasKeptLayer() const override;
    void setRedrawHook(std::function<void()> hook) override;

    struct Impl;

private:
    GlDevice();
    std::unique_ptr<Impl> m_impl;
};

}

#pragma once
// The graphics device: one per view, the same model as the fixed-function API
// the toolkit was written against. Left-handed, row vectors; a frame is
// clear, beginScene, draws, endScene, present. A device can be lost (present
// reports kDeviceLost); testCooperativeLevel then says kDeviceLost until it can
// be reset, kDeviceNotReset once reset() may be called.
//
// Two implementations: the OpenGL 3.3 device (shaders emulate the fixed-function
// states; present lays the frame into the view's rectangle of its top-level
// window, see WindowPresent.h) and the recording null device for headless
// tests. Create devices with createDevice() (DeviceFactory.h).
//
// Threads: a device is used on the UI thread; callers serialise every use of a
// device with the device lock of the toolkit's device manager.

#include "platform/gfx/GfxMesh.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::gfx {

// A vertex of the immediate-mode draws used by sprites and dialogs. When the
// draw is pretransformed, position.x/y are pixels of the viewport (top-left
// origin) and position.z the depth; otherwise the vertex goes through the world,
// view and projection transforms.
struct GfxVertex {
    Vec3 position;
    Color color = 0xFFFFFFFF;
    Vec2 uv;
};

// Captures a device's states and transforms, and puts them back.
class IGfxStateBlock {
public:
    virtual ~IGfxStateBlock() = default;
    virtual GfxResult capture() = 0;
    virtual GfxResult apply() = 0;
};

class IGfxDevice {
public:
    virtual ~IGfxDevice() = default;

    virtual const char* backendName() const = 0;

    // Lifetime: lost and reset.
    virtual GfxResult testCooperativeLevel() = 0;
    // Width or height 0 take the window's current client size; the parameters
    // are updated with what was used.
    virtual GfxResult reset(PresentParameters& params) = 0;
    virtual const PresentParameters& presentParameters() const = 0;

    // Frame.
    virtual GfxResult clear(uint32_t flags, Color color, float z, uint32_t stencil) = 0;
    virtual GfxResult beginScene() = 0;
    virtual GfxResult endScene() = 0;
    virtual GfxResult present() = 0;
    // Limits the frame drawn next to area (pixels of the back buffer, top
    // left origin): the device may clear and draw only there and present()
    // may show only that rectangle, the rest staying as last presented. The
    // owner still draws the whole frame; where the device cannot keep the
    // rest, it draws and shows all of it. Null: the whole frame. Holds for
    // the frame drawn next, until its present().
    virtual void setFrameArea(const Rect* area) { (void)area; }
    // Whether the frame being drawn (opened by this call) draws only its
    // area, and that area.
    virtual bool drawsOnlyArea(Rect& area)
    {
        (void)area;
        return false;
    }
    // The kept layer: a copy of what the open frame drew so far, for later
    // frames of the same size to start from instead of drawing it again.
    // keepLayer() copies the frame's pixels into it (only the area of a frame
    // that draws only its area, the rest of the layer staying as it was);
    // drawKeptLayer() copies the layer back into the frame (the same part).
    // False where the device keeps none; a reset or a new size drops it.
    // canKeepLayer(): whether the device keeps layers at all.
    virtual bool canKeepLayer() const { return false; }
    virtual bool keepLayer() { return false; }
    virtual bool drawKeptLayer() { return false; }
    virtual bool hasKeptLayer() const { return false; }

    // States.
    virtual void setRenderState(RenderState state, uint32_t value) = 0;
    virtual uint32_t getRenderState(RenderState state) const = 0;
    virtual void setTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) = 0;
    virtual uint32_t getTextureStageState(uint32_t stage, TextureStageState type) const = 0;
    virtual void setSamplerState(uint32_t stage, SamplerState type, uint32_t value) = 0;
    virtual uint32_t getSamplerState(uint32_t stage, SamplerState type) const = 0;
    virtual void setTransform(TransformKind kind, const Matrix& matrix) = 0;
    virtual Matrix getTransform(TransformKind kind) const = 0;
    virtual void setViewport(const Viewport& viewport) = 0;
    virtual Viewport getViewport() const = 0;
    virtual void setMaterial(const Material& material) = 0;
    virtual Material getMaterial() const = 0;
    virtual void setLight(uint32_t index, const Light& light) = 0;
    virtual void lightEnable(uint32_t index, bool on) = 0;
    virtual void setTexture(uint32_t stage, TexturePtr texture) = 0;
    virtual TexturePtr getTexture(uint32_t stage) const = 0;
    // A block of the type (GfxDeviceBase.h says what each keeps), holding the
    // current values. Fails (with no block) when the device cannot make one,
    // and with kInvalidCall for a type that is none of the three.
    virtual GfxResult createStateBlock(StateBlockType type, std::unique_ptr<IGfxStateBlock>& out) = 0;

    // Resources. Textures from PNG, JPEG, BMP, TGA or uncompressed DDS bytes.
    virtual GfxResult createTextureFromMemory(const void* data, size_t size, TexturePtr& out, ImageInfo* info) = 0;
    // A texture from 0xAARRGGBB pixels, rows top to bottom.
    virtual GfxResult createTexture(uint32_t width, uint32_t height, const uint32_t* argb, TexturePtr& out) = 0;
    virtual GfxResult updateTexture(GfxTexture& texture, const uint32_t* argb) = 0;

    // Draws.
    virtual GfxResult drawSubset(const GfxMesh& mesh, uint32_t attributeId) = 0;
    virtual GfxResult drawPrimitiveUP(PrimitiveType type, const GfxVertex* vertices, uint32_t vertexCount,
                                      bool pretransformed) = 0;

    // The last presented frame as 0xAARRGGBB, rows top to bottom.
    virtual GfxResult readBackBuffer(std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height) = 0;

    // How the owner draws the frame it draws next again: clear, begin, the
    // same scene, end, and no present. Set before each such frame: the device
    // may then draw it straight into its window (keeping no copy) and calls
    // the hook when the frame is needed again: composed under a window that
    // appeared over it, or read back. A frame drawn without a hook set for it
    // is kept by the device itself. An empty function removes the hook;
    // remove it before the owner goes.
    virtual void setRedrawHook(std::function<void()>) {}
};

using DevicePtr = std::shared_ptr<IGfxDevice>;

}

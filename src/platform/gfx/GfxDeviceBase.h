#pragma once
// State keeping shared by the device backends: render, texture-stage and
// sampler states, transforms, viewport, material, lights and bound textures,
// with the usual initial values, and the state blocks of both backends.
// Backends read the stored state when they draw.
//
// What a state block keeps depends on its type:
// - All: every state, transform, the viewport, material, lights and textures.
// - PixelState: the raster, depth and blending render states (z, fill, alpha
//   test and blending, scissor), every texture-stage state, and every sampler
//   state but the displacement-map offset.
// - VertexState: the vertex-processing render states (cull mode, fog, lighting,
//   ambient, vertex colours, normalisation, material source), the lights and
//   which are on, the texture-coordinate stage states (kept by pixel blocks
//   too) and the displacement-map offset.
// Neither a pixel nor a vertex block keeps textures, transforms, the viewport
// or the material.

#include "platform/gfx/IGfxDevice.h"

#include <array>

namespace platform::gfx {

constexpr uint32_t kMaxTextureStages = 4;
constexpr uint32_t kMaxLights = 4;

struct GfxDeviceState {
    std::array<uint32_t, static_cast<size_t>(RenderState::Count)> renderStates{};
    std::array<std::array<uint32_t, static_cast<size_t>(TextureStageState::Count)>, kMaxTextureStages> stageStates{};
    std::array<std::array<uint32_t, static_cast<size_t>(SamplerState::Count)>, kMaxTextureStages> samplerStates{};
    Matrix world, view, projection;
    Viewport viewport;
    Material material;
    std::array<Light, kMaxLights> lights{};
    std::array<bool, kMaxLights> lightOn{};
    std::array<TexturePtr, kMaxTextureStages> textures{};

    void setDefaults();
};

class GfxDeviceBase : public IGfxDevice {
public:
    GfxDeviceBase();

    void setRenderState(RenderState state, uint32_t value) override;
    uint32_t getRenderState(RenderState state) const override;
    void setTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) override;
    uint32_t getTextureStageState(uint32_t stage, TextureStageState type) const override;
    void setSamplerState(uint32_t stage, SamplerState type, uint32_t value) override;
    uint32_t getSamplerState(uint32_t stage, SamplerState type) const override;
    void setTransform(TransformKind kind, const Matrix& matrix) override;
    Matrix getTransform(TransformKind kind) const override;
    void setViewport(const Viewport& viewport) override;
    Viewport getViewport() const override;
    void setMaterial(const Material& material) override;
    Material getMaterial() const override;
    void setLight(uint32_t index, const Light& light) override;
    void lightEnable(uint32_t index, bool on) override;
    void setTexture(uint32_t stage, TexturePtr texture) override;
    TexturePtr getTexture(uint32_t stage) const override;
    GfxResult createStateBlock(StateBlockType type, std::unique_ptr<IGfxStateBlock>& out) override;
    const PresentParameters& presentParameters() const override { return m_params; }

    const GfxDeviceState& state() const { return m_state; }
    // Copies the parts a state block of the type keeps from one state to another.
    static void copyState(const GfxDeviceState& from, GfxDeviceState& to, StateBlockType type);
    // Puts the parts of a saved state that a block of the type keeps back.
    void restoreState(const GfxDeviceState& saved, StateBlockType type) { copyState(saved, m_state, type); }

protected:
    // Called when a state block is about to be made; a backend refuses with a
    // failure code (the null device does so on request).
    virtual GfxResult canCreateStateBlock() { return kOk; }

    GfxDeviceState m_state;
    PresentParameters m_params;
};

}

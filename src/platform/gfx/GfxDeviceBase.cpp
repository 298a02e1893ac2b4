#include "platform/gfx/GfxDeviceBase.h"

namespace platform::gfx {

namespace {

size_t rsIndex(RenderState s) { return static_cast<size_t>(s); }

class StateBlock : public IGfxStateBlock {
public:
    explicit StateBlock(GfxDeviceBase& device) : m_device(device) { capture(); }
    GfxResult capture() override
    {
        m_saved = m_device.state();
        return kOk;
    }
    GfxResult apply() override
    {
        m_device.restoreState(m_saved);
        return kOk;
    }

private:
    GfxDeviceBase& m_device;
    GfxDeviceState m_saved;
};

}

void GfxDeviceState::setDefaults()
{
    renderStates.fill(0);
    renderStates[rsIndex(RenderState::ZEnable)] = 1;
    renderStates[rsIndex(RenderState::FillMode)] = kFillSolid;
    renderStates[rsIndex(RenderState::ZWriteEnable)] = 1;
    renderStates[rsIndex(RenderState::SrcBlend)] = kBlendOne;
    renderStates[rsIndex(RenderState::DestBlend)] = kBlendZero;
    renderStates[rsIndex(RenderState::CullMode)] = kCullCcw;
    renderStates[rsIndex(RenderState::ZFunc)] = kCmpLessEqual;
    renderStates[rsIndex(RenderState::AlphaFunc)] = kCmpAlways;
    renderStates[rsIndex(RenderState::Lighting)] = 1;
    renderStates[rsIndex(RenderState::ColorVertex)] = 1;
    renderStates[rsIndex(RenderState::DiffuseMaterialSource)] = 1;
    for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
        auto& t = stageStates[s];
        t.fill(0);
        t[static_cast<size_t>(TextureStageState::ColorOp)] = s == 0 ? kTopModulate : kTopDisable;
        t[static_cast<size_t>(TextureStageState::ColorArg1)] = kTaTexture;
        t[static_cast<size_t>(TextureStageState::ColorArg2)] = kTaCurrent;
        t[static_cast<size_t>(TextureStageState::AlphaOp)] = s == 0 ? kTopSelectArg1 : kTopDisable;
        t[static_cast<size_t>(TextureStageState::AlphaArg1)] = kTaTexture;
        t[static_cast<size_t>(TextureStageState::AlphaArg2)] = kTaCurrent;
        auto& sm = samplerStates[s];
        sm.fill(0);
        sm[static_cast<size_t>(SamplerState::AddressU)] = kAddressWrap;
        sm[static_cast<size_t>(SamplerState::AddressV)] = kAddressWrap;
        sm[static_cast<size_t>(SamplerState::MagFilter)] = kFilterPoint;
        sm[static_cast<size_t>(SamplerState::MinFilter)] = kFilterPoint;
        sm[static_cast<size_t>(SamplerState::MipFilter)] = kFilterNone;
        textures[s].reset();
    }
    world = view = projection = Matrix{};
    material = Material{};
    lights.fill(Light{});
    lightOn.fill(false);
}

GfxDeviceBase::GfxDeviceBase() { m_state.setDefaults(); }

void GfxDeviceBase::setRenderState(RenderState state, uint32_t value)
{
    if (rsIndex(state) < m_state.renderStates.size())
        m_state.renderStates[rsIndex(state)] = value;
}

uint32_t GfxDeviceBase::getRenderState(RenderState state) const
{
    return rsIndex(state) < m_state.renderStates.size() ? m_state.renderStates[rsIndex(state)] : 0;
}

void GfxDeviceBase::setTextureStageState(uint32_t stage, TextureStageState type, uint32_t value)
{
    if (stage < kMaxTextureStages && static_cast<size_t>(type) < m_state.stageStates[stage].size())
        m_state.stageStates[stage][static_cast<size_t>(type)] = value;
}

uint32_t GfxDeviceBase::getTextureStageState(uint32_t stage, TextureStageState type) const
{
    if (stage < kMaxTextureStages && static_cast<size_t>(type) < m_state.stageStates[stage].size())
        return m_state.stageStates[stage][static_cast<size_t>(type)];
    return 0;
}

void GfxDeviceBase::setSamplerState(uint32_t stage, SamplerState type, uint32_t value)
{
    if (stage < kMaxTextureStages && static_cast<size_t>(type) < m_state.samplerStates[stage].size())
        m_state.samplerStates[stage][static_cast<size_t>(type)] = value;
}

uint32_t GfxDeviceBase::getSamplerState(uint32_t stage, SamplerState type) const
{
    if (stage < kMaxTextureStages && static_cast<size_t>(type) < m_state.samplerStates[stage].size())
        return m_state.samplerStates[stage][static_cast<size_t>(type)];
    return 0;
}

void GfxDeviceBase::setTransform(TransformKind kind, const Matrix& matrix)
{
    switch (kind) {
    case TransformKind::World: m_state.world = matrix; break;
    case TransformKind::View: m_state.view = matrix; break;
    case TransformKind::Projection: m_state.projection = matrix; break;
    }
}

Matrix GfxDeviceBase::getTransform(TransformKind kind) const
{
    switch (kind) {
    case TransformKind::World: return m_state.world;
    case TransformKind::View: return m_state.view;
    case TransformKind::Projection: return m_state.projection;
    }
    return Matrix{};
}

void GfxDeviceBase::setViewport(const Viewport& viewport) { m_state.viewport = viewport; }
Viewport GfxDeviceBase::getViewport() const { return m_state.viewport; }
void GfxDeviceBase::setMaterial(const Material& material) { m_state.material = material; }
Material GfxDeviceBase::getMaterial() const { return m_state.material; }

void GfxDeviceBase::setLight(uint32_t index, const Light& light)
{
    if (index < kMaxLights)
        m_state.lights[index] = light;
}

void GfxDeviceBase::lightEnable(uint32_t index, bool on)
{
    if (index < kMaxLights)
        m_state.lightOn[index] = on;
}

void GfxDeviceBase::setTexture(uint32_t stage, TexturePtr texture)
{
    if (stage < kMaxTextureStages)
        m_state.textures[stage] = std::move(texture);
}

TexturePtr GfxDeviceBase::getTexture(uint32_t stage) const
{
    return stage < kMaxTextureStages ? m_state.textures[stage] : nullptr;
}

GfxResult GfxDeviceBase::createStateBlock(StateBlockType, std::unique_ptr<IGfxStateBlock>& out)
{
    out.reset();
    GfxResult r = canCreateStateBlock();
    if (!succeeded(r))
        return r;
    out = std::make_unique<StateBlock>(*this);
    return kOk;
}

}

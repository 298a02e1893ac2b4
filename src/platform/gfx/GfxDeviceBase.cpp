/*
 * Stores the state that drawing depends on and lets state blocks save and restore parts of it.
 * Setters write into one GfxDeviceState and silently drop indices out of range, and getters read
 * it back. A state block owns a second GfxDeviceState; capture copies from device to block and
 * apply copies back, both through copyState() with the mask of the block's type. The masks alone
 * decide what a type covers, so both directions always touch the same parts.
 */
#include "platform/gfx/GfxDeviceBase.h"

#include <bitset>

namespace platform::gfx {

namespace {

// Does no range check; the setters and getters compare the result with the array size before they
// use it.
size_t rsIndex(RenderState s) { return static_cast<size_t>(s); }

constexpr size_t kRenderStateCount = static_cast<size_t>(RenderState::Count);
constexpr size_t kStageStateCount = static_cast<size_t>(TextureStageState::Count);
constexpr size_t kSamplerStateCount = static_cast<size_t>(SamplerState::Count);
constexpr size_t kTexCoordIndex = static_cast<size_t>(TextureStageState::TexCoordIndex);
constexpr size_t kTextureTransformFlags = static_cast<size_t>(TextureStageState::TextureTransformFlags);
// The sampler state the vertex stage reads (the displacement-map offset); the
// device keeps it without naming it.
constexpr size_t kDisplacementMapOffset = 13;

// Which parts of the state a block of one type keeps.
struct StateBlockMask {
    std::bitset<kRenderStateCount> renderStates;
    std::bitset<kStageStateCount> stageStates; // the same on every stage
    std::bitset<kSamplerStateCount> samplerStates;
    // Covers both the light data and the on/off flags.
    bool lights = false;
    bool textures = false;
    bool transforms = false;
    bool viewport = false;
    bool material = false;
};

// A render state added to RenderState belongs in one of these lists (or
// both); one in neither is kept only by blocks of type All.
constexpr RenderState kPixelRenderStates[] = {
    RenderState::ZEnable,          RenderState::FillMode,          RenderState::ZWriteEnable,
    RenderState::AlphaTestEnable,  RenderState::SrcBlend,          RenderState::DestBlend,
    RenderState::ZFunc,            RenderState::AlphaRef,          RenderState::AlphaFunc,
    RenderState::AlphaBlendEnable, RenderState::ScissorTestEnable, RenderState::SeparateAlphaBlendEnable,
};
constexpr RenderState kVertexRenderStates[] = {
    RenderState::CullMode, RenderState::FogEnable, RenderState::Lighting, RenderState::Ambient,
    RenderState::ColorVertex, RenderState::NormalizeNormals, RenderState::DiffuseMaterialSource,
};

// Starts from an empty mask and switches on what the type keeps, so anything not named here is
// left out of the block.
StateBlockMask makeMask(StateBlockType type)
{
    StateBlockMask m;
    switch (type) {
    case StateBlockType::All:
        // Setting all bits takes in states that are added to the enums later, without a change
        // here.
        m.renderStates.set();
        m.stageStates.set();
        m.samplerStates.set();
        m.lights = m.textures = m.transforms = m.viewport = m.material = true;
        break;
    case StateBlockType::PixelState:
        for (RenderState r : kPixelRenderStates)
            m.renderStates.set(rsIndex(r));
        // The texture-coordinate states count as both pixel and vertex state.
        m.stageStates.set();
        m.samplerStates.set();
        // bitset throws std::out_of_range for a position beyond its size, so SamplerState::Count
        // must stay above 13 for this and for the vertex case below.
        m.samplerStates.reset(kDisplacementMapOffset);
        break;
    case StateBlockType::VertexState:
        for (RenderState r : kVertexRenderStates)
            m.renderStates.set(rsIndex(r));
        // These two bits are set for pixel blocks as well, so applying either kind of block
        // overwrites the texture-coordinate states.
        m.stageStates.set(kTexCoordIndex);
        m.stageStates.set(kTextureTransformFlags);
        m.samplerStates.set(kDisplacementMapOffset);
        m.lights = true;
        break;
    }
    return m;
}

// The mask of a type; none for a type that is not one of the three.
const StateBlockMask* maskOf(StateBlockType type)
{
    // Built on the first call and kept until the program ends, so the returned pointers stay
    // valid.
    static const StateBlockMask all = makeMask(StateBlockType::All);
    static const StateBlockMask pixel = makeMask(StateBlockType::PixelState);
    static const StateBlockMask vertex = makeMask(StateBlockType::VertexState);
    switch (type) {
    case StateBlockType::All: return &all;
    case StateBlockType::PixelState: return &pixel;
    case StateBlockType::VertexState: return &vertex;
    }
    // Reached for a value cast from outside the enum. createStateBlock() turns the null into an
    // error, and copyState() into a copy of nothing.
    return nullptr;
}

// Elements whose bit is clear keep their value in the target, which is how applying a partial
// block leaves the rest of the device state alone. The shared N makes a mask of the wrong size a
// compile error.
template <size_t N>
void copyMasked(const std::array<uint32_t, N>& from, std::array<uint32_t, N>& to, const std::bitset<N>& mask)
{
    for (size_t i = 0; i < N; ++i)
        if (mask.test(i))
            to[i] = from[i];
}

// A snapshot of one device's state, filled at construction. Example with a pixel block: made while
// AlphaRef is 10, it puts 10 back after the device was set to 200; if capture() runs at 200
// instead, later calls of apply() give 200.
class StateBlock : public IGfxStateBlock {
public:
    // Only the parts of the type are held; the rest of m_saved stays unused.
    StateBlock(GfxDeviceBase& device, StateBlockType type) : m_device(device), m_type(type) { capture(); }
    GfxResult capture() override
    {
        GfxDeviceBase::copyState(m_device.state(), m_saved, m_type);
        return kOk;
    }
    GfxResult apply() override
    {
        // Writes the stored state directly and does not go through the virtual setters, so a
        // backend that overrides a setter to notice changes would miss those made here.
        m_device.restoreState(m_saved, m_type);
        return kOk;
    }

private:
    // A plain reference: the device must outlive the calls to capture() and apply().
    GfxDeviceBase& m_device;
    StateBlockType m_type;
    // A full GfxDeviceState for each block, whatever its type. For type All it also holds its own
    // copies of the texture pointers.
    GfxDeviceState m_saved;
};

}

// Clears each array to 0 first and then sets the entries that start with another value, so a state
// not named here starts at 0. The viewport is not touched.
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
        // Just stage 0 is active at the start: its colour is the texture times the current colour,
        // its alpha the texture's alone. The other stages are disabled but already have their
        // arguments set.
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
        // Lets go of bound textures, so calling this on a state in use unbinds them all.
        textures[s].reset();
    }
    // A default Matrix is the identity, the same value that matrixIdentity() returns.
    world = view = projection = Matrix{};
    material = Material{};
    lights.fill(Light{});
    lightOn.fill(false);
}

// Gives the state its starting values before a backend's own constructor body runs.
GfxDeviceBase::GfxDeviceBase() { m_state.setDefaults(); }

void GfxDeviceBase::setRenderState(RenderState state, uint32_t value)
{
    // The array has Count entries, so Count itself is already out of range and is dropped like the
    // values above it.
    if (rsIndex(state) < m_state.renderStates.size())
        m_state.renderStates[rsIndex(state)] = value;
}

uint32_t GfxDeviceBase::getRenderState(RenderState state) const
{
    // 0 is also a valid stored value, so a caller cannot tell a bad index from a state that is 0.
    return rsIndex(state) < m_state.renderStates.size() ? m_state.renderStates[rsIndex(state)] : 0;
}

void GfxDeviceBase::setTextureStageState(uint32_t stage, TextureStageState type, uint32_t value)
{
    // Both indices are checked: stages run from 0 to 3, and a write to stage 4 has no effect.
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
    // A kind outside the three stores nothing, and getTransform() answers the identity for it.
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
    // The flag is separate from the light's data: switching a light off keeps its values for the
    // next time it is switched on.
    if (index < kMaxLights)
        m_state.lightOn[index] = on;
}

void GfxDeviceBase::setTexture(uint32_t stage, TexturePtr texture)
{
    // A null texture unbinds the stage. getTexture() therefore returns null both for an unbound
    // stage and for one out of range.
    if (stage < kMaxTextureStages)
        m_state.textures[stage] = std::move(texture);
}

TexturePtr GfxDeviceBase::getTexture(uint32_t stage) const
{
    return stage < kMaxTextureStages ? m_state.textures[stage] : nullptr;
}

// Serves capture and restore alike, with just the direction swapped. Parts outside the type keep
// their old value in the target. A member added to GfxDeviceState needs a line here, and usually a
// mask flag, or blocks will not keep it.
void GfxDeviceBase::copyState(const GfxDeviceState& from, GfxDeviceState& to, StateBlockType type)
{
    const StateBlockMask* mask = maskOf(type);
    if (!mask)
        return;
    copyMasked(from.renderStates, to.renderStates, mask->renderStates);
    for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
        copyMasked(from.stageStates[s], to.stageStates[s], mask->stageStates);
        copyMasked(from.samplerStates[s], to.samplerStates[s], mask->samplerStates);
    }
    if (mask->lights) {
        // Data and flags travel together; copying one alone could switch on a light with another
        // light's values.
        to.lights = from.lights;
        to.lightOn = from.lightOn;
    }
    if (mask->textures)
        to.textures = from.textures;
    if (mask->transforms) {
        to.world = from.world;
        to.view = from.view;
        to.projection = from.projection;
    }
    if (mask->viewport)
        to.viewport = from.viewport;
    if (mask->material)
        to.material = from.material;
}

// On failure the caller is left with a null block, as the old one is released first. The type is
// checked before the backend is asked, so canCreateStateBlock() does not run for a bad type.
GfxResult GfxDeviceBase::createStateBlock(StateBlockType type, std::unique_ptr<IGfxStateBlock>& out)
{
    out.reset();
    if (!maskOf(type))
        return kInvalidCall;
    GfxResult r = canCreateStateBlock();
    if (!succeeded(r))
        return r;
    // The constructor captures at once, so the block holds the state as it is at this moment.
    out = std::make_unique<StateBlock>(*this, type);
    return kOk;
}

}

/*
 * Turns textured rectangles into triangle lists that lie flat over the viewport. Quads are
 * accepted only between begin() and end(): draw() works out corners and texture coordinates at
 * once and queues them, and flush() later joins neighbouring quads of one texture into a single
 * device call. The quad queue and the texture queue run in parallel, index for index, so they must
 * grow and be cleared together. end() flushes first and then restores whatever states begin()
 * captured.
 */
#include "platform/ui/GfxSprite.h"

namespace platform::gfx {

GfxSprite::GfxSprite(IGfxDevice* device) : m_device(device) {}

GfxSprite::~GfxSprite()
{
    // An open batch is finished here, so queued quads still reach the device and saved states
    // return; the device must outlive a sprite that is drawing.
    if (m_drawing)
        end();
}

void GfxSprite::setDrawingStates()
{
    IGfxDevice& d = *m_device;
    // Reads m_flags, so begin() has to store the flags before it calls this method.
    d.setRenderState(RenderState::AlphaBlendEnable, (m_flags & kSpriteAlphaBlend) ? 1 : 0);
    d.setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    d.setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    d.setRenderState(RenderState::AlphaTestEnable, 0);
    // With depth neither tested nor written, queue order alone decides which quad covers another.
    d.setRenderState(RenderState::ZEnable, 0);
    d.setRenderState(RenderState::ZWriteEnable, 0);
    d.setRenderState(RenderState::CullMode, kCullNone);
    d.setRenderState(RenderState::FillMode, kFillSolid);
    d.setRenderState(RenderState::Lighting, 0);
    d.setRenderState(RenderState::FogEnable, 0);
    d.setTextureStageState(0, TextureStageState::ColorOp, kTopModulate);
    d.setTextureStageState(0, TextureStageState::ColorArg1, kTaTexture);
    d.setTextureStageState(0, TextureStageState::ColorArg2, kTaDiffuse);
    d.setTextureStageState(0, TextureStageState::AlphaOp, kTopModulate);
    d.setTextureStageState(0, TextureStageState::AlphaArg1, kTaTexture);
    d.setTextureStageState(0, TextureStageState::AlphaArg2, kTaDiffuse);
    d.setTextureStageState(1, TextureStageState::ColorOp, kTopDisable);
    d.setTextureStageState(1, TextureStageState::AlphaOp, kTopDisable);
    d.setSamplerState(0, SamplerState::MinFilter, kFilterLinear);
    d.setSamplerState(0, SamplerState::MagFilter, kFilterLinear);
    d.setSamplerState(0, SamplerState::MipFilter, kFilterNone);
    d.setSamplerState(0, SamplerState::AddressU, kAddressClamp);
    d.setSamplerState(0, SamplerState::AddressV, kAddressClamp);
}

GfxResult GfxSprite::begin(uint32_t flags)
{
    if (!m_device || m_drawing)
        return kInvalidCall;
    m_flags = flags;
    m_saved.reset();
    if (!(flags & kSpriteDoNotSaveState)) {
        // Without a state block the sprite still draws; it just cannot put
        // the caller's states back.
        if (succeeded(m_device->createStateBlock(StateBlockType::All, m_saved)) && m_saved)
            m_saved->capture();
        else
            m_saved.reset();
    }
    m_drawing = true;
    // Must follow the capture above, or the saved block would hold the sprite's own states and
    // end() would restore those.
    setDrawingStates();
    return kOk;
}

GfxResult GfxSprite::draw(const TexturePtr& texture, const Rect* src, const Vec3* centre, const Vec3* position,
                          Color color)
{
    if (!m_drawing)
        return kInvalidCall;
    Rect r;
    if (src)
        r = *src;
    else if (texture)
        r = {0, 0, static_cast<int32_t>(texture->width()), static_cast<int32_t>(texture->height())};
    float cx = centre ? centre->x : 0.0f, cy = centre ? centre->y : 0.0f;
    float px = position ? position->x : 0.0f, py = position ? position->y : 0.0f;
    // A 32 x 16 source with centre (8, 8) and position (100, 50) spans (92, 42) to (124, 58)
    // before the transform.
    float x0 = px - cx, y0 = py - cy;
    float x1 = x0 + static_cast<float>(r.width()), y1 = y0 + static_cast<float>(r.height());
    const auto& m = m_transform.m;
    auto map = [&](float x, float y) { return Vec2{x * m[0][0] + y * m[1][0] + m[3][0], x * m[0][1] + y * m[1][1] + m[3][1]}; };
    GfxSpriteQuad q;
    q.corners[0] = map(x0, y0);
    q.corners[1] = map(x1, y0);
    q.corners[2] = map(x1, y1);
    q.corners[3] = map(x0, y1);
    // The size check prevents a division by zero. Pixels 64 to 128 of a texture 256 wide give u
    // from 0.25 to 0.5.
    if (texture && texture->width() && texture->height()) {
        float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
        q.uv0 = {r.left / tw, r.top / th};
        q.uv1 = {r.right / tw, r.bottom / th};
    }
    q.color = color;
    q.texture = texture.get();
    m_queue.push_back(q);
    // flush() groups and binds through this TexturePtr; the quad itself carries just a raw
    // pointer.
    m_queueTextures.push_back(texture);
    if (m_history)
        m_history->push_back(q);
    return kOk;
}

GfxResult GfxSprite::flush()
{
    if (!m_drawing)
        return kInvalidCall;
    GfxResult result = kOk;
    std::vector<GfxVertex> vertices;
    size_t i = 0;
    while (i < m_queue.size()) {
        const TexturePtr& texture = m_queueTextures[i];
        vertices.clear();
        size_t j = i;
        // [i, j) is a run of one texture. A, A, B, A becomes three draw calls, since merging the
        // last A with the first two would change what covers what.
        for (; j < m_queue.size() && m_queueTextures[j] == texture; ++j) {
            const GfxSpriteQuad& q = m_queue[j];
            GfxVertex v[4];
            const Vec2 uv[4] = {{q.uv0.x, q.uv0.y}, {q.uv1.x, q.uv0.y}, {q.uv1.x, q.uv1.y}, {q.uv0.x, q.uv1.y}};
            for (int k = 0; k < 4; ++k)
                v[k] = {{q.corners[k].x, q.corners[k].y, 0.0f}, q.color, uv[k]};
            for (int k : {0, 1, 2, 0, 2, 3})
                vertices.push_back(v[k]);
        }
        m_device->setTexture(0, texture);
        GfxResult r = m_device->drawPrimitiveUP(PrimitiveType::TriangleList, vertices.data(),
                                                static_cast<uint32_t>(vertices.size()), true);
        // A failed draw does not stop the later runs; the last failure is returned and the queue
        // is cleared either way.
        if (!succeeded(r))
            result = r;
        i = j;
    }
    m_queue.clear();
    m_queueTextures.clear();
    m_device->setTexture(0, nullptr);
    return result;
}

GfxResult GfxSprite::end()
{
    if (!m_drawing)
        return kInvalidCall;
    // Flushes while m_drawing is still set, because flush() refuses to work otherwise.
    GfxResult r = flush();
    m_drawing = false;
    if (m_saved) {
        m_saved->apply();
        m_saved.reset();
    }
    return r;
}

}

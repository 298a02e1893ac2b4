#include "atrium/room/CuText3D.h"

#include "atrium/room/CuLabelShape.h"
#include "platform/gfx/GfxMath.h"
#include "toolkit/CuDeviceManager.h"

#include <algorithm>
#include <cmath>

using namespace platform::gfx;

void CuText3D::release()
{
    CuDeviceLock lock(m_device);
    m_shape.reset();
    CuModel3D::release();
}

bool CuText3D::create(const CuD3dDevice& device, const CuLabelFont& font, const std::u16string& text)
{
    CuDeviceLock lock(device);
    release();
    m_font = font;
    m_text = text;
    auto shape = CuLabelShape::get(device.device(), font, text, kDeviation, kExtrusion);
    setMesh(device, shape ? shape->mesh : nullptr);
    m_shape = std::move(shape);
    return isLoaded();
}

void CuText3D::setSingleMaterial(const Material& material)
{
    CuDeviceLock lock(m_device);
    m_materials.assign(1, material);
}

void CuText3D::draw()
{
    CuDeviceLock lock(m_device);
    IGfxDevice* device = m_device.get();
    if (!m_loaded || !m_visible || !m_mesh || !device)
        return;
    const Material saved = device->getMaterial();
    const uint32_t cull = device->getRenderState(RenderState::CullMode);
    device->setTransform(TransformKind::World, m_world);
    if (!m_materials.empty())
        device->setMaterial(m_materials.front());
    m_drewFlat = drawsFlat(*device);
    if (m_drewFlat) {
        // Both quads show: the back one where it peeks out past the front.
        device->setRenderState(RenderState::CullMode, kCullNone);
        drawFlat(*device);
    } else {
        device->setRenderState(RenderState::CullMode, kMeshCull);
        if (!m_textures.empty())
            device->setTexture(0, m_textures.front());
        device->drawSubset(*m_mesh, 0);
    }
    device->setTexture(0, nullptr);
    device->setRenderState(RenderState::CullMode, cull);
    device->setMaterial(saved);
}

bool CuText3D::drawsFlat(const IGfxDevice& device) const
{
    return m_shape && m_shape->quad && m_mesh == m_shape->mesh && screenHeight(device) <= kMeshPixels;
}

bool CuText3D::worldBox(Vec3& lo, Vec3& hi) const
{
    if (!m_shape)
        return false;
    const Vec3& a = m_shape->boxLo;
    const Vec3& b = m_shape->boxHi;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p = vec3TransformCoord(
            {corner & 1 ? b.x : a.x, corner & 2 ? b.y : a.y, corner & 4 ? b.z : a.z}, m_world);
        if (corner == 0) {
            lo = hi = p;
            continue;
        }
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return true;
}

float CuText3D::screenHeight(const IGfxDevice& device) const
{
    if (!m_shape)
        return 0;
    const Matrix view = device.getTransform(TransformKind::View);
    const Matrix projection = device.getTransform(TransformKind::Projection);
    const Viewport viewport = device.getViewport();
    // Depth of the label's origin in front of the eye (row vectors: p * view).
    const float depth = m_world.m[3][0] * view.m[0][2] + m_world.m[3][1] * view.m[1][2]
        + m_world.m[3][2] * view.m[2][2] + view.m[3][2];
    if (depth <= 0)
        return 0;
    const float scale = std::sqrt(m_world.m[1][0] * m_world.m[1][0] + m_world.m[1][1] * m_world.m[1][1]
                                  + m_world.m[1][2] * m_world.m[1][2]);
    return m_shape->height * scale * projection.m[1][1] * float(viewport.height) / (2.0f * depth);
}

void CuText3D::setFlatStates(IGfxDevice& device)
{
    device.setRenderState(RenderState::AlphaTestEnable, 1);
    device.setRenderState(RenderState::AlphaRef, 0x80);
    device.setRenderState(RenderState::AlphaFunc, kCmpGreaterEqual);
    device.setRenderState(RenderState::AlphaBlendEnable, 0);
    // The texture is white: the lit material colour shows, the texture says where.
    device.setTextureStageState(0, TextureStageState::ColorOp, kTopModulate);
    device.setTextureStageState(0, TextureStageState::ColorArg1, kTaTexture);
    device.setTextureStageState(0, TextureStageState::ColorArg2, kTaDiffuse);
    device.setTextureStageState(0, TextureStageState::AlphaOp, kTopSelectArg1);
    device.setTextureStageState(0, TextureStageState::AlphaArg1, kTaTexture);
}

void CuText3D::drawFlat(IGfxDevice& device)
{
    // Texels the text covers pass, the rest leaves the pixels behind alone,
    // as the mesh would: no blending, so no order among labels matters.
    std::unique_ptr<IGfxStateBlock> saved;
    device.createStateBlock(StateBlockType::PixelState, saved);
    setFlatStates(device);
    device.setTexture(0, m_shape->texture);
    device.drawSubset(*m_shape->quad, 0);
    if (saved)
        saved->apply();
}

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
    // release() below takes a lock as well, so when the label is rebuilt on the same device the
    // lock is held twice by this thread and has to allow that.
    CuDeviceLock lock(device);
    release();
    m_font = font;
    m_text = text;
    auto shape = CuLabelShape::get(device.device(), font, text, kDeviation, kExtrusion);
    // Font and text are kept even when no shape came out, so a caller comparing text() must also
    // ask isLoaded(), as CuTableSet::dressSeat() does.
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
    // Material and cull mode are read before anything is changed and put back at the end. The
    // world transform is not restored, so whatever is drawn next has to set its own.
    const Material saved = device->getMaterial();
    const uint32_t cull = device->getRenderState(RenderState::CullMode);
    device->setTransform(TransformKind::World, m_world);
    if (!m_materials.empty())
        device->setMaterial(m_materials.front());
    m_drewLayers = flatLayers(*device);
    if (m_drewLayers != 0) {
        // The layers behind the front show where they peek out past it.
        device->setRenderState(RenderState::CullMode, kCullNone);
        drawFlat(*device, m_drewLayers);
    } else {
        device->setRenderState(RenderState::CullMode, kMeshCull);
        if (!m_textures.empty())
            device->setTexture(0, m_textures.front());
        device->drawSubset(*m_mesh, 0);
    }
    // Empties stage 0, so a model drawn next without a texture does not pick up the label's.
    device->setTexture(0, nullptr);
    device->setRenderState(RenderState::CullMode, cull);
    device->setMaterial(saved);
}

uint32_t CuText3D::flatLayers(const IGfxDevice& device) const
{
    if (!m_shape || !m_shape->quad || m_mesh != m_shape->mesh)
        return 0;
    return CuLabelShape::layersFor(depthPixels(device));
}

float CuText3D::depthPixels(const IGfxDevice& device) const
{
    if (!m_shape)
        return 0;
    const Matrix toClip = matrixMultiply(
        matrixMultiply(m_world, device.getTransform(TransformKind::View)), device.getTransform(TransformKind::Projection));
    const Viewport viewport = device.getViewport();
    // A point in pixels; false behind the eye.
    auto onScreen = [&](float x, float y, float z, float& px, float& py) {
        // Points are row vectors, so w comes from the matrix's fourth column. A w near 0 or below
        // is at or behind the eye, where the division would be meaningless.
        const float w = x * toClip.m[0][3] + y * toClip.m[1][3] + z * toClip.m[2][3] + toClip.m[3][3];
        if (w <= 1e-6f)
            return false;
        // The viewport's origin and the flip of y are left out, since only distances between two
        // points are used. A difference of 0.01 in clip space after the division is 4 pixels in a
        // viewport 800 wide.
        px = (x * toClip.m[0][0] + y * toClip.m[1][0] + z * toClip.m[2][0] + toClip.m[3][0]) / w
            * float(viewport.width) / 2;
        py = (x * toClip.m[0][1] + y * toClip.m[1][1] + z * toClip.m[2][1] + toClip.m[3][1]) / w
            * float(viewport.height) / 2;
        return true;
    };
    const Vec3& lo = m_shape->boxLo;
    const Vec3& hi = m_shape->boxHi;
    float most = 0;
    // Bit 0 of corner picks x and bit 1 picks y; each of the four corners is projected at the
    // front and back z, and the largest gap counts.
    for (int corner = 0; corner < 4; ++corner) {
        const float x = corner & 1 ? hi.x : lo.x, y = corner & 2 ? hi.y : lo.y;
        float fx, fy, bx, by;
        if (!onScreen(x, y, lo.z, fx, fy) || !onScreen(x, y, hi.z, bx, by))
            return 1e9f; // round the eye: as near as can be
        most = std::max(most, std::hypot(bx - fx, by - fy));
    }
    return most;
}

bool CuText3D::worldBox(Vec3& lo, Vec3& hi) const
{
    if (!m_shape)
        return false;
    const Vec3& a = m_shape->boxLo;
    const Vec3& b = m_shape->boxHi;
    // All eight corners are needed, as after a rotation any of them may be the extreme one on a
    // world axis. Corner 5, binary 101, takes the high x, low y and high z.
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

void CuText3D::setFlatStates(IGfxDevice& device)
{
    device.setRenderState(RenderState::AlphaTestEnable, 1);
    // Texels are kept or dropped whole: an alpha of 128 passes and 127 does not.
    device.setRenderState(RenderState::AlphaRef, 0x80);
    device.setRenderState(RenderState::AlphaFunc, kCmpGreaterEqual);
    device.setRenderState(RenderState::AlphaBlendEnable, 0);
    // The texture is white: the lit material colour shows, the texture says where.
    device.setTextureStageState(0, TextureStageState::ColorOp, kTopModulate);
    device.setTextureStageState(0, TextureStageState::ColorArg1, kTaTexture);
    device.setTextureStageState(0, TextureStageState::ColorArg2, kTaDiffuse);
    // Alpha comes from the texture alone, so the material's alpha cannot change which texels pass
    // the test.
    device.setTextureStageState(0, TextureStageState::AlphaOp, kTopSelectArg1);
    device.setTextureStageState(0, TextureStageState::AlphaArg1, kTaTexture);
}

void CuText3D::drawFlat(IGfxDevice& device, uint32_t layers)
{
    // Texels the text covers pass, the rest leaves the pixels behind alone,
    // as the mesh would: no blending, so no order among labels matters.
    std::unique_ptr<IGfxStateBlock> saved;
    // Captured before setFlatStates() changes the states, so that apply() can bring the previous
    // ones back. Texture and cull mode are reset by draw() itself.
    device.createStateBlock(StateBlockType::PixelState, saved);
    setFlatStates(device);
    device.setTexture(0, m_shape->texture);
    device.drawSubset(*m_shape->quad, CuLabelShape::subsetOf(layers));
    if (saved)
        saved->apply();
}

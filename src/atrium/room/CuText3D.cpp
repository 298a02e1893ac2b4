#include "atrium/room/CuText3D.h"

#include "foundation/core/Utf8.h"
#include "toolkit/CuDeviceManager.h"

using namespace platform::gfx;

void CuText3D::release()
{
    CuDeviceLock lock(m_device);
    CuModel3D::release();
}

bool CuText3D::create(const CuD3dDevice& device, const CuLabelFont& font, const std::u16string& text)
{
    CuDeviceLock lock(device);
    release();
    m_font = font;
    m_text = text;
    TextMeshFont face{NzFoundation::utf16ToUtf8(font.faceName), font.weight, font.italic};
    setMesh(device, createTextMesh(face, text, kDeviation, kExtrusion));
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
    // Labels are read from either side of the room.
    device->setRenderState(RenderState::CullMode, kCullNone);
    device->setTransform(TransformKind::World, m_world);
    if (!m_materials.empty())
        device->setMaterial(m_materials.front());
    if (!m_textures.empty())
        device->setTexture(0, m_textures.front());
    device->drawSubset(*m_mesh, 0);
    device->setTexture(0, nullptr);
    device->setRenderState(RenderState::CullMode, cull);
    device->setMaterial(saved);
}

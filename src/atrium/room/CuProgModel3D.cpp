/*
 * Draws a model at a reduced face count from a chain that copies share. setPMesh gives the full
 * mesh to the base class and keeps the chain; setLevel turns the level into a face count between
 * the chain's least and most. Because the chain holds one current face count for all its users,
 * draw sets this model's count each time before it reads the mesh.
 */
#include "atrium/room/CuProgModel3D.h"

#include "toolkit/CuDeviceManager.h"

using namespace platform::gfx;

// The level and face count stay, so a chain set later starts at the same level.
void CuProgModel3D::release()
{
    CuDeviceLock lock(m_device);
    m_pmesh.reset();
    CuModel3D::release();
}

void CuProgModel3D::setPMesh(const CuD3dDevice& device, ProgMeshPtr mesh)
{
    CuDeviceLock lock(device);
    // The full mesh is the plain model's: bounds and picking use it.
    setMesh(device, mesh ? mesh->full() : nullptr);
    m_pmesh = std::move(mesh);
    // Comes last because setLevel works out a count only with the model loaded and the chain in
    // place.
    if (m_pmesh)
        setLevel(m_level);
}

void CuProgModel3D::setLevel(uint32_t level)
{
    CuDeviceLock lock(m_device);
    // Stored before the early return, so a level chosen without a chain takes effect when setPMesh
    // brings one.
    m_level = level;
    if (!m_loaded || !m_pmesh)
        return;
    const uint32_t lo = m_pmesh->minFaces(), hi = m_pmesh->maxFaces();
    switch (level) {
    case 1: m_faceCount = lo; break;
    // With 100 to 500 faces, levels 2, 3 and 4 give 200, 300 and 400; divisions round down.
    case 2: m_faceCount = lo + (hi - lo) / 4; break;
    case 3: m_faceCount = lo + (hi - lo) / 2; break;
    case 4: m_faceCount = lo + (hi - lo) * 3 / 4; break;
    case 5: m_faceCount = hi; break;
    default: break;
    }
}

void CuProgModel3D::assign(const CuProgModel3D& other)
{
    // Releasing first would otherwise drop the very chain about to be copied.
    if (this == &other)
        return;
    // The model's own visibility is saved here and put back after the copy.
    const bool visible = isVisible();
    release();
    copyFrom(other);
    setVisible(visible);
    m_level = other.m_level;
    m_faceCount = other.m_faceCount;
    m_pmesh = other.m_pmesh;
}

void CuProgModel3D::draw()
{
    CuDeviceLock lock(m_device);
    IGfxDevice* device = m_device.get();
    if (!m_loaded || !m_visible || !m_pmesh || !device)
        return;
    // The chain is shared: pick the copy for this model's own face count.
    m_pmesh->setNumFaces(m_faceCount);
    const GfxMesh& mesh = *m_pmesh->current();
    device->setTransform(TransformKind::World, m_world);
    for (uint32_t i = 0;; ++i) {
        if (i < m_materials.size())
            device->setMaterial(m_materials[i]);
        if (i < m_textures.size())
            device->setTexture(0, m_textures[i]);
        device->drawSubset(mesh, i);
        // Tested after drawing, so a model without materials still draws subset 0.
        if (i + 1 >= m_materials.size())
            break;
    }
    device->setTexture(0, nullptr);
}

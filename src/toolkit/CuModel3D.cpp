/*
 * Places a mesh in the world, draws it and tests pick rays against it. setMesh() starts a model
 * over, after which materials and textures are appended; list positions matter, since subset i is
 * drawn with material i and texture i. Rotation, scale and position all live in m_world, and
 * m_angles remembers the absolute angles so that rotate() can apply differences and setScale() can
 * rebuild the matrix.
 */
#include "toolkit/CuModel3D.h"

#include "platform/gfx/GfxMath.h"
#include "toolkit/CuDeviceManager.h"

#include <cmath>

using namespace platform::gfx;

// copyFrom() leaves the visible flag out for the sake of assignment, so a new copy has to take it
// separately.
CuModel3D::CuModel3D(const CuModel3D& other) { copyFrom(other); m_visible = other.m_visible; }

CuModel3D& CuModel3D::operator=(const CuModel3D& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

CuModel3D::~CuModel3D() { release(); }

void CuModel3D::copyFrom(const CuModel3D& other)
{
    m_mesh = other.m_mesh;
    m_spareMesh = other.m_spareMesh;
    m_world = other.m_world;
    m_textureNames = other.m_textureNames;
    m_materials = other.m_materials;
    m_textures = other.m_textures;
    m_device = other.m_device;
    m_loaded = other.m_loaded;
    for (int i = 0; i < 3; ++i)
        m_angles[i] = other.m_angles[i];
}

// Yields a plain CuModel3D; a derived model must override this to keep its own type and data.
std::unique_ptr<CuModel3D> CuModel3D::clone() const { return std::make_unique<CuModel3D>(*this); }

void CuModel3D::release()
{
    CuDeviceLock lock(m_device);
    m_mesh.reset();
    m_spareMesh.reset();
    m_textures.clear();
    m_materials.clear();
    m_textureNames.clear();
    m_loaded = false;
}

void CuModel3D::resetTransform()
{
    m_world = Matrix{};
    m_angles[0] = m_angles[1] = m_angles[2] = 0;
}

void CuModel3D::setMesh(const CuD3dDevice& device, MeshPtr mesh)
{
    CuDeviceLock lock(device);
    // Must come before the new device and mesh are stored: it clears the lists under the old
    // device's lock. Materials and textures added before setMesh() are therefore lost.
    release();
    resetTransform();
    m_device = device;
    m_mesh = std::move(mesh);
    m_loaded = m_mesh != nullptr;
}

void CuModel3D::addTexture(TexturePtr texture, const NzFoundation::CzString& name)
{
    CuDeviceLock lock(m_device);
    m_textures.push_back(std::move(texture));
    // The name maps to the index just appended. A repeated name moves to the newer texture, and an
    // unnamed one cannot be replaced through setTexture().
    if (!name.empty())
        m_textureNames[name.text()] = m_textures.size() - 1;
}

void CuModel3D::addMaterial(const Material& material)
{
    CuDeviceLock lock(m_device);
    m_materials.push_back(material);
}

bool CuModel3D::setTexture(const NzFoundation::CzString& name, TexturePtr texture)
{
    CuDeviceLock lock(m_device);
    auto it = m_textureNames.find(name.text());
    if (it == m_textureNames.end() || it->second >= m_textures.size())
        return false;
    m_textures[it->second] = std::move(texture);
    return true;
}

Vec3 CuModel3D::getPosition() const { return {m_world.m[3][0], m_world.m[3][1], m_world.m[3][2]}; }

void CuModel3D::setPosition(float x, float y, float z)
{
    m_world.m[3][0] = x, m_world.m[3][1] = y, m_world.m[3][2] = z;
}

// The angle is absolute: with 0.5 stored, a call with 0.8 turns by 0.3. The translation is taken
// out first, as multiplying it by the rotation would swing the model around the world origin. Each
// turn is appended to the matrix, so the order of turns about different axes matters.
void CuModel3D::rotate(int axis, float angle)
{
    Vec3 position = getPosition();
    setPosition(0, 0, 0);
    float delta = angle - m_angles[axis];
    Matrix r = axis == 0 ? matrixRotationX(delta) : axis == 1 ? matrixRotationY(delta) : matrixRotationZ(delta);
    m_world = matrixMultiply(m_world, r);
    m_angles[axis] = angle;
    setPosition(position.x, position.y, position.z);
}

void CuModel3D::setRotationX(float angle) { rotate(0, angle); }
void CuModel3D::setRotationY(float angle) { rotate(1, angle); }
void CuModel3D::setRotationZ(float angle) { rotate(2, angle); }

void CuModel3D::setScale(float x, float y, float z)
{
    Vec3 position = getPosition();
    float angles[3] = {m_angles[0], m_angles[1], m_angles[2]};
    // Clears the stored angles too, so each rotate() below applies its full angle to the fresh
    // scaling matrix. The turns are redone in X, Y, Z order, whatever order they were first made
    // in.
    resetTransform();
    m_world = matrixScaling(x, y, z);
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(angles[axis]) >= 0.0001f)
            rotate(axis, angles[axis]);
    setPosition(position.x, position.y, position.z);
}

void CuModel3D::draw()
{
    CuDeviceLock lock(m_device);
    IGfxDevice* device = m_device.get();
    if (!m_loaded || !m_visible || !m_mesh || !device)
        return;
    Material saved = device->getMaterial();
    device->setTransform(TransformKind::World, m_world);
    device->setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    device->setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    drawSubsets(*device, *m_mesh);
    device->setMaterial(saved);
}

void CuModel3D::drawSubsets(IGfxDevice& device, const GfxMesh& mesh)
{
    for (uint32_t i = 0;; ++i) {
        if (i < m_materials.size())
            device.setMaterial(m_materials[i]);
        if (i < m_textures.size())
            device.setTexture(0, m_textures[i]);
        device.drawSubset(mesh, i);
        // Written as i + 1 so that an empty material list ends after subset 0, where size() - 1
        // would wrap around. Three materials draw subsets 0, 1 and 2.
        if (i + 1 >= m_materials.size())
            break;
    }
    device.setTexture(0, nullptr);
}

MeshPtr CuModel3D::getBoundingBoxMesh()
{
    CuDeviceLock lock(m_device);
    Vec3 lo, hi;
    if (!m_mesh || !m_mesh->boundingBox(lo, hi))
        return nullptr;
    MeshPtr box = GfxMesh::createBox(std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y), std::fabs(hi.z - lo.z));
    if (box->hasNormals() && !box->vertices().empty()) {
        // Moves the box so that its first vertex lands on lo, which fits the bounds only if
        // createBox puts its lowest corner first. With x bounds 2 to 6 and a first vertex at -2,
        // the shift is 4.
        Vec3 shift = vec3Sub(lo, box->vertices().front().position);
        for (MeshVertex& v : box->vertices())
            v.position = vec3Add(v.position, shift);
        box->touch();
    }
    return box;
}

bool CuModel3D::intersect(const CuPickRay& ray, float& dist, bool useBoundingBox)
{
    CuDeviceLock lock(m_device);
    if (!m_loaded)
        return false;
    Matrix inverse;
    // A matrix without an inverse, such as one scaled to 0 on an axis, counts as no hit.
    // Visibility is not consulted, so a hidden model can still be hit.
    if (!matrixInverse(m_world, inverse))
        return false;
    Vec3 origin = vec3TransformCoord(ray.origin, inverse);
    Vec3 direction = vec3TransformNormal(ray.direction, inverse);
    MeshPtr tested = useBoundingBox ? getBoundingBoxMesh() : getMesh();
    return tested && tested->intersect(origin, direction, dist);
}

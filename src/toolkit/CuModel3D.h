#pragma once
// A placed mesh: the mesh (shared with every model loaded from the same file
// on the same device), its materials and textures, a world matrix holding
// scale, rotation and translation, and the rotation angles. Models are values:
// copies share the mesh and textures and copy the rest. Every operation that
// touches the device or the lists takes the device lock.

#include "foundation/core/CzString.h"
#include "platform/gfx/GfxMesh.h"
#include "platform/gfx/GfxTexture.h"
#include "toolkit/CuD3dDevice.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// A pick ray: direction (not normalised) and origin, in world space.
struct CuPickRay {
    platform::gfx::Vec3 direction;
    platform::gfx::Vec3 origin;
};

class CuModel3D {
public:
    CuModel3D() = default;
    CuModel3D(const CuModel3D& other);
    // Assignment keeps this model's visible flag.
    CuModel3D& operator=(const CuModel3D& other);
    virtual ~CuModel3D();

    // 0 for a plain mesh model.
    virtual int getModelType() const { return 0; }
    // Back to empty: no mesh, textures, materials or names.
    virtual void release();
    virtual void resetTransform();
    virtual void draw();
    // A box mesh around the mesh's bounds (in model space); null when empty.
    virtual platform::gfx::MeshPtr getBoundingBoxMesh();
    virtual platform::gfx::MeshPtr getMesh() const { return m_mesh; }
    virtual std::unique_ptr<CuModel3D> clone() const;

    void setMesh(const CuD3dDevice& device, platform::gfx::MeshPtr mesh);
    void addTexture(platform::gfx::TexturePtr texture, const NzFoundation::CzString& name);
    void addMaterial(const platform::gfx::Material& material);
    bool setTexture(const NzFoundation::CzString& name, platform::gfx::TexturePtr texture);

    platform::gfx::Vec3 getPosition() const;
    void setPosition(float x, float y, float z);
    void setScale(float s) { setScale(s, s, s); }
    void setScale(float x, float y, float z);
    void setRotationX(float angle);
    void setRotationY(float angle);
    void setRotationZ(float angle);

    // The ray is taken into model space; tests the bounding box when asked,
    // else the mesh. dist is the nearest hit's distance along the ray.
    bool intersect(const CuPickRay& ray, float& dist, bool useBoundingBox);

    bool isLoaded() const { return m_loaded; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    const platform::gfx::Matrix& getWorldMatrix() const { return m_world; }
    void setWorldMatrix(const platform::gfx::Matrix& world) { m_world = world; }
    const std::vector<platform::gfx::Material>& materials() const { return m_materials; }
    const std::vector<platform::gfx::TexturePtr>& textures() const { return m_textures; }
    const CuD3dDevice& device() const { return m_device; }

protected:
    void copyFrom(const CuModel3D& other);
    // Each material with its texture and its subset of mesh (at least subset
    // 0), then texture stage 0 cleared; the caller holds the lock and has set
    // the world transform.
    void drawSubsets(platform::gfx::IGfxDevice& device, const platform::gfx::GfxMesh& mesh);
    void rotate(int axis, float angle);

    platform::gfx::MeshPtr m_mesh;
    platform::gfx::MeshPtr m_spareMesh;
    platform::gfx::Matrix m_world;
    std::map<std::u16string, size_t> m_textureNames;
    std::vector<platform::gfx::Material> m_materials;
    std::vector<platform::gfx::TexturePtr> m_textures;
    CuD3dDevice m_device;
    bool m_loaded = false;
    bool m_visible = true;
    float m_angles[3] = {0, 0, 0};
};

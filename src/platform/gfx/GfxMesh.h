#pragma once
// A triangle mesh kept in system memory: vertices with position, normal and
// texture coordinates, 32-bit indices, and subsets (one attribute id each, a run
// of indices). Meshes are device-independent: a backend uploads a mesh on first
// draw and keeps its buffers in the mesh's backend slot. Shared by handle
// (MeshPtr); a copy of the handle is one more reference.

#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::gfx {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshSubset {
    uint32_t attributeId = 0;
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
};

// What a backend keeps beside a mesh or texture (buffers, names).
class GfxBackendData {
public:
    virtual ~GfxBackendData() = default;
};

class GfxMesh {
public:
    GfxMesh() = default;
    GfxMesh(const GfxMesh&) = delete;
    GfxMesh& operator=(const GfxMesh&) = delete;

    std::vector<MeshVertex>& vertices() { return m_vertices; }
    const std::vector<MeshVertex>& vertices() const { return m_vertices; }
    std::vector<uint32_t>& indices() { return m_indices; }
    const std::vector<uint32_t>& indices() const { return m_indices; }
    std::vector<MeshSubset>& subsets() { return m_subsets; }
    const std::vector<MeshSubset>& subsets() const { return m_subsets; }
    uint32_t faceCount() const { return static_cast<uint32_t>(m_indices.size() / 3); }
    bool hasNormals() const { return m_hasNormals; }
    void setHasNormals(bool on) { m_hasNormals = on; }
    bool hasTexCoords() const { return m_hasTexCoords; }
    void setHasTexCoords(bool on) { m_hasTexCoords = on; }
    // Call after changing vertices or indices so backends upload them again.
    void touch() { ++m_revision; }
    uint64_t revision() const { return m_revision; }

    // Axis-aligned bounds of all vertices; false for an empty mesh.
    bool boundingBox(Vec3& minCorner, Vec3& maxCorner) const;
    // Nearest triangle hit by the ray (both faces); dist in units of dir.
    bool intersect(const Vec3& origin, const Vec3& dir, float& dist, uint32_t* faceIndex = nullptr) const;

    // A box centred on the origin with position and normal, 24 vertices and 12
    // triangles in one subset; its first vertex is the (-w/2, -h/2, -d/2) corner.
    static std::shared_ptr<GfxMesh> createBox(float width, float height, float depth);

    GfxBackendData* backendData() const { return m_backend.get(); }
    void setBackendData(std::unique_ptr<GfxBackendData> data) const { m_backend = std::move(data); }

private:
    std::vector<MeshVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<MeshSubset> m_subsets;
    bool m_hasNormals = true;
    bool m_hasTexCoords = true;
    uint64_t m_revision = 1;
    mutable std::unique_ptr<GfxBackendData> m_backend;
};

using MeshPtr = std::shared_ptr<GfxMesh>;

}

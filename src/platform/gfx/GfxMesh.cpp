/*
 * Answers geometric questions about a triangle mesh and builds a box mesh. The bounds come from
 * the vertex list alone, while the ray test walks the index list and so sees a vertex only through
 * a triangle that uses it. Neither query looks at subsets or changes the mesh.
 */
#include "platform/gfx/GfxMesh.h"

#include "platform/gfx/GfxMath.h"

#include <algorithm>

namespace platform::gfx {

bool GfxMesh::boundingBox(Vec3& minCorner, Vec3& maxCorner) const
{
    if (m_vertices.empty())
        return false;
    // Seeding both corners from a real vertex keeps the origin out of the bounds when the mesh
    // lies away from it.
    minCorner = maxCorner = m_vertices.front().position;
    for (const MeshVertex& v : m_vertices) {
        minCorner.x = std::min(minCorner.x, v.position.x), maxCorner.x = std::max(maxCorner.x, v.position.x);
        minCorner.y = std::min(minCorner.y, v.position.y), maxCorner.y = std::max(maxCorner.y, v.position.y);
        minCorner.z = std::min(minCorner.z, v.position.z), maxCorner.z = std::max(maxCorner.z, v.position.z);
    }
    return true;
}

// Tests triangles one by one in index order, so the cost grows with the face count. On a miss dist
// and faceIndex keep the caller's values; of equally near hits the first wins.
bool GfxMesh::intersect(const Vec3& origin, const Vec3& dir, float& dist, uint32_t* faceIndex) const
{
    bool hit = false;
    float best = 0;
    // The f + 2 bound leaves out one or two trailing indices that form no whole triangle.
    for (uint32_t f = 0; f + 2 < m_indices.size(); f += 3) {
        uint32_t a = m_indices[f], b = m_indices[f + 1], c = m_indices[f + 2];
        if (a >= m_vertices.size() || b >= m_vertices.size() || c >= m_vertices.size())
            continue;
        float d, u, v;
        if (intersectTriangle(m_vertices[a].position, m_vertices[b].position, m_vertices[c].position, origin, dir, d,
                              u, v)
            && (!hit || d < best)) {
            hit = true;
            best = d;
            if (faceIndex)
                *faceIndex = f / 3;
        }
    }
    if (hit)
        dist = best;
    return hit;
}

std::shared_ptr<GfxMesh> GfxMesh::createBox(float width, float height, float depth)
{
    auto mesh = std::make_shared<GfxMesh>();
    float x = width / 2, y = height / 2, z = depth / 2;
    // Each face: normal and four corners, clockwise seen from outside (front faces
    // in the left-handed convention). The -Z face comes first and starts at the
    // minimum corner.
    struct Face {
        Vec3 n;
        Vec3 c[4];
    };
    const Face faces[6] = {
        {{0, 0, -1}, {{-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {x, -y, -z}}},
        {{0, 0, 1}, {{x, -y, z}, {x, y, z}, {-x, y, z}, {-x, -y, z}}},
        {{-1, 0, 0}, {{-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-x, -y, -z}}},
        {{1, 0, 0}, {{x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}}},
        {{0, 1, 0}, {{-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z}}},
        {{0, -1, 0}, {{-x, -y, z}, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}}},
    };
    const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (const Face& f : faces) {
        // Faces share no vertices, since each corner needs its own face's normal. The third face
        // has base 8, giving triangles 8, 9, 10 and 8, 10, 11.
        uint32_t base = static_cast<uint32_t>(mesh->m_vertices.size());
        for (int i = 0; i < 4; ++i)
            mesh->m_vertices.push_back({f.c[i], f.n, uv[i]});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            mesh->m_indices.push_back(base + i);
    }
    mesh->m_subsets.push_back({0, 0, static_cast<uint32_t>(mesh->m_indices.size())});
    mesh->m_hasTexCoords = false;
    return mesh;
}

}

#pragma once
// Builds meshes from quads and boxes and writes them as DirectX .X text files
// (left-handed, clockwise front faces, one material list entry per face).

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct V3 {
    float x = 0, y = 0, z = 0;
};

struct XMaterialDef {
    std::string name;
    float r = 1, g = 1, b = 1, a = 1;
    float power = 0;
    std::string texture; // file name beside the mesh; empty for none
};

class XMeshWriter {
public:
    explicit XMeshWriter(std::vector<XMaterialDef> materials) : m_materials(std::move(materials)) {}

    // Corners clockwise seen from the front; uv per corner.
    void addQuad(const V3 (&corners)[4], V3 normal, const float (&uv)[4][2], uint32_t material);
    // An axis-aligned box; the top face gets topMaterial, the others sideMaterial.
    // Texture coordinates repeat every uvTile units.
    void addBox(V3 minCorner, V3 maxCorner, uint32_t topMaterial, uint32_t sideMaterial, float uvTile);
    // A box with a material of its own on each face, in the order -z, +z, -x,
    // +x, +y, -y; each face's texture spans it once, upright seen from outside
    // (the +y face's top towards +z, the -y face's towards -z).
    void addBoxFaces(V3 minCorner, V3 maxCorner, const uint32_t (&materials)[6]);

    std::string toText() const;

private:
    struct Vertex {
        V3 p, n;
        float u, v;
    };
    std::vector<Vertex> m_vertices;
    std::vector<uint32_t> m_faceMaterials; // two triangles per quad
    std::vector<XMaterialDef> m_materials;
};

}

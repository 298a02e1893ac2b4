/*
 * Collects boxes as textured quads and writes them as a text-format X file with one mesh. addBox
 * and addBoxFaces get six faces from boxFaces and pass each to addQuad, which appends to
 * m_vertices and m_faceMaterials. toText then reads those lists without changing them. It relies
 * on each four vertices forming one quad and on two material entries per quad, so other code must
 * not append to either list on its own.
 */
#include "XMeshWriter.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace assetgen {

// Each quad has its own four vertices, even where boxes share corners, so each face keeps its flat
// normal and its own texture coordinates. The material is stored twice because toText splits the
// quad into two triangles.
void XMeshWriter::addQuad(const V3 (&c)[4], V3 n, const float (&uv)[4][2], uint32_t material)
{
    for (int i = 0; i < 4; ++i)
        m_vertices.push_back({c[i], n, uv[i][0], uv[i][1]});
    m_faceMaterials.push_back(material);
    m_faceMaterials.push_back(material);
}

namespace {

struct BoxFace {
    V3 n;
    V3 c[4];
    float w, h; // extent in the quad's u and v directions
};

// The six faces of a box, -z, +z, -x, +x, +y, -y, corners clockwise from the front.
void boxFaces(V3 lo, V3 hi, BoxFace (&faces)[6])
{
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    // Each face lists its corners as lower left, upper left, upper right and lower right seen from
    // outside, the order the texture coordinates in addBox and addBoxFaces expect. On the x faces
    // the width runs along z; on the y faces the height does.
    const BoxFace all[6] = {
        {{0, 0, -1}, {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}, x1 - x0, y1 - y0},
        {{0, 0, 1}, {{x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}}, x1 - x0, y1 - y0},
        {{-1, 0, 0}, {{x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}}, z1 - z0, y1 - y0},
        {{1, 0, 0}, {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, z1 - z0, y1 - y0},
        {{0, 1, 0}, {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}, x1 - x0, z1 - z0},
        {{0, -1, 0}, {{x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}}, x1 - x0, z1 - z0},
    };
    std::copy(std::begin(all), std::end(all), faces);
}

}

// The tile is the length one texture repeat covers, in mesh units, and must not be zero. A face 1
// wide and 0.05 high with tile 0.5 gets u from 0 to 2 and v from 0 to 0.1, with v = 0 at the upper
// edge.
void XMeshWriter::addBox(V3 lo, V3 hi, uint32_t topMaterial, uint32_t sideMaterial, float tile)
{
    BoxFace faces[6];
    boxFaces(lo, hi, faces);
    for (int i = 0; i < 6; ++i) {
        const BoxFace& f = faces[i];
        float u = f.w / tile, v = f.h / tile;
        const float uv[4][2] = {{0, v}, {0, 0}, {u, 0}, {u, v}};
        // Index 4 is the +y face in the order of boxFaces; the underside counts as a side.
        addQuad(f.c, f.n, uv, i == 4 ? topMaterial : sideMaterial);
    }
}

// The materials follow the face order of boxFaces: -z, +z, -x, +x, +y, -y. Each face shows its
// texture exactly once, whatever its size.
void XMeshWriter::addBoxFaces(V3 lo, V3 hi, const uint32_t (&materials)[6])
{
    BoxFace faces[6];
    boxFaces(lo, hi, faces);
    static constexpr float kOnce[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int i = 0; i < 6; ++i)
        addQuad(faces[i].c, faces[i].n, kOnce, materials[i]);
}

std::string XMeshWriter::toText() const
{
    std::string out = "xof 0303txt 0032\n\n";
    char line[256];
    // Materials come before the mesh because its material list refers to them by name, so names
    // must be unique within a mesh.
    for (const XMaterialDef& m : m_materials) {
        std::snprintf(line, sizeof line, "Material %s {\n %.4f;%.4f;%.4f;%.4f;;\n %.4f;\n 0.0;0.0;0.0;;\n 0.0;0.0;0.0;;\n",
                      m.name.c_str(), m.r, m.g, m.b, m.a, m.power);
        out += line;
        if (!m.texture.empty())
            out += " TextureFilename { \"" + m.texture + "\"; }\n";
        out += "}\n\n";
    }
    size_t quads = m_vertices.size() / 4;
    out += "Mesh {\n " + std::to_string(m_vertices.size()) + ";\n";
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        const V3& p = m_vertices[i].p;
        std::snprintf(line, sizeof line, " %.4f;%.4f;%.4f;%s\n", p.x, p.y, p.z, i + 1 < m_vertices.size() ? "," : ";");
        out += line;
    }
    out += " " + std::to_string(quads * 2) + ";\n";
    // A quad becomes two triangles that share the diagonal from its first to its third corner and
    // keep its winding. Quad 1 starts at vertex 4 and gives 4, 5, 6 and 4, 6, 7.
    for (size_t q = 0; q < quads; ++q) {
        uint32_t b = static_cast<uint32_t>(q * 4);
        std::snprintf(line, sizeof line, " 3;%u,%u,%u;,\n 3;%u,%u,%u;%s\n", b, b + 1, b + 2, b, b + 2, b + 3,
                      q + 1 < quads ? "," : ";");
        out += line;
    }
    out += " MeshMaterialList {\n  " + std::to_string(m_materials.size()) + ";\n  "
           + std::to_string(m_faceMaterials.size()) + ";\n";
    // There is one material index per triangle, in the order the triangles were written. The last
    // entry ends the list with a semicolon where the others have a comma.
    for (size_t i = 0; i < m_faceMaterials.size(); ++i)
        out += "  " + std::to_string(m_faceMaterials[i]) + (i + 1 < m_faceMaterials.size() ? ",\n" : ";\n");
    for (const XMaterialDef& m : m_materials)
        out += "  { " + m.name + " }\n";
    out += " }\n";
    out += " MeshNormals {\n  " + std::to_string(m_vertices.size()) + ";\n";
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        const V3& n = m_vertices[i].n;
        std::snprintf(line, sizeof line, "  %.4f;%.4f;%.4f;%s\n", n.x, n.y, n.z, i + 1 < m_vertices.size() ? "," : ";");
        out += line;
    }
    out += "  " + std::to_string(quads * 2) + ";\n";
    // Normals are stored one per vertex in vertex order, so the triangles' indices are the same as
    // in the face list above. A change to one loop needs the same change in the other.
    for (size_t q = 0; q < quads; ++q) {
        uint32_t b = static_cast<uint32_t>(q * 4);
        std::snprintf(line, sizeof line, "  3;%u,%u,%u;,\n  3;%u,%u,%u;%s\n", b, b + 1, b + 2, b, b + 2, b + 3,
                      q + 1 < quads ? "," : ";");
        out += line;
    }
    out += " }\n";
    out += " MeshTextureCoords {\n  " + std::to_string(m_vertices.size()) + ";\n";
    // Coordinates have no index list of their own and are matched to vertices by position, so this
    // loop must keep the vertex order.
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        std::snprintf(line, sizeof line, "  %.4f;%.4f;%s\n", m_vertices[i].u, m_vertices[i].v,
                      i + 1 < m_vertices.size() ? "," : ";");
        out += line;
    }
    out += " }\n}\n";
    return out;
}

}

/*
 * Packs pictures of differing sizes into one grid of equal cells and rewrites mesh texture
 * coordinates to point into it. The constructor fixes the cells and pixels once; remap only reads
 * them, so one atlas can serve several meshes. A cell of zero width marks a slot without a usable
 * picture.
 */
#include "pavilion/table/CuMJTileAtlas.h"

#include <algorithm>
#include <map>
#include <utility>

using namespace platform::gfx;

CuMJTileAtlas::CuMJTileAtlas(const std::array<const DecodedImage*, kSlots>& pictures)
{
    // Starting at 1 keeps the texture size above zero even with no usable picture, and remap
    // divides by that size.
    uint32_t cellW = 1, cellH = 1;
    for (const DecodedImage* p : pictures)
        if (p && p->width && p->height && p->argb.size() == size_t(p->width) * p->height) {
            cellW = std::max(cellW, p->width + 2);
            cellH = std::max(cellH, p->height + 2);
        }
    // Rounded up: 41 slots in 8 columns need (41 + 7) / 8 = 6 rows.
    const uint32_t rows = (kSlots + kColumns - 1) / kColumns;
    m_width = cellW * kColumns;
    m_height = cellH * rows;
    m_pixels.assign(size_t(m_width) * m_height, 0);
    for (int slot = 0; slot < kSlots; ++slot) {
        const DecodedImage* p = pictures[slot];
        // Must be the same test as in the sizing loop, or a picture larger than the cells could be
        // copied.
        if (!p || !p->width || !p->height || p->argb.size() != size_t(p->width) * p->height)
            continue;
        Cell& c = m_cells[slot];
        // The 1 skips the border. With cells 66 texels wide, slot 10 is column 2, row 1, so x = 2
        // * 66 + 1 = 133.
        c.x = (slot % kColumns) * cellW + 1;
        c.y = (slot / kColumns) * cellH + 1;
        c.width = p->width;
        c.height = p->height;
        // The picture and a border repeating its edge texels.
        for (int y = -1; y <= int(c.height); ++y)
            for (int x = -1; x <= int(c.width); ++x) {
                const int sx = std::clamp(x, 0, int(c.width) - 1), sy = std::clamp(y, 0, int(c.height) - 1);
                m_pixels[size_t(int(c.y) + y) * m_width + size_t(int(c.x) + x)] = p->argb[size_t(sy) * c.width + sx];
            }
    }
}

MeshPtr CuMJTileAtlas::remap(const GfxMesh& mesh, const std::vector<int>& slotOf) const
{
    auto out = std::make_shared<GfxMesh>();
    out->setHasNormals(mesh.hasNormals());
    out->setHasTexCoords(true);
    // The slot is part of the key because a vertex shared by two materials needs different
    // coordinates for each.
    std::map<std::pair<uint32_t, int>, uint32_t> made; // (vertex, slot) to its copy
    // Materials in the order a model draws them.
    for (uint32_t attribute = 0; attribute < slotOf.size(); ++attribute)
    for (const MeshSubset& s : mesh.subsets()) {
        const int slot = slotOf[attribute];
        if (s.attributeId != attribute || !hasSlot(slot) || s.indexStart + s.indexCount > mesh.indices().size())
            continue;
        const Cell& c = m_cells[slot];
        for (uint32_t k = s.indexStart; k < s.indexStart + s.indexCount; ++k) {
            const uint32_t index = mesh.indices()[k];
            if (index >= mesh.vertices().size())
                continue;
            auto [it, fresh] = made.try_emplace({index, slot}, static_cast<uint32_t>(out->vertices().size()));
            if (fresh) {
                MeshVertex v = mesh.vertices()[index];
                // A coordinate u of the picture alone is texel u * width; here
                // the same texel lies at x + u * width.
                v.uv.x = static_cast<float>((double(c.x) + double(v.uv.x) * c.width) / m_width);
                v.uv.y = static_cast<float>((double(c.y) + double(v.uv.y) * c.height) / m_height);
                out->vertices().push_back(v);
            }
            out->indices().push_back(it->second);
        }
    }
    out->subsets().push_back({0, 0, static_cast<uint32_t>(out->indices().size())});
    return out;
}

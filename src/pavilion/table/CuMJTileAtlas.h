#pragma once
// One texture for every picture a tile shows (the 37 faces, then the back,
// side, top-edge and bottom-edge pictures of one back style), and copies of
// a tile mesh whose materials read their pictures from it, so a tile is one
// draw instead of one per material. Each picture sits in a cell of its own
// with a one-texel border repeating its edge, at whole texels, so nearest
// sampling picks the same texel the picture alone would give.
//
// Pure: pixels and meshes only; the caller makes the texture.

#include "platform/gfx/GfxMesh.h"
#include "platform/gfx/ImageDecoder.h"

#include <array>
#include <cstdint>
#include <vector>

class CuMJTileAtlas {
public:
    static constexpr int kFaces = 37;
    static constexpr int kBackParts = 4;
    static constexpr int kSlots = kFaces + kBackParts;
    static constexpr int kColumns = 8;

    // Lays the pictures out (null: an empty cell) and copies their pixels in.
    explicit CuMJTileAtlas(const std::array<const platform::gfx::DecodedImage*, kSlots>& pictures);

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    // 0xAARRGGBB, rows top to bottom.
    const std::vector<uint32_t>& pixels() const { return m_pixels; }
    bool hasSlot(int slot) const { return slot >= 0 && slot < kSlots && m_cells[slot].width > 0; }

    // A copy of the mesh in one subset (attribute 0, the triangles in the
    // order of the mesh's subsets) whose material i reads slot slotOf[i];
    // triangles of a material without a slot in the atlas are left out.
    platform::gfx::MeshPtr remap(const platform::gfx::GfxMesh& mesh, const std::vector<int>& slotOf) const;

private:
    struct Cell {
        uint32_t x = 0, y = 0, width = 0, height = 0; // the picture's texels, inside the border
    };
    std::array<Cell, kSlots> m_cells{};
    uint32_t m_width = 0, m_height = 0;
    std::vector<uint32_t> m_pixels;
};

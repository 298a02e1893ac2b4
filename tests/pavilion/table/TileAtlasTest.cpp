// The tile pictures' shared texture: each picture whole in its cell with its
// edge repeated around it, and mesh copies whose coordinates reach the same
// texels there that they reached in the picture alone.

#include "pavilion/table/CuMJTileAtlas.h"

#include <gtest/gtest.h>

using namespace platform::gfx;

namespace {

DecodedImage picture(uint32_t w, uint32_t h, uint32_t seed)
{
    DecodedImage p;
    p.width = w, p.height = h;
    for (uint32_t i = 0; i < w * h; ++i)
        p.argb.push_back(0xFF000000u | (seed << 16) | i);
    return p;
}

TEST(TileAtlas, PicturesSitWholeInTheirCellsWithTheirEdgesAround)
{
    const DecodedImage face = picture(4, 6, 1), back = picture(3, 2, 2);
    std::array<const DecodedImage*, CuMJTileAtlas::kSlots> pictures{};
    pictures[5] = &face;
    pictures[CuMJTileAtlas::kFaces + 1] = &back; // slot 38
    const CuMJTileAtlas atlas(pictures);
    // Cells of the largest picture plus a border: 6 x 8, eight to a row, six rows for 41 slots.
    ASSERT_EQ(atlas.width(), 6u * 8);
    ASSERT_EQ(atlas.height(), 8u * 6);
    EXPECT_TRUE(atlas.hasSlot(5));
    EXPECT_FALSE(atlas.hasSlot(6));
    const auto at = [&](uint32_t x, uint32_t y) { return atlas.pixels()[size_t(y) * atlas.width() + x]; };
    // Slot 5: column 5, row 0; its picture starts one texel in.
    const uint32_t fx = 5 * 6 + 1, fy = 1;
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(at(fx + x, fy + y), face.argb[y * 4 + x]);
    EXPECT_EQ(at(fx - 1, fy - 1), face.argb[0]) << "corner repeated";
    EXPECT_EQ(at(fx + 4, fy + 2), face.argb[2 * 4 + 3]) << "right edge repeated";
    EXPECT_EQ(at(fx + 1, fy + 6), face.argb[5 * 4 + 1]) << "bottom edge repeated";
    // Slot 38: column 6, row 4.
    const uint32_t bx = 6 * 6 + 1, by = 4 * 8 + 1;
    EXPECT_EQ(at(bx + 2, by + 1), back.argb[1 * 3 + 2]);
    EXPECT_EQ(at(0, 0), 0u) << "empty cells stay clear";
}

TEST(TileAtlas, MeshCopiesReadTheSameTexelsFromTheirCells)
{
    const DecodedImage face = picture(4, 6, 1), back = picture(3, 2, 2);
    std::array<const DecodedImage*, CuMJTileAtlas::kSlots> pictures{};
    pictures[5] = &face;
    pictures[CuMJTileAtlas::kFaces] = &back; // slot 37: column 5, row 4
    const CuMJTileAtlas atlas(pictures);
    // Material 1 (drawn second) in the first subset, material 0 in the second,
    // material 2 with no picture.
    GfxMesh mesh;
    const Vec2 uvs[3] = {{0, 0}, {1, 0}, {0.625f, 0.75f}};
    for (int k = 0; k < 9; ++k)
        mesh.vertices().push_back({{float(k), 0, 0}, {0, 0, -1}, uvs[k % 3]});
    mesh.indices() = {3, 4, 5, 0, 1, 2, 6, 7, 8};
    mesh.subsets() = {{1, 0, 3}, {0, 3, 3}, {2, 6, 3}};
    const MeshPtr copy = atlas.remap(mesh, {5, CuMJTileAtlas::kFaces, 9});
    ASSERT_EQ(copy->subsets().size(), 1u);
    ASSERT_EQ(copy->indices().size(), 6u) << "the material without a picture is left out";
    const struct {
        size_t corner;
        float x;          // the source vertex, told by its position
        float texelX, texelY; // where its coordinate lands in the atlas, in texels
    } rows[] = {
        {0, 0, 5 * 6 + 1, 1},                               // material 0 first: slot 5 at (31, 1)
        {1, 1, 5 * 6 + 1 + 4, 1},
        {2, 2, 5 * 6 + 1 + 0.625f * 4, 1 + 0.75f * 6},
        {3, 3, 5 * 6 + 1, 4 * 8 + 1},                       // then material 1: slot 37 at (31, 33)
        {5, 5, 5 * 6 + 1 + 0.625f * 3, 4 * 8 + 1 + 0.75f * 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.corner);
        const MeshVertex& v = copy->vertices()[copy->indices()[row.corner]];
        EXPECT_EQ(v.position.x, row.x);
        EXPECT_NEAR(v.uv.x * float(atlas.width()), row.texelX, 1e-4f);
        EXPECT_NEAR(v.uv.y * float(atlas.height()), row.texelY, 1e-4f);
    }
}

}

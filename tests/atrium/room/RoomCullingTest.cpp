// What the room leaves out of a frame: boxes wholly outside the camera's
// view, the tables whose models lie there, and the labels that do; and the
// tables drawn that lie next to each other in the merged mesh go in one draw.
#include "atrium/room/CuLabelShape.h"
#include "atrium/room/CuModelBatch.h"
#include "atrium/room/CuProgModel3D.h"
#include "atrium/room/CuTableSet.h"
#include "atrium/room/CuText3D.h"
#include "atrium/room/CuViewVolume.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/GfxProgMesh.h"
#include "platform/gfx/NullDevice.h"
#include "toolkit/CuDeviceManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace platform::gfx;

namespace {

constexpr float kQuarterPi = 0.78539816f;

// The eye at the origin looking along +z, 90 degrees each way: what it sees
// has |x| <= z and |y| <= z, with z between 1 and 100.
Matrix squareView() { return matrixPerspectiveFovLH(2 * kQuarterPi, 1.0f, 1.0f, 100.0f); }

TEST(ViewVolume, BoxesWhollyOutsideOnePlaneAreOut)
{
    const CuViewVolume volume(squareView());
    const struct {
        const char* what;
        Vec3 lo, hi;
        bool out;
    } rows[] = {
        {"ahead", {-1, -1, 9}, {1, 1, 11}, false},
        {"behind the eye", {-1, -1, -11}, {1, 1, -9}, true},
        {"right of the view", {12, -1, 9}, {14, 1, 11}, true},
        {"left of the view", {-14, -1, 9}, {-12, 1, 11}, true},
        {"above the view", {-1, 12, 9}, {1, 14, 11}, true},
        {"below the view", {-1, -14, 9}, {1, -12, 11}, true},
        {"across the right edge", {8, -1, 9}, {12, 1, 11}, false},
        {"beyond the far plane", {-1, -1, 120}, {1, 1, 130}, true},
        {"round the eye", {-1, -1, -1}, {1, 1, 1}, false},
        {"just inside the right edge", {9.9f, 0, 10}, {9.9f, 0, 10}, false},
        {"just outside the right edge", {10.1f, 0, 10}, {10.1f, 0, 10}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(volume.outside(row.lo, row.hi), row.out);
    }
    // The view turns the volume: the eye at (0, 0, 20) looking back along -z.
    const CuViewVolume turned(matrixMultiply(matrixLookAtLH({0, 0, 20}, {0, 0, 0}, {0, 1, 0}), squareView()));
    EXPECT_FALSE(turned.outside({-1, -1, 9}, {1, 1, 11}));
    EXPECT_TRUE(turned.outside({-1, -1, 29}, {1, 1, 31}));
}

// A box of 12 faces at x, y, z as a model with one level.
CuProgModel3D boxModel(float x, float y, float z)
{
    CuD3dDevice none;
    CuProgModel3D model;
    model.setPMesh(none, GfxProgMesh::fromLevels({GfxMesh::createBox(1, 1, 1)}));
    model.setPosition(x, y, z);
    return model;
}

TEST(ModelBatch, ChunksOutOfViewAreLeftOutAndNeighboursDrawTogether)
{
    // Chunk c holds one box; 3 lies right of the view, 5 behind the eye; 6
    // stays empty, 7 holds a box again.
    const std::array<Vec3, 6> at = {{{-5, 0, 20}, {0, 0, 20}, {5, 0, 20}, {60, 0, 20}, {10, 0, 20}, {0, 0, -20}}};
    CuModelBatch batch;
    batch.clear(8);
    for (size_t c = 0; c < at.size(); ++c)
        batch.add(boxModel(at[c].x, at[c].y, at[c].z), static_cast<uint32_t>(c));
    batch.add(boxModel(0, 0, 30), 7);
    batch.build();
    ASSERT_EQ(batch.groupCount(), 1u);
    Vec3 lo, hi;
    ASSERT_TRUE(batch.chunkBox(3, lo, hi));
    EXPECT_NEAR(lo.x, 59.5f, 1e-4f);
    EXPECT_NEAR(hi.z, 20.5f, 1e-4f);
    EXPECT_FALSE(batch.chunkBox(6, lo, hi)) << "an empty chunk has no box";

    const CuViewVolume volume(squareView());
    EXPECT_EQ(batch.chunksToDraw({4, 1, 6, 3, 0, 5, 1}, &volume), (std::vector<uint32_t>{0, 1, 4}));

    auto null = std::make_shared<NullDevice>(PresentParameters{});
    const struct {
        const char* what;
        std::vector<uint32_t> chunks;
        bool culled;
        size_t draws, faces;
    } rows[] = {
        // 0 and 1 lie together in the mesh; 2 and 3 lie between 1 and 4.
        {"in view", {4, 1, 3, 0, 5}, true, 2, 36},
        {"all, no view", {7, 5, 4, 3, 2, 1, 0, 6}, false, 1, 84},
        {"over an empty chunk", {7, 5}, false, 1, 24},
        {"split where a chunk is out of view", {7, 6, 5, 4}, true, 2, 24},
        {"none in view", {3, 5}, true, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        null->clearRecord();
        batch.draw(*null, row.chunks, row.culled ? &volume : nullptr);
        EXPECT_EQ(batch.lastDraws(), row.draws);
        EXPECT_EQ(batch.lastFaces(), row.faces);
        EXPECT_EQ(null->count("drawSubset 0"), row.draws == 0 ? 0u : 1u) << "one call a material";
        if (row.draws != 0) {
            ASSERT_EQ(batch.mesh()->subsets().size(), row.draws);
            size_t indices = 0;
            for (const MeshSubset& s : batch.mesh()->subsets())
                indices += s.indexCount;
            EXPECT_EQ(indices, row.faces * 3);
        }
    }
}

TEST(LabelBox, TheLabelsTextLiesInItsWorldBox)
{
    auto null = std::make_shared<NullDevice>(PresentParameters{});
    CuD3dDevice device;
    device.setDevice(null);
    CuLabelFont font;
    font.faceName = u"Liberation Sans";
    CuText3D label;
    Vec3 lo, hi;
    EXPECT_FALSE(label.worldBox(lo, hi)) << "no text, no box";
    ASSERT_TRUE(label.create(device, font, u"玩家7"));
    label.setScale(0.15f);
    label.setPosition(3, 1.5f, 10);
    ASSERT_TRUE(label.worldBox(lo, hi));
    // Every corner of the text, where the world matrix takes it, lies in the box.
    Vec3 textLo{1e9f, 1e9f, 1e9f}, textHi{-1e9f, -1e9f, -1e9f};
    for (const MeshVertex& v : label.getMesh()->vertices()) {
        const Vec3 p = vec3TransformCoord(v.position, label.getWorldMatrix());
        textLo = {std::min(textLo.x, p.x), std::min(textLo.y, p.y), std::min(textLo.z, p.z)};
        textHi = {std::max(textHi.x, p.x), std::max(textHi.y, p.y), std::max(textHi.z, p.z)};
    }
    EXPECT_LE(lo.x, textLo.x);
    EXPECT_LE(lo.y, textLo.y);
    EXPECT_LE(lo.z, textLo.z);
    EXPECT_GE(hi.x, textHi.x);
    EXPECT_GE(hi.y, textHi.y);
    EXPECT_GE(hi.z, textHi.z);
    // And hugs it: the stand-in's margin of a texel or two at most.
    const float margin = 3 * 0.15f / CuLabelShape::kTexelsPerUnit;
    EXPECT_LT(textLo.x - lo.x, margin);
    EXPECT_LT(hi.x - textHi.x, margin);
    EXPECT_LT(textLo.y - lo.y, margin);
    EXPECT_LT(hi.y - textHi.y, margin);
    EXPECT_NEAR(lo.x, 3, 0.1f) << "the text starts at the label's place";
}

}

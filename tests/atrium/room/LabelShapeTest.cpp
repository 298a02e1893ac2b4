// Floating labels: the front face's coverage behind the flat stand-in, one
// shape per text, and the mesh near the eye against the stand-in farther away.

#include "atrium/room/CuLabelShape.h"
#include "atrium/room/CuTableSet.h"
#include "atrium/room/CuText3D.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/NullDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace platform::gfx;

namespace {

void addTriangle(GfxMesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 normal)
{
    for (const Vec3& p : {a, b, c}) {
        mesh.indices().push_back(static_cast<uint32_t>(mesh.vertices().size()));
        mesh.vertices().push_back({p, normal, {0, 0}});
    }
}

TEST(LabelShape, CoverageIsTheFrontTrianglesShareOfEachTexel)
{
    // The front triangle x + y <= 1 over the unit square, 40 x 40 texels;
    // a back face and a side over the rest must add nothing.
    GfxMesh mesh;
    addTriangle(mesh, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    addTriangle(mesh, {1, 0, 0.1f}, {1, 1, 0.1f}, {0, 1, 0.1f}, {0, 0, 1});
    addTriangle(mesh, {1, 1, 0}, {1, 0, 0}, {0.5f, 1, 0}, {1, 0, 0});
    constexpr uint32_t n = 40;
    ASSERT_EQ(CuLabelShape::kTexelsPerUnit, float(n));
    const std::vector<uint32_t> argb = CuLabelShape::coverage(mesh, 0, 1, n, n);
    ASSERT_EQ(argb.size(), size_t(n) * n);
    for (uint32_t row = 0; row < n; ++row)
        for (uint32_t col = 0; col < n; ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << col);
            const uint32_t px = argb[size_t(row) * n + col];
            EXPECT_EQ(px & 0xFFFFFF, 0xFFFFFFu) << "white: the material gives the colour";
            const uint32_t alpha = px >> 24;
            // The texel spans x in [col, col + 1] / n and y in [n - row - 1, n - row] / n.
            const uint32_t nearSum = col + (n - row - 1), farSum = (col + 1) + (n - row);
            if (farSum <= n)
                EXPECT_EQ(alpha, 255u) << "wholly under the edge";
            else if (nearSum >= n)
                EXPECT_EQ(alpha, 0u) << "wholly beyond the edge";
            else
                EXPECT_NEAR(alpha, 128u, 64u) << "cut by the edge through its middle";
        }
}

class Labels : public testing::Test {
protected:
    void SetUp() override
    {
        m_null = std::make_shared<NullDevice>(PresentParameters{});
        m_device.setDevice(m_null);
        // The eye at the origin looking along +z; 400 pixels high.
        m_null->setTransform(TransformKind::View, matrixIdentity());
        m_null->setTransform(TransformKind::Projection, matrixPerspectiveFovLH(0.6108653f, 1.0f, 1.0f, 1000.0f));
        m_null->setViewport({0, 0, 400, 400, 0, 1});
    }
    CuLabelFont font() const
    {
        CuLabelFont f;
        f.faceName = u"Liberation Sans";
        f.weight = 800;
        return f;
    }
    std::shared_ptr<NullDevice> m_null;
    CuD3dDevice m_device;
};

TEST_F(Labels, OneShapePerTextAndDevice)
{
    CuText3D a, b, c;
    ASSERT_TRUE(a.create(m_device, font(), u"玩家1"));
    ASSERT_TRUE(b.create(m_device, font(), u"玩家1"));
    ASSERT_TRUE(c.create(m_device, font(), u"玩家2"));
    EXPECT_EQ(a.getMesh(), b.getMesh());
    EXPECT_NE(a.getMesh(), c.getMesh());
    // Welded: the corners of neighbouring triangles are shared.
    EXPECT_LT(a.getMesh()->vertices().size(), a.getMesh()->indices().size() * 2 / 3);

    CuD3dDevice other;
    other.setDevice(std::make_shared<NullDevice>(PresentParameters{}));
    CuText3D d;
    ASSERT_TRUE(d.create(other, font(), u"玩家1"));
    EXPECT_NE(d.getMesh(), a.getMesh()) << "textures belong to one device";
}

TEST(LabelLayers, EnoughLayersToKeepNeighboursWithinAPixel)
{
    // Layers evenly from front to back: n of them leave (n - 1) gaps.
    const struct {
        float depthPixels;
        uint32_t layers;
    } rows[] = {{0, 2},    {0.5f, 2}, {0.8f, 2}, {0.81f, 3}, {1.6f, 3}, {1.7f, 4}, {2.3f, 4}, {2.5f, 5},
                {3.2f, 5}, {3.3f, 6}, {4.1f, 7}, {4.9f, 8},  {5.7f, 9}, {6.4f, 9}, {6.5f, 0}, {1e9f, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.depthPixels);
        EXPECT_EQ(CuLabelShape::layersFor(row.depthPixels), row.layers);
    }
}

TEST_F(Labels, TheStandInHasTheLayersItsDepthNeedsTheMeshOnlyNearer)
{
    CuText3D label;
    ASSERT_TRUE(label.create(m_device, font(), u"玩家"));
    label.setScale(0.15f);
    label.setSingleMaterial(CuTableSet::labelMaterial(true));
    // The stand-in's layers: for each count from 2 to kLayers a subset of
    // that many quads, evenly spaced from the front (z 0) to the back.
    const GfxMesh& quad = *label.shape()->quad;
    ASSERT_EQ(quad.subsets().size(), CuLabelShape::kLayers - 1);
    for (uint32_t count = 2; count <= CuLabelShape::kLayers; ++count) {
        SCOPED_TRACE(testing::Message() << count << " layers");
        const MeshSubset& s = quad.subsets()[CuLabelShape::subsetOf(count)];
        EXPECT_EQ(s.attributeId, CuLabelShape::subsetOf(count));
        ASSERT_EQ(s.indexCount, count * 6);
        std::vector<float> depths;
        for (uint32_t k = s.indexStart; k < s.indexStart + s.indexCount; k += 6) {
            // Each quad flat at one depth.
            const float z = quad.vertices()[quad.indices()[k]].position.z;
            for (uint32_t corner = 1; corner < 6; ++corner)
                EXPECT_EQ(quad.vertices()[quad.indices()[k + corner]].position.z, z);
            depths.push_back(z);
        }
        std::sort(depths.begin(), depths.end());
        for (uint32_t layer = 0; layer < count; ++layer)
            EXPECT_NEAR(depths[layer], CuText3D::kExtrusion * float(layer) / float(count - 1), 1e-6f);
    }

    const struct {
        Vec3 at;
        uint32_t layers; // 0: the mesh
    } rows[] = {{{0, 0, 40}, 2},       {{0, 0, 12}, 2},       {{0, 0, 1.7f}, 3},     {{0, 0, 1.4f}, 4},
                {{0, 0, 1.2f}, 5},     {{0.2f, 0, 1.2f}, 7},  {{0.4f, 0, 1.2f}, 8},  {{0.5f, 0, 1.2f}, 9},
                {{1.5f, 0, 1.2f}, 0},  {{0, 0, -3}, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.at.x << ", " << row.at.z);
        label.setPosition(row.at.x, row.at.y, row.at.z);
        if (row.at.z > 0) {
            // The corners of the text's box in front and at the back, as the
            // device's transforms show them.
            const Vec3& lo = label.shape()->boxLo;
            const Vec3& hi = label.shape()->boxHi;
            const Viewport vp = m_null->getViewport();
            const Matrix view = m_null->getTransform(TransformKind::View);
            const Matrix projection = m_null->getTransform(TransformKind::Projection);
            float most = 0;
            for (float x : {lo.x, hi.x})
                for (float y : {lo.y, hi.y}) {
                    const Vec3 f = vec3Project({x, y, lo.z}, vp, projection, view, label.getWorldMatrix());
                    const Vec3 b = vec3Project({x, y, hi.z}, vp, projection, view, label.getWorldMatrix());
                    most = std::max(most, std::hypot(b.x - f.x, b.y - f.y));
                }
            EXPECT_NEAR(label.depthPixels(*m_null), most, 0.01f + most * 0.001f);
        }
        m_null->clearRecord();
        label.draw();
        EXPECT_EQ(label.drewLayers(), row.layers);
        EXPECT_EQ(label.drewFlat(), row.layers != 0);
        EXPECT_EQ(m_null->count("drawSubset " + std::to_string(CuLabelShape::subsetOf(row.layers))), 1u);
        // The stand-in's alpha test and texture do not outlive its draw.
        EXPECT_EQ(m_null->getRenderState(RenderState::AlphaTestEnable), 0u);
        EXPECT_EQ(m_null->getRenderState(RenderState::CullMode), uint32_t(kCullCcw));
        EXPECT_FALSE(m_null->getTexture(0));
    }
}

}

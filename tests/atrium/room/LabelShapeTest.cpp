// Floating labels: the front face's coverage behind the flat stand-in, one
// shape per text, and the mesh near the eye against the stand-in farther away.

#include "atrium/room/CuLabelShape.h"
#include "atrium/room/CuTableSet.h"
#include "atrium/room/CuText3D.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/NullDevice.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST_F(Labels, NearLabelsDrawTheMeshFarOnesTheFlatStandIn)
{
    CuText3D label;
    ASSERT_TRUE(label.create(m_device, font(), u"玩家"));
    label.setScale(0.15f);
    label.setSingleMaterial(CuTableSet::labelMaterial(true));
    const struct {
        float depth;
        bool flat;
    } rows[] = {{1.5f, false}, {2.5f, false}, {12.0f, true}, {40.0f, true}, {-3.0f, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.depth);
        label.setPosition(0, 0, row.depth);
        // The height the projection gives (the text's box is about 1.1 units).
        const float expected = row.depth > 0 ? label.screenHeight(*m_null) : 0.0f;
        if (row.depth > 0) {
            const float box = 1.1f * 0.15f / (2 * row.depth * std::tan(0.6108653f / 2)) * 400;
            EXPECT_NEAR(expected, box, box * 0.15f);
        }
        m_null->clearRecord();
        label.draw();
        EXPECT_EQ(label.drewFlat(), row.flat);
        EXPECT_EQ(m_null->count("drawSubset 0"), 1u);
        // The stand-in's alpha test and texture do not outlive its draw.
        EXPECT_EQ(m_null->getRenderState(RenderState::AlphaTestEnable), 0u);
        EXPECT_EQ(m_null->getRenderState(RenderState::CullMode), uint32_t(kCullCcw));
        EXPECT_FALSE(m_null->getTexture(0));
    }
}

}

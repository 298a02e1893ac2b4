// The room's models: the level-of-detail chain and the levels that pick from
// it, extruded text, and the progressive models loaded from the packages.
#include "RoomAssets.h"
#include "RoomPackageFixture.h"
#include "SceneAssets.h"
#include "TempFolder.h"
#include "atrium/room/CuProgModelCache.h"
#include "atrium/room/CuTableSet.h"
#include "atrium/room/CuText3D.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/NullDevice.h"
#include "platform/ui/GfxTextMesh.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/CuPackageMgrImpl.h"
#include "toolkit/CuResStore.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::gfx;
using NzFoundation::CzString;

namespace {

// A flat grid of cells x cells quads (2 faces each) in one subset.
MeshPtr grid(uint32_t cells)
{
    auto mesh = std::make_shared<GfxMesh>();
    for (uint32_t z = 0; z <= cells; ++z)
        for (uint32_t x = 0; x <= cells; ++x)
            mesh->vertices().push_back({{float(x), 0.01f * float((x * 7 + z * 13) % 5), float(z)}, {0, 1, 0}, {0, 0}});
    for (uint32_t z = 0; z < cells; ++z)
        for (uint32_t x = 0; x < cells; ++x) {
            const uint32_t a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
            mesh->indices().insert(mesh->indices().end(), {a, c, b, b, c, d});
        }
    mesh->subsets().push_back({0, 0, static_cast<uint32_t>(mesh->indices().size())});
    return mesh;
}

// A mesh of exactly n faces (degenerate triangles are enough to count).
MeshPtr faces(uint32_t n)
{
    auto mesh = std::make_shared<GfxMesh>();
    mesh->vertices().push_back({{0, 0, 0}, {0, 1, 0}, {0, 0}});
    mesh->indices().assign(size_t(n) * 3, 0);
    mesh->subsets().push_back({0, 0, n * 3});
    return mesh;
}

TEST(ProgMesh, ChainRunsFromFewFacesToTheWholeMesh)
{
    MeshPtr mesh = grid(24);
    ProgMeshPtr chain = GfxProgMesh::generate(mesh);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->maxFaces(), 24u * 24u * 2u);
    EXPECT_EQ(chain->full(), mesh);
    EXPECT_LT(chain->minFaces(), chain->maxFaces() / 4) << "a near-flat grid simplifies a lot";
    for (size_t i = 1; i < chain->levels().size(); ++i)
        EXPECT_GT(chain->levels()[i]->faceCount(), chain->levels()[i - 1]->faceCount());
    // Simplified copies keep every index inside the vertex list.
    for (const MeshPtr& level : chain->levels())
        for (uint32_t index : level->indices())
            ASSERT_LT(index, level->vertices().size());
    EXPECT_FALSE(GfxProgMesh::generate(std::make_shared<GfxMesh>()));
}

TEST(ProgModel, LevelsDrawTheirShareOfTheFaces)
{
    // 100 faces at least and 500 at most: levels 1 to 5 ask for 100, 200,
    // 300, 400 and 500 faces, and the copy drawn is the largest not above that.
    ProgMeshPtr chain = GfxProgMesh::fromLevels({faces(100), faces(220), faces(310), faces(500)});
    CuD3dDevice none;
    CuProgModel3D model;
    model.setLevel(2);
    EXPECT_EQ(model.faceCount(), 0u) << "no chain yet: the level is only stored";
    model.setPMesh(none, chain);
    EXPECT_EQ(model.faceCount(), 200u);
    const struct {
        uint32_t level, faces, drawn;
    } rows[] = {{1, 100, 100}, {2, 200, 100}, {3, 300, 220}, {4, 400, 310}, {5, 500, 500}, {7, 500, 500}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        model.setLevel(row.level);
        EXPECT_EQ(model.faceCount(), row.faces);
        chain->setNumFaces(model.faceCount());
        EXPECT_EQ(chain->current()->faceCount(), row.drawn);
    }
    // A copy shares the chain and keeps its own level.
    CuProgModel3D copy;
    copy.assign(model);
    copy.setLevel(1);
    EXPECT_EQ(copy.progMesh(), chain);
    EXPECT_EQ(model.faceCount(), 500u);
    EXPECT_EQ(copy.getModelType(), 1);
}

TEST(Text3D, OutlinesAreFilledAndExtruded)
{
    MeshPtr latin = createTextMesh({}, u"AB", CuText3D::kDeviation, CuText3D::kExtrusion);
    ASSERT_TRUE(latin);
    Vec3 lo, hi;
    ASSERT_TRUE(latin->boundingBox(lo, hi));
    // One font height is one unit: capitals stand about 0.7 high on the
    // baseline, two letters run a little over one unit, the depth is the extrusion.
    EXPECT_NEAR(lo.y, 0.0f, 0.02f);
    EXPECT_GT(hi.y, 0.6f);
    EXPECT_LT(hi.y, 0.8f);
    EXPECT_GT(hi.x, 1.1f);
    EXPECT_LT(hi.x, 1.5f);
    EXPECT_NEAR(lo.z, 0.0f, 1e-6f);
    EXPECT_NEAR(hi.z, CuText3D::kExtrusion, 1e-6f);
    // The front is filled: a ray through the middle of an "l" meets it at z = 0.
    MeshPtr stem = createTextMesh({}, u"l", CuText3D::kDeviation, CuText3D::kExtrusion);
    ASSERT_TRUE(stem && stem->boundingBox(lo, hi));
    float dist = 0;
    ASSERT_TRUE(stem->intersect({(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, -1}, {0, 0, 1}, dist));
    EXPECT_NEAR(dist, 1.0f, 1e-4f);
    EXPECT_FALSE(stem->intersect({hi.x + 0.05f, (lo.y + hi.y) / 2, -1}, {0, 0, 1}, dist));

    // Chinese comes from the fallback face; blanks make nothing.
    MeshPtr chinese = createTextMesh({"Liberation Sans", 800, false}, u"玩家", 0.01f, 0.12f);
    ASSERT_TRUE(chinese);
    EXPECT_GT(chinese->faceCount(), latin->faceCount());
    EXPECT_FALSE(createTextMesh({}, u"  ", 0.01f, 0.12f));
}

TEST(Text3D, EveryFaceLooksOutOfTheSolid)
{
    // Labels cull their back faces, so each triangle must wind clockwise
    // seen from outside (the front's winding) with its normal pointing out:
    // just beyond a side lies nothing of the letter, just behind it the front
    // (where strokes overlap, both sides of a side may be letter).
    struct Case {
        const char* family;
        std::u16string text;
    };
    for (const Case& c : {Case{"", u"AB8"}, Case{"WenQuanYi Zen Hei", u"玩家"}}) {
        SCOPED_TRACE(c.family);
        MeshPtr mesh = createTextMesh({c.family, 400, false}, c.text, CuText3D::kDeviation, CuText3D::kExtrusion);
        ASSERT_TRUE(mesh);
        const auto& v = mesh->vertices();
        const auto& idx = mesh->indices();
        size_t sides = 0, clear = 0, inverted = 0, inward = 0;
        auto letterAt = [&](float x, float y) {
            float dist = 0;
            return mesh->intersect({x, y, -1}, {0, 0, 1}, dist) && std::fabs(dist - 1.0f) < 1e-4f;
        };
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            const MeshVertex &a = v[idx[t]], &b = v[idx[t + 1]], &cc = v[idx[t + 2]];
            const Vec3 wound = vec3Cross(vec3Sub(b.position, a.position), vec3Sub(cc.position, a.position));
            // Slivers of no area the tessellator leaves draw nothing either way.
            if (vec3Length(wound) < 1e-9f)
                continue;
            if (vec3Dot(wound, a.normal) <= 0)
                ++inward;
            if (a.normal.z != 0)
                continue;
            ++sides;
            const float mx = (a.position.x + b.position.x + cc.position.x) / 3;
            const float my = (a.position.y + b.position.y + cc.position.y) / 3;
            constexpr float kStep = 0.002f;
            const bool beyond = letterAt(mx + kStep * a.normal.x, my + kStep * a.normal.y);
            const bool behind = letterAt(mx - kStep * a.normal.x, my - kStep * a.normal.y);
            clear += !beyond && behind ? 1 : 0;
            inverted += beyond && !behind ? 1 : 0;
        }
        EXPECT_GT(sides, 100u);
        EXPECT_EQ(inward, 0u);
        EXPECT_EQ(inverted, 0u);
        EXPECT_GE(clear, sides * 98 / 100);
    }
}

class PackagedModels : public RoomPackageFixture {};

TEST_F(PackagedModels, ModelsOfOneFileShareOneChain)
{
    CuProgModelCache cache(m_view.device());
    CuProgModel3D a = cache.loadProgModel(CzString("/Hall3D/RectTable/chair3D.x"));
    CuProgModel3D b = cache.loadProgModel(CzString("/Hall3D/RectTable/chair3D.x"));
    ASSERT_TRUE(a.isLoaded());
    EXPECT_EQ(a.progMesh(), b.progMesh());
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(a.level(), 3u);
    EXPECT_EQ(a.textures().size(), a.materials().size());
    // A missing file: empty, nothing cached, so the next call tries again.
    EXPECT_FALSE(cache.loadProgModel(CzString("/Hall3D/characters/M_sit_9_9.x")).isLoaded());
    EXPECT_EQ(cache.size(), 1u);
    for (uint32_t model = 1; model <= assetgen::kFigureModels; ++model)
        for (uint32_t clothes = 1; clothes <= assetgen::kFigureClothes; ++clothes)
            EXPECT_TRUE(cache.loadProgModel(CuTableSet::figurePath(model, clothes)).isLoaded()) << model << clothes;

    CuModel3D box;
    Material red;
    red.diffuse = {1, 0, 0, 1};
    cache.createBox(box, 1, &red);
    ASSERT_TRUE(box.isLoaded());
    ASSERT_EQ(box.materials().size(), 1u);
    CuModel3D none;
    cache.createBox(none, 2, &red);
    EXPECT_FALSE(none.isLoaded());
}

}

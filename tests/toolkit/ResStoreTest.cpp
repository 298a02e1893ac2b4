/*
 * Checks how CuResStore loads models and textures, shares them through its caches, and how the
 * resulting CuModel3D objects move, draw and answer pick rays. The fixture copies the base package
 * to a temporary folder, opens it with a package manager and hands that manager to the store
 * belonging to the view's null device. The device must exist before the store is requested, and
 * the manager must be set before a packaged path is loaded. Some tests also write loose files
 * beside the package to compare the two sources.
 */
#include "ViewFixture.h"

#include "BasePackageCopy.h"
#include "XMeshWriter.h"
#include "foundation/core/CzLog.h"
#include "platform/gfx/GfxMath.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/CuPackageMgrImpl.h"
#include "toolkit/CuResStore.h"

#include <filesystem>
#include <fstream>
#include <random>

using NzFoundation::CzByteStream;
using NzFoundation::CzString;
using namespace platform::gfx;
namespace fs = std::filesystem;

namespace {

class ResStoreTest : public ViewFixture {
protected:
    void SetUp() override
    {
        // Has to come first, because the store is looked up by the device created here.
        ViewFixture::SetUp();
        m_dir = fs::temp_directory_path() / ("resstore_" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(testsupport::copyBasePackage(m_dir.string()));
        ASSERT_TRUE(m_packages.init(CzString((m_dir / "datafiles").string().c_str()), CzString(u"zrr")));
        m_store = getResStoreOfDevice(view.device().get());
        ASSERT_NE(m_store, nullptr);
        m_store->setPackageMgr(&m_packages);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
    CuPackageMgrImpl m_packages;
    CuResStore* m_store = nullptr;
};

TEST_F(ResStoreTest, ModelsOfOneFileShareTheMeshButMoveAlone)
{
    CuModel3D a = m_store->loadModel(CzString(u"/models/table.x"));
    CuModel3D b = m_store->loadModel(CzString(u"/models/table.x"));
    ASSERT_TRUE(a.isLoaded());
    ASSERT_TRUE(b.isLoaded());
    // Pointer equality: the second load returns the cached mesh, not an equal copy.
    EXPECT_EQ(a.getMesh(), b.getMesh());
    EXPECT_EQ(m_store->modelCacheSize(), 1u);
    ASSERT_EQ(a.textures().size(), 2u);
    EXPECT_EQ(a.textures()[0], b.textures()[0]);
    EXPECT_TRUE(a.textures()[0] && a.textures()[1]);
    EXPECT_EQ(m_store->textureCacheSize(), 2u);
    a.setPosition(10, 0, 0);
    b.setRotationY(1.0f);
    // Each model was changed in one way, and the other is checked for it: b has not moved, and a's
    // first matrix element is still cos 0 = 1, where b's is now cos 1, about 0.54.
    EXPECT_FLOAT_EQ(b.getPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(a.getWorldMatrix().m[0][0], 1.0f);
    // A different name is a different cache entry, even for the same entry.
    CuModel3D c = m_store->loadModel(CzString(u"models/table.x"));
    EXPECT_NE(c.getMesh(), a.getMesh());
    EXPECT_EQ(m_store->modelCacheSize(), 2u);
}

TEST_F(ResStoreTest, TextureNamesTakeTheFolderOfTheMeshInThePackageOnly)
{
    CuModel3D packaged = m_store->loadModel(CzString(u"/models/table.x"));
    // setTexture serves as a probe: its result tells whether the model has a texture under that
    // name. The packaged mesh knows the full path, not the bare file name.
    EXPECT_TRUE(packaged.setTexture(CzString(u"/models/felt.dds"), nullptr));
    EXPECT_FALSE(packaged.setTexture(CzString(u"felt.dds"), nullptr));
    // The same mesh as a plain file: the names stay as the file gives them.
    fs::path plain = m_dir / "table.x";
    {
        CzByteStream bytes(100);
        ASSERT_TRUE(m_packages.getData(CzString(u"/models/table.x"), bytes));
        std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    CuModel3D loose = m_store->loadModel(CzString(plain.string().c_str()));
    ASSERT_TRUE(loose.isLoaded());
    EXPECT_TRUE(loose.setTexture(CzString(u"wood.dds"), nullptr));
    EXPECT_FALSE(loose.setTexture(CzString(u"/models/wood.dds"), nullptr));
}

TEST_F(ResStoreTest, MissingOrBrokenFilesGiveEmptyModelsThatAreNotCached)
{
    CuModel3D missing = m_store->loadModel(CzString(u"/models/none.x"));
    EXPECT_FALSE(missing.isLoaded());
    // The direction comes first, then the origin: this ray points straight down from y = 100.
    CuPickRay ray{{0, -1, 0}, {0, 100, 0}};
    float dist;
    EXPECT_FALSE(missing.intersect(ray, dist, true));
    EXPECT_FALSE(missing.intersect(ray, dist, false));
    EXPECT_EQ(m_store->loadTexture(CzString(u"/models/none.dds")), nullptr);
    // The entry exists, so reading succeeds and it is the mesh parsing that fails, a different
    // path from the missing file above.
    CuModel3D broken = m_store->loadModel(CzString(u"/models/felt.dds")); // bytes, but no mesh
    EXPECT_FALSE(broken.isLoaded());
    EXPECT_EQ(m_store->modelCacheSize(), 0u);
    // A file-bytes entry is cached once read, texture image information kept.
    ImageInfo info;
    EXPECT_TRUE(m_store->loadTexture(CzString(u"/models/felt.dds"), &info));
    EXPECT_EQ(info.width, assetgen::kFeltSize);
    EXPECT_EQ(info.fileFormat, ImageFileFormat::Dds);
}

TEST_F(ResStoreTest, AMaterialWithoutTextureLoadsNoFile)
{
    // A painted mesh: one plain material, one textured with a file that is there.
    assetgen::XMeshWriter writer({{"Paint", 0.5f, 0.2f, 0.2f, 1, 4, ""}, {"Wood", 1, 1, 1, 1, 8, "wood.dds"}});
    writer.addBox({0, 0, 0}, {10, 10, 10}, 1, 0, 10);
    const fs::path mesh = m_dir / "painted.x";
    std::ofstream(mesh, std::ios::binary) << writer.toText();
    {
        CzByteStream wood(100);
        ASSERT_TRUE(m_packages.getData(CzString(u"/models/wood.dds"), wood));
        std::ofstream(m_dir / "wood.dds", std::ios::binary)
            .write(reinterpret_cast<const char*>(wood.data()), std::streamsize(wood.size()));
    }
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process, so it is put back before the first ASSERT
    // that could leave the test early; TearDown deletes m_dir.
    fs::current_path(m_dir); // the texture beside the mesh, as a plain file's names read
    std::string logged;
    // The sink captures a local string by reference while the log is shared, so it must be cleared
    // before this test returns.
    NzFoundation::CzLog::instance().setConsoleSink([&](std::string_view s) { logged += s; });
    CuModel3D painted = m_store->loadModel(CzString(u"painted.x"));
    // Loaded twice so that a repeated load is covered by the log check as well.
    CuModel3D again = m_store->loadModel(CzString(u"painted.x"));
    NzFoundation::CzLog::instance().setConsoleSink({});
    fs::current_path(before);
    ASSERT_TRUE(painted.isLoaded());
    ASSERT_EQ(painted.textures().size(), 2u);
    EXPECT_EQ(painted.textures()[0], nullptr) << "painted, not textured";
    EXPECT_NE(painted.textures()[1], nullptr);
    // Trying to open the empty texture name of the first material would have logged this message.
    EXPECT_EQ(logged.find("can't read file"), std::string::npos) << logged;
}

TEST_F(ResStoreTest, DrawSetsEachMaterialAndTextureThenRestores)
{
    CuModel3D table = m_store->loadModel(CzString(u"/models/table.x"));
    NullDevice* d = view.nullDevice();
    Material before;
    // An arbitrary marker: finding 42 again after the draw shows that the caller's material was
    // restored.
    before.power = 42;
    d->setMaterial(before);
    // Drops calls recorded so far, so the record holds just what draw() does.
    d->clearRecord();
    table.draw();
    EXPECT_EQ(d->record(), (std::vector<std::string>{"drawSubset 0", "drawSubset 1"}));
    EXPECT_FLOAT_EQ(d->getMaterial().power, 42);
    EXPECT_EQ(d->getTexture(0), nullptr);
    EXPECT_EQ(d->getRenderState(RenderState::SrcBlend), static_cast<uint32_t>(kBlendSrcAlpha));
    table.setVisible(false);
    d->clearRecord();
    table.draw();
    EXPECT_TRUE(d->record().empty());
}

TEST_F(ResStoreTest, TransformsTurnAboutTheModelsOwnPosition)
{
    CuModel3D m = m_store->loadModel(CzString(u"/models/chair.x"));
    m.setPosition(5, 6, 7);
    m.setRotationY(1.0f);
    m.setRotationY(1.5f);
    // Angles are absolute, not added up: the three calls leave 1.5, not 1 + 1.5 + 1.5 = 4.
    m.setRotationY(1.5f); // the same angle again does not turn further
    Matrix expected = matrixRotationY(1.5f);
    // Just the upper 3x3 part is compared; it holds rotation and scale, while the position sits
    // outside it.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m.getWorldMatrix().m[i][j], expected.m[i][j], 1e-5);
    EXPECT_FLOAT_EQ(m.getPosition().z, 7);
    // Scaling keeps the rotation set earlier and does not scale the position: x stays 5 and does
    // not become 10.
    m.setScale(2.0f);
    expected = matrixMultiply(matrixScaling(2, 2, 2), matrixRotationY(1.5f));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m.getWorldMatrix().m[i][j], expected.m[i][j], 1e-5);
    EXPECT_FLOAT_EQ(m.getPosition().x, 5);
    // Copies share the mesh; clone too.
    std::unique_ptr<CuModel3D> copy = m.clone();
    EXPECT_EQ(copy->getMesh(), m.getMesh());
    EXPECT_FLOAT_EQ(copy->getPosition().y, 6);
}

TEST_F(ResStoreTest, IntersectUsesTheWorldMatrixAndTheBoundingBox)
{
    CuModel3D table = m_store->loadModel(CzString(u"/models/table.x"));
    table.setPosition(100, 0, 0);
    // The box flag selects the bounding box test instead of the mesh test. Going down from y =
    // 200, the ray travels 200 minus the height of the top. The horizontal ray at height 30 starts
    // at z = -200 and meets the box's near face after 200 - kTableHalf, yet passes between the
    // legs when the mesh itself is tested.
    struct Row {
        const char* name;
        CuPickRay ray;
        bool box, hit;
        float dist;
    } rows[] = {
        {"straight down on the top", {{0, -1, 0}, {100, 200, 0}}, true, true, 200 - assetgen::kTableTop},
        {"same on the mesh", {{0, -1, 0}, {100, 200, 0}}, false, true, 200 - assetgen::kTableTop},
        {"where the table was before moving", {{0, -1, 0}, {0, 200, 0}}, true, false, 0},
        {"between the legs under the top: box hits, mesh misses", {{0, 0, 1}, {100, 30, -200}}, true, true,
         200 - assetgen::kTableHalf},
        {"between the legs under the top on the mesh", {{0, 0, 1}, {100, 30, -200}}, false, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        float dist = -1;
        EXPECT_EQ(table.intersect(r.ray, dist, r.box), r.hit);
        // The distance has meaning for a hit alone, so the 0 in the rows that miss is not
        // compared.
        if (r.hit) {
            EXPECT_NEAR(dist, r.dist, 1e-3);
        }
    }
    MeshPtr box = table.getBoundingBoxMesh();
    ASSERT_TRUE(box);
    Vec3 lo, hi;
    box->boundingBox(lo, hi);
    // The box mesh is in the model's own space: its left edge is -kTableHalf although the table
    // stands at x = 100.
    EXPECT_FLOAT_EQ(lo.x, -assetgen::kTableHalf);
    EXPECT_FLOAT_EQ(hi.y, assetgen::kTableTop);
}

}

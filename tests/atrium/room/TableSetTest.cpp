// One table of the 3D room: where its chairs stand, which chair a pick ray
// meets, chair ids and seat indexes from the location tree, and who is shown
// sitting where.
#include "RoomPackageFixture.h"
#include "atrium/core/CuHallUser.h"
#include "atrium/locations/CgLocationMgr.h"
#include "atrium/room/CuProgModelCache.h"
#include "atrium/room/CuRoomBatches.h"
#include "atrium/room/CuTableSet.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/NullDevice.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/CuPackageMgrImpl.h"
#include "toolkit/CuResStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace platform::gfx;
using NzFoundation::CzString;

namespace {

constexpr float kPi = 3.14159265358979f;

TEST(TableSetLayout, ChairsStandEvenlyWithOneAtAQuarterTurnForOddCounts)
{
    // Expected angles in chair order. Odd counts put the middle chair at a quarter turn: three
    // chairs stand at -30, 90 and 210 degrees, a single one at 90. Four start at 0 and step by 90.
    const struct {
        uint32_t n;
        std::vector<float> angles;
    } rows[] = {{4, {0, kPi / 2, kPi, 3 * kPi / 2}}, {3, {-kPi / 6, kPi / 2, 7 * kPi / 6}}, {1, {kPi / 2}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.n);
        CuTableSet set;
        // Layout needs neither models nor locations nor users, so null managers will do; the last
        // argument is the number of chairs.
        set.init(nullptr, nullptr, nullptr, -1, 1, 1, row.n);
        for (uint32_t i = 0; i < row.n; ++i) {
            // Cosine and sine are compared instead of the angle itself, so values a full turn
            // apart, such as -30 and 330 degrees, count as equal.
            EXPECT_NEAR(std::cos(CuTableSet::chairAngle(i, row.n)), std::cos(row.angles[i]), 1e-5f);
            EXPECT_NEAR(std::sin(CuTableSet::chairAngle(i, row.n)), std::sin(row.angles[i]), 1e-5f);
            const Vec3 p = set.chair(i).getPosition();
            // Chairs stand on a circle of radius 0.88 around the table: chair 1 of four is at x 0,
            // z 0.88.
            EXPECT_NEAR(p.x, 0.88f * std::cos(row.angles[i]), 1e-5f);
            EXPECT_NEAR(p.z, 0.88f * std::sin(row.angles[i]), 1e-5f);
        }
        // setPosition moves everything by the vector.
        set.setPosition({10, 0, -5});
        // For four chairs, chair 0 moves from x 0.88 to 10.88. The label keeps its height of 1.5
        // because the vector has no y part.
        EXPECT_NEAR(set.chair(0).getPosition().x, 10 + 0.88f * std::cos(row.angles[0]), 1e-4f);
        EXPECT_NEAR(set.label(0).getPosition().y, 1.5f, 1e-5f);
    }
}

TEST(TableSetLayout, FigureFilesAndLabelColours)
{
    // Clothes 0 is drawn as clothes 1, while 3 stays 3; the fixture's users rely on this, as their
    // records carry clothes 0.
    EXPECT_EQ(CuTableSet::figurePath(2, 0).text(), u"/Hall3D/characters/M_sit_2_1.x");
    EXPECT_EQ(CuTableSet::figurePath(1, 3).text(), u"/Hall3D/characters/M_sit_1_3.x");
    EXPECT_FLOAT_EQ(CuTableSet::labelMaterial(true).emissive.b, 1.0f);
    EXPECT_FLOAT_EQ(CuTableSet::labelMaterial(false).diffuse.r, 1.0f);
    EXPECT_NEAR(CuTableSet::labelMaterial(false).diffuse.g, 16.0f / 255.0f, 1e-6f);
    // A config file that cannot be read yields a complete default font, not an empty one.
    const CuLabelFont missing = CuTableSet::labelFontFromConfig("/nonexistent/AtriumConfig.xml");
    EXPECT_EQ(missing.faceName, u"幼圆");
    EXPECT_EQ(missing.weight, 800u);
    EXPECT_TRUE(missing.underline && missing.strikeOut);
}

// Adds to the packaged view a room 1001 with two tables of four chairs, a user manager, and one
// set that already shows the first table.
class TableSetFixture : public RoomPackageFixture {
protected:
    void SetUp() override
    {
        RoomPackageFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one has to
        // stop by itself before using the view.
        if (HasFatalFailure())
            return;
        // Two tables of four one-seat chairs; locations.xml pulls this file in by its url for room
        // 1001, so both must be on disk before load.
        m_dir.write("LocationCfg/room.xml", R"(<config><locations><location attribute="table" count="2">
          <location attribute="chair" capacity="1" count="4"/></location></locations></config>)");
        m_dir.write("LocationCfg/locations.xml", R"(<config><locations>
          <location attribute="zone" name="z" ids="10" count="1" cltPath="lord.exe">
          <location attribute="room" name="r" ids="1001" count="1"><location url="LocationCfg/room.xml" ids="1001"/></location>
          </location></locations></config>)");
        ASSERT_TRUE(m_locations.load(m_dir.file("LocationCfg/locations.xml").c_str(), m_dir.path().string()));
        m_table0 = static_cast<uint32_t>(m_locations.getChildIdAt(1001, 0));
        m_table1 = static_cast<uint32_t>(m_locations.getChildIdAt(1001, 1));
        m_cache = std::make_unique<CuProgModelCache>(m_view.device());
        m_set.init(m_cache.get(), &m_locations, &m_users, -1, 1, 1, 4);
        m_set.show(m_table0);
    }
    // Adds a record without seating anyone. With known false the user can take a chair but has no
    // figure on it yet.
    void addUser(uint32_t id, const char16_t* nickname, char16_t sex, bool known)
    {
        CgUserData record;
        record.nickname = CzString(nickname);
        record.sex = sex;
        record.modelId = 2;
        record.clothesId = 0;
        addHallUser(m_users, id, record);
        dynamic_cast<CuHallUser*>(m_users.findUser(id))->infoReceived = known ? 1 : 0;
    }
    uint32_t chairId(uint32_t table, size_t i) { return static_cast<uint32_t>(m_locations.getChildIdAt(table, i)); }

    // The cache, locations and users come before m_set, so they outlive the set that holds
    // pointers to them.
    std::unique_ptr<CuProgModelCache> m_cache;
    CgLocationMgr m_locations;
    CuHallUserMgr m_users;
    CuTableSet m_set;
    uint32_t m_table0 = 0, m_table1 = 0;
};

TEST_F(TableSetFixture, APickRayMeetsTheNearestChair)
{
    ASSERT_TRUE(m_set.chair(0).isLoaded());
    EXPECT_EQ(m_set.chair(0).level(), 4u);
    // Each ray is a direction followed by its origin. Chairs 0 and 2 stand at x 0.88 and -0.88, so
    // a ray from x -5 at height 0.44 meets chair 2 first, and the reverse ray meets chair 0.
    // Height 3 passes above them all, and the point 0.6, 0.6 lies on the diagonal between chairs 0
    // and 1.
    const struct {
        const char* name;
        CuPickRay ray;
        int chair;
    } rows[] = {
        {"down onto chair 1", {{0, -1, 0}, {0, 5, 0.88f}}, 1},
        {"along x: chair 2 before chair 0", {{1, 0, 0}, {-5, 0.44f, 0}}, 2},
        {"along -x: chair 0 before chair 2", {{-1, 0, 0}, {5, 0.44f, 0}}, 0},
        {"over every chair", {{1, 0, 0}, {-5, 3, 0}}, -1},
        {"between the chairs", {{0, -1, 0}, {0.6f, 5, 0.6f}}, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m_set.hitTest(row.ray), row.chair);
    }
    // The set moved to its place: rays must follow it.
    m_set.setPosition({10, 0, 0});
    // Chair 1 is now at x 10, z 0.88, and its former place must give no hit.
    EXPECT_EQ(m_set.hitTest({{0, -1, 0}, {10, 5, 0.88f}}), 1);
    EXPECT_EQ(m_set.hitTest({{0, -1, 0}, {0, 5, 0.88f}}), -1);
}

TEST_F(TableSetFixture, ChairIdsAndSeatIndexesComeFromTheTree)
{
    EXPECT_EQ(m_set.getLocationId(), m_table0);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m_set.chairLocationId(i), chairId(m_table0, i));
        // Index to id and back must return the same index; the ids come from the tree, not from
        // arithmetic on the table's id.
        EXPECT_EQ(m_set.chairIndexOf(chairId(m_table0, i)), static_cast<int>(i));
    }
    EXPECT_EQ(m_set.chairIndexOf(chairId(m_table1, 0)), -1) << "another table's chair";
    // Index 9 is past the four chairs and answers -1, not an id.
    EXPECT_EQ(m_set.chairLocationId(9), -1);
}

TEST_F(TableSetFixture, SeatedUsersAppearAndLeave)
{
    addUser(7, u"小明", u'M', true);
    addUser(8, u"alice", u'F', true);
    addUser(9, u"later", u'M', false);
    int64_t lastFree = 0;
    EXPECT_EQ(m_set.freeChairCount(lastFree), 4u);
    // The reference argument receives the location id of the last free chair, which is chair 3
    // while the table is empty.
    EXPECT_EQ(lastFree, chairId(m_table0, 3));

    m_set.setSeatUser(7, 1, true);
    uint32_t user = 0;
    ASSERT_TRUE(m_set.chairUser(1, &user));
    EXPECT_EQ(user, 7u);
    EXPECT_TRUE(m_set.figure(1).isVisible());
    EXPECT_TRUE(m_set.figure(1).isLoaded()) << "figure of model 2, clothes 1";
    EXPECT_TRUE(m_set.label(1).isLoaded());
    EXPECT_EQ(m_set.label(1).text(), u"小明");
    ASSERT_EQ(m_set.label(1).materials().size(), 1u);
    // A user of sex M gets the same blue emissive part that labelMaterial(true) returns.
    EXPECT_FLOAT_EQ(m_set.label(1).materials()[0].emissive.b, 1.0f);
    // The label is centred by its UTF-8 length (6 bytes x 0.0265) over the figure.
    EXPECT_NEAR(m_set.label(1).getPosition().x, m_set.figure(1).getPosition().x - 6 * 0.0265f, 1e-5f);
    EXPECT_TRUE(m_set.hasUser(7));

    // Another user on the same chair replaces him; an unknown user is kept in
    // the tree but not drawn until his record arrives.
    m_set.setSeatUser(8, 1, true);
    EXPECT_FALSE(m_set.hasUser(7));
    EXPECT_EQ(m_set.label(1).text(), u"alice");
    m_set.setSeatUser(9, 2, true);
    EXPECT_TRUE(m_set.chairUser(2, nullptr));
    EXPECT_FALSE(m_set.figure(2).isVisible());
    // Alice on chair 1 and the still unknown user 9 on chair 2: the count goes by taken chairs,
    // not by visible figures.
    EXPECT_EQ(m_set.seatedCount(), 2u);
    m_set.setSeatUser(7, 0, true);
    // User 7 now holds chairs 0 and 3. The set accepts this, so with users 8 and 9 all four chairs
    // are taken.
    m_set.setSeatUser(7, 3, true);
    EXPECT_TRUE(m_set.isFull());
    EXPECT_EQ(m_set.freeChairCount(lastFree), 0u);
    // With no chair free, the id is reset to -1 and does not keep the earlier chair.
    EXPECT_EQ(lastFree, -1);

    // User 0 empties the chair, whoever sat there; a bad index is ignored.
    m_set.setSeatUser(0, 1, true);
    EXPECT_FALSE(m_set.chairUser(1, nullptr));
    EXPECT_FALSE(m_set.figure(1).isVisible());
    EXPECT_FALSE(m_set.label(1).isVisible());
    // Index 4 is one past the last chair. Chairs 0, 2 and 3 remain taken, hence the count of
    // three.
    m_set.setSeatUser(7, 4, true);
    m_set.setSeatUser(7, -1, true);
    EXPECT_EQ(m_set.seatedCount(), 3u);

    // show() draws what the tree holds, now that user 9 is known.
    dynamic_cast<CuHallUser*>(m_users.findUser(9))->infoReceived = 1;
    m_set.show(m_table0);
    EXPECT_TRUE(m_set.figure(2).isVisible());
    EXPECT_EQ(m_set.label(2).text(), u"later");
}

// What each draw of a frame took: the mesh and the runs of its indices.
class DrawRecorder : public NullDevice {
public:
    // Default present parameters are enough, as the null device needs no window here.
    DrawRecorder() : NullDevice(PresentParameters{}) {}
    struct Draw {
        // Borrowed, not owned: the batches must still be alive when the test compares this pointer
        // and reads its vertices.
        const GfxMesh* mesh;
        std::vector<MeshSubset> runs;
    };
    GfxResult drawSubset(const GfxMesh& mesh, uint32_t attributeId) override
    {
        Draw draw{&mesh, {}};
        // Several subsets can share one attribute id, and each becomes a run of its own. Empty
        // ones are left out so that the run count reflects what is really drawn.
        for (const MeshSubset& s : mesh.subsets())
            if (s.attributeId == attributeId && s.indexCount != 0)
                draw.runs.push_back(s);
        draws.push_back(draw);
        return NullDevice::drawSubset(mesh, attributeId);
    }
    std::vector<Draw> draws;
};

// The depth test makes the picture the same in any order; the order decides
// what the software rasteriser fills for nothing. Plain figures go first and
// hide textured chairs and tables, the floor under everything comes after
// the models, the alpha-tested labels last; in each draw the nearer table
// before the farther.
TEST_F(TableSetFixture, TheRoomDrawsFiguresTablesFloorAndLabelsInThatOrderNearestFirst)
{
    addUser(7, u"小明", u'M', true);
    addUser(8, u"alice", u'F', true);
    std::array<CuTableSet, 2> sets;
    for (size_t k = 0; k < sets.size(); ++k) {
        sets[k].init(m_cache.get(), &m_locations, &m_users, -1, 1, 1, 4);
        sets[k].show(k == 0 ? m_table0 : m_table1);
    }
    // The camera looks towards +z: table 1 stands nearer, as in the room.
    sets[0].setPosition({0, 0, 4});
    sets[1].setPosition({0, 0, 0});
    sets[0].setSeatUser(7, 0, true);
    sets[1].setSeatUser(8, 2, true);
    CuProgModel3D floor;
    floor.assign(m_cache->loadProgModel(CzString("/Hall3D/RectTable/floor3D.X")));
    ASSERT_TRUE(floor.isLoaded());
    CuRoomBatches batches;
    // Both tables must be in place by now, because the checks below read room positions straight
    // from the mesh's vertices.
    batches.buildFixed(sets.data(), sets.size(), {&floor});

    DrawRecorder device;
    device.setViewport({0, 0, 640, 480, 0, 1});
    device.setTransform(TransformKind::View, matrixLookAtLH({0, 4, -8}, {0, 0, 0.7f}, {0, 1, 0}));
    device.setTransform(TransformKind::Projection, matrixPerspectiveFovLH(0.6108653f, 640.0f / 480, 1, 1000));
    // The order is the caller's, nearest first: table 1 at z 0 is closer to the eye at z -8 than
    // table 0 at z 4.
    batches.render(device, sets.data(), sets.size(), {1, 0});

    const GfxMesh* figures = batches.figures().mesh().get();
    const GfxMesh* fixed = batches.fixedModels().mesh().get();
    ASSERT_TRUE(figures && fixed);
    // The values follow the expected drawing order, which lets is_sorted check the whole frame;
    // reordering them would change the test.
    enum Kind { kFigures, kTables, kFloor, kLabels };
    // Figures are known by their mesh, and whatever is neither that mesh nor the fixed one counts
    // as a label. Tables and floor share the fixed mesh, so height tells them apart: a single
    // vertex above 0 makes the draw a table's.
    auto kindOf = [&](const DrawRecorder::Draw& draw) {
        if (draw.mesh == figures)
            return kFigures;
        if (draw.mesh != fixed)
            return kLabels;
        for (const MeshSubset& s : draw.runs)
            for (uint32_t k = s.indexStart; k < s.indexStart + s.indexCount; ++k)
                if (fixed->vertices()[fixed->indices()[k]].position.y > 0)
                    return kTables;
        return kFloor;
    };
    std::vector<Kind> kinds;
    for (const DrawRecorder::Draw& draw : device.draws) {
        kinds.push_back(kindOf(draw));
        SCOPED_TRACE(testing::Message() << "draw " << kinds.size() << " of kind " << kinds.back());
        if (kinds.back() == kFigures || kinds.back() == kTables) {
            // One run over both tables, the nearer one's faces first.
            ASSERT_EQ(draw.runs.size(), 1u);
            const MeshSubset& run = draw.runs.front();
            const auto& v = draw.mesh->vertices();
            const auto& idx = draw.mesh->indices();
            // Depth 2 lies midway between the tables at z 0 and 4, and chairs stand only 0.88 from
            // their centre. The run's first index must therefore belong to table 1 and its last to
            // table 0.
            EXPECT_LT(v[idx[run.indexStart]].position.z, 2.0f);
            EXPECT_GT(v[idx[run.indexStart + run.indexCount - 1]].position.z, 2.0f);
        }
    }
    // An empty list would count as sorted and hide a frame that drew nothing.
    ASSERT_FALSE(kinds.empty());
    EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));
    // Sorting alone would also pass with a kind missing, so each one is looked for.
    for (Kind kind : {kFigures, kTables, kFloor, kLabels})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << "kind " << kind << " drawn";
}

}

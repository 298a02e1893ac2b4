// The location tree read from a main file and a room file written after the
// layout: ids lists and counts, room-file numbering, the capacity sums, users.

#include "atrium/locations/CgLocationMgr.h"
#include "atrium/locations/LocationFileLoader.h"
#include "foundation/core/CzLog.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

using NzFoundation::CzString;

namespace {

// Family 1 > zone 10 (a game service) > rooms 1001 (tables from a room file),
// 1002 and 1003 (ids list with a zero). Zone 2 announces three copies with
// two ids and is skipped with its child 77. Match room 301 holds nobody.
const char* kMainFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<config><locations>
  <location attribute="POKER" name="扑克" ids="1" count="1">
    <location attribute="zone" name="斗地主" ids="10" count="1" serviceType="1">
      <location attribute="room" name="新手房" ids="1001" count="1">
        <location url="LocationCfg\room_lord.xml" ids="1001"/>
      </location>
      <location ids="1002,0,1003" count="2">
        <attribute>room</attribute>
        <name>高手房</name>
        <limit>300</limit>
      </location>
    </location>
    <location attribute="zone" ids="1,2" count="3">
      <location attribute="room" ids="77" count="1"/>
    </location>
  </location>
  <location attribute="room" name="比赛" ids="301" count="1"/>
</locations></config>)";

// Two tables of four chairs each.
const char* kRoomFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<config><locations>
  <version>3</version>
  <location attribute="table" name="桌" count="2">
    <location attribute="chair" capacity="1" count="4"/>
  </location>
  <location url="nested.xml" count="1"/>
</locations></config>)";

class LocationTreeTest : public ::testing::Test {
protected:
    // Both files have to exist before load(), which follows the main file's url to the room file.
    // That url already contains "LocationCfg", so it is resolved against the folder passed as
    // second argument and not against the main file's own folder.
    void SetUp() override
    {
        NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
        std::string main = dir.write("LocationCfg/locations.xml", kMainFile);
        dir.write("LocationCfg/room_lord.xml", kRoomFile);
        ASSERT_TRUE(tree.load(main.c_str(), dir.path().string()));
    }

    // An unknown id gives the single value 0xDEAD, so it cannot be mistaken for a known location
    // without children, which gives an empty list. The buffer of 32 is ample here, as no location
    // in these files has more than four children.
    std::vector<uint32_t> children(uint32_t id)
    {
        uint32_t ids[32];
        int n = tree.getChildIds(id, ids, 32);
        return n < 0 ? std::vector<uint32_t>{0xDEAD} : std::vector<uint32_t>(ids, ids + n);
    }

    testsupport::TempFolder dir;
    CgLocationMgr tree;
};

}

TEST_F(LocationTreeTest, IdsComeFromIdsListsAndRoomFiles)
{
    // A room file's elements are numbered from the room id times 10000, depth first: room 1001
    // starts at 10010000 for the first table, its four chairs take the next four ids, and the
    // second table gets 10010005.
    const struct {
        const char* name;
        uint32_t id;
        std::vector<uint32_t> children;
    } rows[] = {
        {"root", 0, {1, 301}},
        {"family", 1, {10}},
        {"zone: the copies of the ids list with its zero dropped", 10, {1001, 1002, 1003}},
        {"room: the room file's tables", 1001, {10010000, 10010005}},
        {"first table: its chairs, depth first", 10010000, {10010001, 10010002, 10010003, 10010004}},
        {"second table", 10010005, {10010006, 10010007, 10010008, 10010009}},
        {"a chair", 10010009, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(children(row.id), row.children);
    }
    CgLocationInfo info;
    EXPECT_FALSE(tree.getInfo(2, info)) << "count 3 with two ids skips the element";
    EXPECT_FALSE(tree.getInfo(77, info)) << "and everything below it";
    EXPECT_FALSE(tree.getInfo(10010010, info)) << "a room file's url element is skipped";
    // In order: the root, the family, the zone, its three rooms, the ten elements of the room file
    // (two tables with four chairs each), and the match room.
    EXPECT_EQ(tree.nodeCount(), 1u + 1 + 1 + 3 + 10 + 1);
    // Only the room file has a version element, so the tree's version comes from there.
    EXPECT_EQ(tree.version(), CzString(u"3"));
}

TEST_F(LocationTreeTest, FieldsFromAttributesOrChildElements)
{
    // Room 1003 takes its kind, name and limit from child elements, the other rows from
    // attributes. A missing limit reads as 0xFFFFFFFF, a missing capacity or service type as 0,
    // and a missing name as empty. The table's capacity is 0 although its chairs add up to 4,
    // because this is its own value and not the sum.
    const struct {
        uint32_t id;
        const char16_t* kind;
        const char16_t* name;
        uint32_t capacity;
        uint32_t limit;
        int32_t serviceType;
    } rows[] = {
        {1, u"POKER", u"扑克", 0, 0xFFFFFFFFu, 0},
        {10, u"zone", u"斗地主", 0, 0xFFFFFFFFu, 1},
        {1003, u"room", u"高手房", 0, 300, 0},
        {10010000, u"table", u"桌", 0, 0xFFFFFFFFu, 0},
        {10010004, u"chair", u"", 1, 0xFFFFFFFFu, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        CgLocationInfo info;
        ASSERT_TRUE(tree.getInfo(row.id, info));
        EXPECT_EQ(info.id, row.id);
        EXPECT_EQ(info.kind, CzString(row.kind));
        EXPECT_EQ(info.name, CzString(row.name));
        EXPECT_EQ(info.capacity, row.capacity);
        EXPECT_EQ(info.limit, row.limit);
        EXPECT_EQ(info.serviceType, row.serviceType);
    }
}

TEST_F(LocationTreeTest, QueriesOnTheTree)
{
    uint32_t id = 0;
    EXPECT_TRUE(tree.getParentId(10010003, id));
    EXPECT_EQ(id, 10010000u);
    EXPECT_FALSE(tree.getParentId(0, id));
    CgLocationInfo info;
    EXPECT_TRUE(tree.getParentInfo(10010000, info));
    EXPECT_EQ(info.id, 1001u);
    EXPECT_FALSE(tree.getParentInfo(0, info));
    EXPECT_FALSE(tree.getParentInfo(4242, info));

    EXPECT_EQ(tree.getChildCount(10010000), 4);
    EXPECT_EQ(tree.getChildCount(4242), -1);
    // Positions count from zero, so 3 is the last of four chairs. A position past the end and an
    // unknown id both give -1.
    EXPECT_EQ(tree.getChildIdAt(10010000, 3), 10010004);
    EXPECT_EQ(tree.getChildIdAt(10010000, 4), -1);
    EXPECT_EQ(tree.getChildIdAt(4242, 0), -1);
    uint32_t two[2];
    // With four children and room for two, the result is the number written, not the number there
    // are.
    EXPECT_EQ(tree.getChildIds(10010000, two, 2), 2);
    EXPECT_EQ(two[1], 10010002u);

    EXPECT_TRUE(tree.isDescendant(10010003, 1001));
    EXPECT_TRUE(tree.isDescendant(10010003, 0));
    EXPECT_FALSE(tree.isDescendant(1001, 1001));
    EXPECT_FALSE(tree.isDescendant(1001, 10010003));

    // The search climbs from the chair through its table and room 1001 to zone 10, the one
    // location here with a service type. Room 301 has only the root above it, so nothing is found.
    EXPECT_TRUE(tree.getServiceAncestorId(10010003, id));
    EXPECT_EQ(id, 10u);
    EXPECT_FALSE(tree.getServiceAncestorId(10, id)) << "only proper ancestors count";
    EXPECT_FALSE(tree.getServiceAncestorId(301, id));
}

TEST_F(LocationTreeTest, UsersFillChairsAndTables)
{
    // A known location without users gives 0 and an unknown id gives -1, so the two can be told
    // apart.
    uint32_t users[8];
    EXPECT_EQ(tree.getUserIds(10010001, users, 8), 0) << "nobody seen yet";
    EXPECT_EQ(tree.getUserIds(4242, users, 8), -1);

    EXPECT_TRUE(tree.addUser(10010001, 7));
    EXPECT_FALSE(tree.addUser(10010001, 8)) << "a chair holds one";
    EXPECT_TRUE(tree.addUser(10010002, 9));
    EXPECT_TRUE(tree.addUser(10010003, 3));
    // The table's limit is the sum of its chairs, 4, compared with the users below it plus its
    // own. Three chairs are taken, so user 5 makes four and user 6 is refused. The last chair
    // still accepts user 6, since it compares only its own one place, and the total then stands at
    // five.
    EXPECT_TRUE(tree.addUser(10010000, 5)) << "three of four below: room for one";
    EXPECT_FALSE(tree.addUser(10010000, 6)) << "the table holds as many as its chairs";
    EXPECT_TRUE(tree.addUser(10010004, 6)) << "a chair looks at itself only";

    // Only users set on the table itself are listed. The four on its chairs are not.
    EXPECT_EQ(tree.getUserIds(10010000, users, 8), 1);
    EXPECT_TRUE(tree.removeUser(10010000, 5));
    EXPECT_FALSE(tree.removeUser(10010000, 5));
    EXPECT_FALSE(tree.removeUser(10010005, 6)) << "no user set there";
    EXPECT_TRUE(tree.removeUser(10010004, 6));
    // With users 5 and 6 gone, three chairs remain taken, so the table has one place again.
    EXPECT_TRUE(tree.addUser(10010000, 6)) << "room again once users left";

    EXPECT_FALSE(tree.addUser(301, 1)) << "a capacity-0 leaf without children is always full";
    EXPECT_FALSE(tree.addUser(4242, 1));
}

TEST(LiveLocation, SumsAndCountsAlongTheTree)
{
    // No capacity is set on the table, so the sum of 4 checked below comes from its chairs.
    CgLocationInfo tableInfo;
    tableInfo.id = 1;
    CgLiveLocation table(tableInfo);
    CgLocationInfo chairInfo;
    chairInfo.capacity = 1;
    // The vector owns the chairs and the table is given plain pointers. Holding each chair on the
    // heap keeps those pointers valid when the vector grows.
    std::vector<std::unique_ptr<CgLiveLocation>> chairs;
    for (uint32_t i = 0; i < 4; ++i) {
        chairInfo.id = 2 + i;
        chairs.push_back(std::make_unique<CgLiveLocation>(chairInfo));
        ASSERT_TRUE(table.addChild(chairs.back().get()));
    }
    EXPECT_EQ(table.aggCapacity(), 4u);
    EXPECT_FALSE(table.addChild(chairs[0].get())) << "already a child";
    EXPECT_FALSE(chairs[0]->addChild(&table)) << "no cycles";

    // User 42 leaves one chair for another, and the repeated add is refused. The table's count
    // must go up, down and up again, and the refused add must leave it alone, ending at 1.
    ASSERT_TRUE(chairs[0]->addUser(42));
    chairs[0]->removeUser(42);
    ASSERT_TRUE(chairs[1]->addUser(42));
    EXPECT_FALSE(chairs[1]->addUser(42)) << "the chair is full, the same user included";
    EXPECT_EQ(table.usersBelow(), 1) << "counted once";

    // Detaching takes the chair's one place out of the sum and clears its parent, but the chair
    // itself lives on in the vector.
    EXPECT_TRUE(table.detach(chairs[3].get()));
    EXPECT_EQ(table.aggCapacity(), 3u);
    EXPECT_EQ(chairs[3]->parent(), nullptr);
}

TEST(LocationFileLoaderText, IdsListsAndPaths)
{
    // The list is split at commas and each piece is read as leading digits after optional spaces.
    // "4y" gives 4, while "x3", empty pieces and zeros give nothing. A number too large for 32
    // bits becomes 0xFFFFFFFF instead of wrapping round.
    const struct {
        const char* text;
        std::vector<uint32_t> ids;
    } rows[] = {
        {"1,0,2", {1, 2}},     {" 1001, 1002", {1001, 1002}}, {"x3,4y", {4}},
        {"", {}},              {"99999999999", {0xFFFFFFFFu}}, {"7,,8", {7, 8}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(LocationFileLoader::parseIds(row.text), row.ids);
    }
    // Backslashes become slashes before joining. An empty base leaves the path relative, without a
    // slash in front, and an absolute path ignores the base.
    EXPECT_EQ(LocationFileLoader::resolvePath("/run", "LocationCfg\\a.xml"), "/run/LocationCfg/a.xml");
    EXPECT_EQ(LocationFileLoader::resolvePath("", "LocationCfg\\a.xml"), "LocationCfg/a.xml");
    EXPECT_EQ(LocationFileLoader::resolvePath("/run/", "/abs.xml"), "/abs.xml");
}

TEST(LocationFileLoaderLimits, ARoomNeverTakesTheNextRoomsIds)
{
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    testsupport::TempFolder dir;
    // Ids 5 and 6 own 50000 to 59999 and 60000 to 69999, so the 20000 tables of the room file fill
    // both ranges exactly. All of them hang below room 5, the one location that holds the url. Id
    // 70000 would be the first one belonging to a room 7.
    std::string main = dir.write("m.xml", R"(<config><locations>
      <location attribute="room" ids="5" count="1"><location url="r.xml" ids="5,6"/></location>
    </locations></config>)");
    dir.write("r.xml", R"(<config><locations><location count="20000" attribute="table"/></locations></config>)");
    CgLocationMgr tree;
    ASSERT_TRUE(tree.load(main.c_str(), dir.path().string()));
    CgLocationInfo info;
    EXPECT_TRUE(tree.getInfo(59999, info));
    EXPECT_TRUE(tree.getInfo(60000, info));
    EXPECT_EQ(tree.getChildCount(5), 20000) << "10000 ids for each of the two rooms";
    EXPECT_FALSE(tree.getInfo(70000, info));
    // A main file that does not exist makes load() return false.
    EXPECT_FALSE(CgLocationMgr().load(dir.file("none.xml").c_str()));
}

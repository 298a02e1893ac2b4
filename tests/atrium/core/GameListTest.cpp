// The game list read from the location file, the game menu, and the recent
// rooms with their file.

#include "atrium/core/CuGameList.h"
#include "atrium/core/CuRecentRooms.h"
#include "foundation/core/CzLog.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using NzFoundation::CzString;

namespace {

// Three zones spread over two families. Each oddity drives an expectation below: a room whose ids
// name two rooms, room 1003 without a room file, and a zone path, pig, without a folder part. The
// url values use backslashes while the files are written under LocationCfg/ with a slash, so
// reading them depends on the separator being translated.
const char* kLocations = R"(<config><locations>
  <location attribute="MJ" name="麻将" ids="2" count="1">
    <location attribute="zone" name="麻将" cltPath="pavilion\pavilion.exe" ids="20" count="1">
      <location attribute="room" name="麻将一" ids="2001" count="1">
        <location url="LocationCfg\mj.xml" ids="2001"/></location>
    </location>
  </location>
  <location attribute="POKER" ids="1" count="1">
    <location attribute="zone" name="斗地主" cltPath="lord\lord.exe" ids="10" count="1">
      <location attribute="room" name="新手房" ids="1001,1002" count="2">
        <location url="LocationCfg\lord.xml" ids="1001"/></location>
      <location attribute="room" name="无桌房" ids="1003" count="1"/>
    </location>
    <location attribute="zone" name="拖拉机" cltPath="pig" ids="11" count="1">
      <location attribute="room" name="猪一" ids="1101" count="1"/>
    </location>
  </location>
</locations></config>)";

// The three model numbers differ from each other and the chair count 3 differs from the default of
// 4, so a swapped or unread value shows up in the assertions.
const char* kLordRoom = R"(<config><locations>
  <location attribute="table" count="96" tableModel="2" chairModel="3"><floorModel>4</floorModel>
    <location attribute="chair" count="3"/></location></locations></config>)";

// Names neither chairs nor models, so a room read from it shows the defaults. Its fullNum stays
// 400, although 96 times 4 chairs would be 384: the figure is not worked out from this count.
const char* kMjRoom = R"(<config><locations><location attribute="table" count="96"/></locations></config>)";

class GameListTest : public ::testing::Test {
protected:
    // The room files are written before load runs, and the folder passed as second argument is the
    // base for the relative url values. The string behind c_str() is a temporary that lives only
    // until the load statement ends.
    void SetUp() override
    {
        NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
        dir.write("LocationCfg/lord.xml", kLordRoom);
        dir.write("LocationCfg/mj.xml", kMjRoom);
        list.load(dir.write("LocationCfg/locations.xml", kLocations).c_str(), dir.path().string());
    }
    testsupport::TempFolder dir;
    CuGameList list;
};

}

TEST_F(GameListTest, ZonesBecomeGamesWithTheirRooms)
{
    // An assertion that stops the test, because the loop below indexes the first three games
    // directly.
    ASSERT_EQ(list.games().size(), 3u);
    const struct {
        const char16_t* name;
        const char16_t* family;
        const char16_t* path;
        // Expected room ids, in the order in which the record's room container is walked.
        std::vector<uint32_t> rooms;
    } rows[] = {
        {u"麻将", u"MJ", u"pavilion\\pavilion.exe", {2001}},
        {u"斗地主", u"POKER", u"lord\\lord.exe", {1001, 1003}},
        {u"拖拉机", u"POKER", u"pig", {1101}},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CuGameRecord& g = list.games()[i];
        EXPECT_EQ(g.name, CzString(rows[i].name));
        EXPECT_EQ(g.family, CzString(rows[i].family));
        EXPECT_EQ(g.clientPath, CzString(rows[i].path));
        // Loading alone says nothing about the installed client, so a fresh record starts as
        // NotChecked until something else sets its state.
        EXPECT_EQ(g.state, uint32_t(CuGameRecord::NotChecked));
        std::vector<uint32_t> ids;
        for (const auto& [id, room] : g.rooms)
            ids.push_back(id);
        EXPECT_EQ(ids, rows[i].rooms) << "an ids text 1001,1002 gives room 1001 only";
    }
    // Compares addresses: the result points at the element inside the list, not at a copy. Room
    // 1002 belongs to no game because only the first id of "1001,1002" was taken.
    EXPECT_EQ(list.findGameByRoom(1003), &list.games()[1]);
    EXPECT_EQ(list.findGameByRoom(1002), nullptr);

    const CuRoomConfig* lord = CuGameList::roomConfig(list.games()[1], 1001);
    ASSERT_NE(lord, nullptr);
    EXPECT_EQ(lord->name, CzString(u"新手房"));
    EXPECT_EQ(lord->tableModel, 2);
    EXPECT_EQ(lord->chairModel, 3);
    EXPECT_EQ(lord->floorModel, 4);
    EXPECT_EQ(lord->chairCount, 3);
    const CuRoomConfig* mj = CuGameList::roomConfig(list.games()[0], 2001);
    ASSERT_NE(mj, nullptr);
    EXPECT_EQ(mj->chairCount, 4) << "no chair element: the default";
    EXPECT_EQ(mj->fullNum, 400u);
    const CuRoomConfig* bare = CuGameList::roomConfig(list.games()[1], 1003);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->tableModel, 1) << "no room file: the defaults";
    // Room 2001 exists, but in the first game. The search covers only the record it is given, so
    // the answer is null.
    EXPECT_EQ(CuGameList::roomConfig(list.games()[1], 2001), nullptr);
}

TEST_F(GameListTest, MenuOfAFamily)
{
    // The states are set by hand to reach the menu's branches: UpToDate is written as "new",
    // NotInstalled as "needInstall". The first game keeps NotChecked, which comes out as
    // "needUpdate" further down.
    list.games()[1].state = CuGameRecord::UpToDate;
    list.games()[1].rooms[1001].curNum = 12;
    list.games()[2].state = CuGameRecord::NotInstalled;
    // The whole text is compared, so attribute order and the line break and tab after each element
    // count too. For lord\lord.exe the icon is the base path, a backslash, then
    // lord\lordSmall.png. The game that is not installed gets a suffix on its label, ischild -1
    // and a null icon, and its room 1101 is not listed.
    EXPECT_EQ(list.buildGameMenuXml(u"POKER", u"/opt/atrium"),
              u"<root>\n\t"
              u"<menuitem label=\"斗地主\" state=\"new\" path=\"lord\\lord.exe\" ico_path=\"/opt/atrium\\lord\\lordSmall.png\">\n\t"
              u"<menuitem label=\"新手房\" id=\"1001\" ischild=\"1\" curNum=\"12\" fullNum=\"400\"/>\n\t"
              u"<menuitem label=\"无桌房\" id=\"1003\" ischild=\"1\" curNum=\"0\" fullNum=\"400\"/>\n\t"
              u"</menuitem>\n\t"
              u"<menuitem label=\"拖拉机(未装)\" state=\"needInstall\" ischild=\"-1\" path=\"pig\" ico_path=\"null\">\n\t"
              u"</menuitem>\n\t"
              u"</root>");
    // A family that matches no game still gives a root element, so the reader of the menu gets
    // well-formed XML.
    EXPECT_EQ(list.buildGameMenuXml(u"Dice", u"/x"), u"<root>\n\t</root>");
    // A quote in a name must be escaped, or it would end the label attribute early.
    list.games()[0].name = CzString(u"a\"b");
    EXPECT_NE(list.buildGameMenuXml(u"MJ", u"/x").find(u"label=\"a&quot;b\" state=\"needUpdate\""), std::u16string::npos);
}

TEST(RecentRooms, NewestFirstAtMostFive)
{
    CuRecentRooms recent;
    // Builds a room whose name ends in the last digit of its id. The ids used here are all below
    // ten, so the names differ as well.
    auto room = [](uint32_t id) {
        CuRecentRoom r;
        r.gameType = CzString(u"斗地主");
        r.roomName = CzString(u"房" + std::u16string(1, char16_t(u'0' + id % 10)));
        r.icoPath = CzString(u"lord\\lordBig.png");
        r.roomId = id;
        return r;
    };
    // Each add goes to the front, so after ids 1 to 5 the list reads 5, 4, 3, 2, 1 and is full.
    for (uint32_t id = 1; id <= 5; ++id)
        recent.add(room(id));
    // Id 3 is already listed. The add neither moves it to the front nor makes a second entry.
    recent.add(room(3));
    std::vector<uint32_t> ids;
    for (const auto& r : recent.rooms())
        ids.push_back(r.roomId);
    EXPECT_EQ(ids, (std::vector<uint32_t>{5, 4, 3, 2, 1})) << "a listed room keeps its place";
    // A sixth id makes the list 6, 5, 4, 3, 2: the new one enters at the front and 1 drops off the
    // back.
    recent.add(room(6));
    EXPECT_EQ(recent.rooms().front().roomId, 6u);
    EXPECT_EQ(recent.rooms().back().roomId, 2u) << "the oldest went";
    // Removing 4 leaves 6, 5, 3, 2. Removing 99, which is not listed, must change nothing, hence
    // the size of 4.
    recent.remove(4);
    recent.remove(99);
    EXPECT_EQ(recent.rooms().size(), 4u);
}

TEST(RecentRooms, FileRoundTripAndHostileNames)
{
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    testsupport::TempFolder dir;
    CuRecentRooms recent;
    CuRecentRoom r;
    r.gameType = CzString(u"斗地主");
    r.roomName = CzString(u"新手房");
    r.icoPath = CzString(u"lord\\lordBig.png");
    r.roomId = 1001;
    recent.add(r);
    const std::string path = dir.file("lastGames.xml");
    ASSERT_TRUE(recent.save(path));
    // The file keeps the icon path relative, as it was added. Only buildXml puts the base folder
    // in front of it, and it leaves out the XML declaration.
    EXPECT_EQ(testsupport::TempFolder::read(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
              "\t<room game_type=\"斗地主\" room_name=\"新手房\" room_id=\"1001\" ico_path=\"lord\\lordBig.png\"/>\n"
              "</root>");
    EXPECT_EQ(recent.buildXml(u"/opt/a"),
              u"<root>\n\t<room game_type=\"斗地主\" room_name=\"新手房\" room_id=\"1001\" ico_path=\"/opt/a\\lord\\lordBig.png\"/>\n</root>");

    // A name that would close its attribute comes back unchanged.
    r.roomName = CzString(u"a\" room_id=\"7\" x=\"<&>");
    // A new id is needed here: with 1001 again the add would leave the listed entry as it is, and
    // the difficult name would never reach the file.
    r.roomId = 1002;
    recent.add(r);
    ASSERT_TRUE(recent.save(path));
    CuRecentRooms again;
    // Reads into a second object, so what is checked below can only have come from the file. The
    // saved order, newest first, has to survive the reading.
    again.load(path);
    ASSERT_EQ(again.rooms().size(), 2u);
    EXPECT_EQ(again.rooms()[0].roomName, r.roomName);
    EXPECT_EQ(again.rooms()[0].roomId, 1002u);
    EXPECT_EQ(again.rooms()[1].roomId, 1001u);
}

TEST(RecentRooms, LoadingKeepsCompleteRoomsUpToFive)
{
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    testsupport::TempFolder dir;
    std::string text = "<root>\n<room game_type=\"g\" room_name=\"n\" room_id=\"9\"/>\n"; // no icon: skipped
    // Seven complete rooms for a list of five. They must be kept in file order, so 1 stays first
    // and 5 last while 6 and 7 are left out; putting each one at the front would turn the order
    // round.
    for (int i = 1; i <= 7; ++i)
        text += "<room game_type=\"g\" room_name=\"n\" room_id=\"" + std::to_string(i) + "\" ico_path=\"i\"/>\n";
    // Id 1 appears a second time at the end, when the list is already full, and must not alter it.
    text += "<room game_type=\"g\" room_name=\"n\" room_id=\"1\" ico_path=\"i\"/>\n</root>";
    CuRecentRooms recent;
    recent.load(dir.write("lastGames.xml", text));
    ASSERT_EQ(recent.rooms().size(), 5u);
    EXPECT_EQ(recent.rooms()[0].roomId, 1u);
    EXPECT_EQ(recent.rooms()[4].roomId, 5u);

    CuRecentRooms none;
    // Text that breaks off inside a tag gives an empty list instead of a partial one, and so does
    // a file that does not exist.
    none.load(dir.write("broken.xml", "<root><room"));
    EXPECT_TRUE(none.rooms().empty());
    none.load(dir.file("missing.xml"));
    EXPECT_TRUE(none.rooms().empty());
}

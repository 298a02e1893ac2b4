// The city map stand-in: the lists it is given, what a click calls back, and
// lists that do not parse or run long.
#include "MovieCallRecorder.h"
#include "platform/movie/CityMapMovie.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::movie;

namespace {

// What the lobby sends for a family (its game menu) and for the recent rooms.
const char* kMenu = "<root>\n\t<menuitem label=\"斗地主\" state=\"new\" path=\"lord.exe\" ico_path=\".\\lordSmall.png\">\n\t"
                    "<menuitem label=\"斗地主1区\" id=\"1001\" ischild=\"1\" curNum=\"12\" fullNum=\"400\"/>\n\t"
                    "<menuitem label=\"斗地主2区\" id=\"1002\" ischild=\"1\" curNum=\"0\" fullNum=\"400\"/>\n\t"
                    "</menuitem>\n\t<menuitem label=\"拱猪(未装)\" state=\"needInstall\" ischild=\"-1\" path=\"pig.exe\" "
                    "ico_path=\"null\">\n\t</menuitem>\n\t</root>";
// Names the same room, id 1002, that kMenu lists second. Recent rooms come in a format of their
// own: room elements with room_name and room_id, not menuitem elements with label and id.
const char* kRecent = "<root>\n\t<room game_type=\"斗地主\" room_name=\"斗地主2区\" room_id=\"1002\" ico_path=\"x\"/>\n</root>";

// Holds a city map that has finished loading, in a host of 1020 by 710. The tests act through the
// host, as the program does, with call() for its functions and click() for the mouse, and then
// read the outcome from map and from the recorded names.
class CityMap : public testing::Test {
protected:
    void SetUp() override
    {
        // The recorder is attached before the load and the first advance, so that the creation
        // report has somewhere to go. The width counts too: the last test expects rows that end at
        // 1020 - 8.
        host.setEvents(&calls);
        host.setSize(1020, 710);
        host.load("HallRes/CityMapRich.swf");
        host.advance(10); // it reports its creation
        map = dynamic_cast<CityMapMovie*>(host.standIn());
        ASSERT_NE(map, nullptr);
        // Drops the creation report, so that a test can compare the whole list with just the calls
        // it caused.
        calls.names.clear();
    }
    std::string call(const std::string& name, const MovieValue& arg)
    {
        return host.callFunction(invokeXml(name, {arg}));
    }
    // Presses and releases at the centre of the rectangle, since a click needs both messages.
    // Callers ask the map for the rectangle right before, because rows move when the list scrolls.
    void click(const platform::gfx::Rect& r)
    {
        host.mouse(platform::window::MsgLButtonDown, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        host.mouse(platform::window::MsgLButtonUp, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    MovieHost host;
    MovieCallRecorder calls;
    // Borrowed from the host, so nothing here deletes it. Set by SetUp.
    CityMapMovie* map = nullptr;
};

// Entering a quarter only calls out; the list comes later as a call of its own, which the test
// makes in the lobby's place.
TEST_F(CityMap, AFamilysGamesAndRoomsWithTheirCounts)
{
    click(map->quarterRect(CityMapMovie::Poker));
    EXPECT_EQ(calls.names, std::vector<std::string>{"onEnterPoker"});
    call("getRoomList", MovieValue::ofString(kMenu));
    // The nested items are flattened in document order: 斗地主, its two rooms, then 拱猪, which makes
    // four rows. Row 0 is thus a game and rows 1 and 2 are its rooms.
    ASSERT_EQ(map->rows().size(), 4u);
    EXPECT_EQ(map->rows()[0].kind, CityMapMovie::Row::Game);
    EXPECT_EQ(map->rows()[1].label, "斗地主1区");
    EXPECT_EQ(map->rows()[1].roomId, 1001);
    EXPECT_EQ(map->rows()[1].players, 12u);
    EXPECT_EQ(map->rows()[1].capacity, 400u);
    EXPECT_EQ(map->rows()[3].kind, CityMapMovie::Row::Game) << "a game not installed lists no rooms";

    // A room's line calls back with its id and shows the wait sign until told.
    calls.names.clear();
    // Row 2 is 斗地主2区. The click itself raises the wait sign, and it stays up until showWaitDlg
    // comes with false.
    click(map->rowRect(2));
    EXPECT_EQ(calls.names, std::vector<std::string>{"OnChooseRoom"});
    EXPECT_TRUE(map->isWaiting());
    call("showWaitDlg", MovieValue::ofBool(false));
    EXPECT_FALSE(map->isWaiting());
}

TEST_F(CityMap, SquareMiniGamesLakeRecentRoomsAndThePlayer)
{
    const struct {
        int quarter;
        const char* call;
    } quarters[] = {{CityMapMovie::Mahjong, "onEnterMj"}, {CityMapMovie::Dice, "onEnterBar"},
                    {CityMapMovie::Square, "onEnterGSquare"}, {CityMapMovie::Lake, "onClickWater"}};
    // The names are cleared before each click, so the comparison shows that a quarter makes
    // exactly one call, and its own.
    for (const auto& q : quarters) {
        SCOPED_TRACE(q.call);
        calls.names.clear();
        click(map->quarterRect(q.quarter));
        EXPECT_EQ(calls.names, std::vector<std::string>{q.call});
    }
    call("getRoomList", MovieValue::ofString("<root><menuitem label=\"连连看\" state=\"new\" ischild=\"-1\" "
                                             "path=\"linkit.swf\"/></root>"));
    // This entry has ischild -1 as 拱猪 has in kMenu, but a .swf path and the state new, and it
    // reads as a mini game where 拱猪 reads as a game. The kind decides the call: a click on it
    // gives OnChooseGame, not OnChooseRoom.
    ASSERT_EQ(map->rows().size(), 1u);
    EXPECT_EQ(map->rows()[0].kind, CityMapMovie::Row::MiniGame);
    calls.names.clear();
    click(map->rowRect(0));
    EXPECT_EQ(calls.names, std::vector<std::string>{"OnChooseGame"});

    // Recent rooms are kept apart from rows() and have rectangles of their own, yet choosing one
    // makes the same call as choosing a room in the list.
    call("getPlayedRoom", MovieValue::ofString(kRecent));
    ASSERT_EQ(map->recent().size(), 1u);
    EXPECT_EQ(map->recent()[0].roomId, 1002);
    calls.names.clear();
    click(map->recentRect(0));
    EXPECT_EQ(calls.names, std::vector<std::string>{"OnChooseRoom"});

    call("setUserNick", MovieValue::ofString("演示"));
    call("setHeadImg", MovieValue::ofInt(2));
    call("setDomain", MovieValue::ofInt(1));
    EXPECT_EQ(map->nickname(), "演示");
    EXPECT_EQ(map->headImage(), 2);
    EXPECT_EQ(map->domain(), 1);
}

TEST_F(CityMap, BrokenOrLongListsAreCutOrDropped)
{
    // Fills the rows first. Without this the check for an empty list below would pass even if a
    // broken list left the old rows alone.
    call("getRoomList", MovieValue::ofString(kMenu));
    // A broken list empties what was shown rather than keeping half of it.
    EXPECT_FALSE(map->readRoomList("<root><menuitem label=\"x\""));
    EXPECT_TRUE(map->rows().empty());
    EXPECT_FALSE(map->readPlayedRooms("not xml"));
    // A truncated UTF-8 sequence at the very end is not read past.
    map->readRoomList("<root><menuitem label=\"\xE6\x96");
    // Ids out of range read as no id; a room without one cannot be chosen.
    ASSERT_TRUE(map->readRoomList("<root><menuitem label=\"g\"><menuitem label=\"r\" id=\"99999999999\" "
                                  "curNum=\"-4\"/></menuitem></root>"));
    // The game and its room both stay in the list. The id 99999999999 is above 2147483647, the
    // largest 32-bit int, and reads as -1; the count -4 reads as 0 instead of wrapping to a huge
    // unsigned number.
    ASSERT_EQ(map->rows().size(), 2u);
    EXPECT_EQ(map->rows()[1].roomId, -1);
    EXPECT_EQ(map->rows()[1].players, 0u);
    std::string many = "<root><menuitem label=\"g\">";
    for (int i = 0; i < 1000; ++i)
        many += "<menuitem label=\"r\" id=\"" + std::to_string(i) + "\"/>";
    many += "</menuitem></root>";
    ASSERT_TRUE(map->readRoomList(many));
    // The limit counts the game's own row as well: 1000 rooms and one heading would make 1001
    // rows. A list that is too long still parses and is only cut.
    EXPECT_EQ(map->rows().size(), CityMapMovie::kMaxRooms);
}

// A hall of more rooms than the panel shows: the heading stays above the
// rows however far they are scrolled, clear of the recent rooms; a scroll
// bar shows, its thumb from top to bottom, and its track and thumb reach
// every room; a short list shows none.
TEST_F(CityMap, ALongListScrollsUnderItsHeadingWithAScrollBar)
{
    click(map->quarterRect(CityMapMovie::Mahjong));
    std::string menu = "<root><menuitem label=\"麻将\" state=\"new\" path=\"mj.exe\">";
    constexpr int kRooms = 60;
    for (int i = 1; i <= kRooms; ++i)
        menu += "<menuitem label=\"麻将比赛" + std::to_string(i) + "区\" id=\"" + std::to_string(300 + i)
            + "\" ischild=\"1\" curNum=\"0\" fullNum=\"400\"/>";
    menu += "</menuitem></root>";
    call("getRoomList", MovieValue::ofString(menu));
    // One row for the game and 60 for its rooms, 61 in all.
    ASSERT_EQ(map->rows().size(), size_t(kRooms + 1));
    const size_t shown = map->visibleRows();
    ASSERT_LT(shown, map->rows().size());
    // The furthest first row, at which the final page is full. If 20 rows were shown, it would be
    // 61 - 20 = 41.
    const size_t last = map->rows().size() - shown;
    const platform::gfx::Rect heading = map->headingRect(), track = map->scrollTrack();
    // No recent rooms were sent in this test, so the rectangle is that of the sixth place, filled
    // or not.
    EXPECT_GE(heading.top, map->recentRect(5).bottom) << "below the sixth recent room";
    EXPECT_EQ(track.top, map->rowRect(0).top);
    EXPECT_GT(track.bottom - track.top, 0);
    // Takes notches downwards as positive, while the wheel reports a downward turn as a negative
    // delta, hence the minus. The pointer is put 20 pixels left of the track, over the rows.
    auto scrollBy = [&](int notches) { host.wheel(track.left - 20, track.top + 10, -notches * platform::window::kWheelDelta); };
    // The steps build on one another, so their order matters: the first row goes 0, 3, 3 + shown,
    // last, last - shown, last. The actions are functions because the thumb moves between steps
    // and its rectangle has to be read when the step runs.
    struct Row {
        const char* name;
        std::function<void()> act;
        size_t first;
    } rows[] = {
        {"at the top", [] {}, 0},
        {"a notch down", [&] { scrollBy(1); }, 3},
        {"a press on the track below the thumb", [&] { click({track.left, map->scrollThumb().bottom + 1, track.right,
                                                               map->scrollThumb().bottom + 2}); }, 3 + shown},
        {"far down", [&] { scrollBy(20); }, last},
        {"a press on the track above the thumb", [&] { click({track.left, track.top, track.right, track.top + 1}); },
         last - shown},
        {"the thumb dragged to the bottom", [&] {
             const platform::gfx::Rect thumb = map->scrollThumb();
             const int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
             host.mouse(platform::window::MsgLButtonDown, x, y);
             // Moves by the full length of the track, further than the thumb can go, so the drag
             // ends at or below the track's bottom and the thumb has to stop at its limit.
             host.mouse(platform::window::MsgMouseMove, x, y + (track.bottom - track.top));
             host.mouse(platform::window::MsgLButtonUp, x, y + (track.bottom - track.top));
         }, last},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.act();
        EXPECT_EQ(map->firstRow(), row.first);
        EXPECT_EQ(map->headingRect().top, heading.top) << "the heading stays";
        EXPECT_EQ(map->headingRect().bottom, heading.bottom);
        const platform::gfx::Rect thumb = map->scrollThumb();
        EXPECT_GE(thumb.top, track.top);
        EXPECT_LE(thumb.bottom, track.bottom);
        // At either limit the thumb touches the end of the track exactly; in between it only has
        // to stay inside.
        if (row.first == 0)
            EXPECT_EQ(thumb.top, track.top);
        if (row.first == last)
            EXPECT_EQ(thumb.bottom, track.bottom);
        EXPECT_LE(map->rowRect(row.first).right, track.left) << "rows leave the bar its strip";
    }
    EXPECT_TRUE(map->isRowShown(map->rows().size() - 1)) << "the last room reached";

    // A list that fits: no bar, the rows as wide as the panel.
    call("getRoomList", MovieValue::ofString(kMenu));
    // A track of no width stands for no scroll bar. The rows then take back its strip and end at
    // 1020 - 8 = 1012.
    const platform::gfx::Rect none = map->scrollTrack();
    EXPECT_EQ(none.right - none.left, 0);
    EXPECT_EQ(map->rowRect(0).right, 1020 - 8);
}

}

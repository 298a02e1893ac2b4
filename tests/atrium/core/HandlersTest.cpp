// The hall's handlers against scripted commands: what each command from the
// server or from a game client's pipe does to the views, the user table, the
// recent rooms and the counters.

#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "atrium/core/CuHallCommandHandlers.h"
#include "atrium/core/CuHallContext.h"
#include "atrium/core/CuRequest.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"

#include "FakeViews.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using lobbytest::FakeViews;
using NzFoundation::CzString;

namespace {

// Holds the queue in a base class because bases are constructed in the order they are listed,
// before any member. The queue therefore exists by the time CuRequest's constructor receives it;
// as an ordinary member of RecordingRequest it would not yet.
struct QueueHolder {
    CuUiQueue queue;
};

// A requester that records the user-information requests it is asked for.
class RecordingRequest : private QueueHolder, public CuRequest {
public:
    RecordingRequest() : CuRequest(queue) {}
    // Stands in for sending: it notes the call and reports success, so no channel is needed. The
    // first id stands for the whole request, and 0 is noted when the count is zero, which avoids
    // reading an empty array.
    bool getUserInfo(const uint32_t* ids, uint32_t count, uint32_t mask, uint32_t, NzMessaging::IzCmdCallBack* cb,
                     uint32_t timeout) override
    {
        asked.push_back({count ? ids[0] : 0, mask, timeout, cb == nullptr});
        return true;
    }
    struct Ask {
        uint32_t userId, mask, timeout;
        bool noCallback;
    };
    std::vector<Ask> asked;
};

// The lord game has two rooms and the pig game one, so the recent-rooms test can tell another room
// of the same game from a room of a different game. All three share one room file.
const char* kLocations = R"(<config><locations>
  <location attribute="POKER" ids="1" count="1">
    <location attribute="zone" name="斗地主" cltPath="lord\lord.exe" ids="10" count="1">
      <location attribute="room" name="新手房" ids="1001" count="1"><location url="room.xml" ids="1001"/></location>
      <location attribute="room" name="高手房" ids="1002" count="1"><location url="room.xml" ids="1002"/></location>
    </location>
    <location attribute="zone" name="拱猪" cltPath="pig\pig.exe" ids="11" count="1">
      <location attribute="room" name="猪房" ids="1101" count="1"><location url="room.xml" ids="1101"/></location>
    </location>
  </location></locations></config>)";
const char* kRoom = R"(<config><locations><location attribute="table" count="2">
  <location attribute="chair" capacity="1" count="3"/></location></locations></config>)";

class HandlersTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. Both settings are process-wide, so they
    // remain in force after it.
    static void SetUpTestSuite()
    {
        registerLobbyCommands();
        NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    }
    // The room file must exist before the two loads, which read the same location file into two
    // structures. Rows for users 300 and 5 are added up front because user information only fills
    // rows the table already holds; 300 is also made the player's own id.
    void SetUp() override
    {
        dir.write("room.xml", kRoom);
        std::string main = dir.write("locations.xml", kLocations);
        hall.locations.load(main.c_str(), dir.path().string());
        hall.gameList.load(main.c_str(), dir.path().string());
        hall.views = views.all();
        hall.ownUserId = 300;
        CgUserData own;
        own.nickname = CzString(u"me");
        addHallUser(hall.users, 300, own);
        addHallUser(hall.users, 5, CgUserData());
    }

    // Passes the command straight to the handlers, with no thread or channel between. The flag
    // tells them whether it came from a game client's pipe or from the server, and several
    // commands act for only one of the two.
    bool run(NzMessaging::CzCommand& command, bool fromPipe) { return handlers.handle(command, 0, fromPipe); }
    // Gives null when the id has no row, so callers should use only ids that were added before.
    CuHallUser* user(uint32_t id) { return dynamic_cast<CuHallUser*>(hall.users.findUser(id)); }

    testsupport::TempFolder dir;
    CuHallContext hall{NzFoundation::AtriumConfig()};
    FakeViews views;
    RecordingRequest request;
    // The handlers' clock in milliseconds. The lambda below reads it at each call, so a test moves
    // time by adding to it.
    uint64_t nowMs = 1000000;
    // Declared last because it is built from hall and request and its clock reads nowMs. Members
    // are destroyed in reverse order, so it also goes first.
    CuHallCommandHandlers handlers{hall, request, [this] { return nowMs; }};
};

}

TEST_F(HandlersTest, CodedNoticesFromGameClientsAndServer)
{
    // One row is one notice: its code and source, the state of the views beforehand, then the
    // exact list of view calls and the number of user-information requests expected.
    struct Row {
        const char* name;
        uint32_t code;
        bool fromPipe;
        bool quickJoinEnabled;
        uint32_t viewId;
        std::vector<std::string> calls;
        uint32_t asks;
    } rows[] = {
        {"2008 from a client changes nothing", 2008, true, false, IuMainFrm::RoomView, {}, 0},
        {"1002 from the server shows its message", 1002, false, false, IuMainFrm::RoomView,
         {"message [] 暂时无法连接对局服务器，请稍后再试 owned"}, 0},
        {"1002 from a client does not", 1002, true, false, IuMainFrm::RoomView, {}, 0},
        {"3001 enables quick join without moving", 3001, true, false, IuMainFrm::RoomView, {"enableQuickJoin"}, 0},
        {"3001 with quick join on", 3001, true, true, IuMainFrm::RoomView, {}, 0},
        {"3001 in the match room", 3001, true, false, IuMainFrm::MatchRoomView, {}, 0},
        {"2104 cancels the close", 2104, true, false, IuMainFrm::RoomView, {"closeCancelled"}, 0},
        {"2104 from the server is only traced", 2104, false, false, IuMainFrm::RoomView, {}, 0},
        {"3020 asks for the items", 3020, true, false, IuMainFrm::RoomView, {}, 1},
        {"3021 as well", 3021, true, false, IuMainFrm::RoomView, {}, 1},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture, so both records are emptied first; otherwise the calls of an
        // earlier row would count against the next.
        views.log.lines.clear();
        request.asked.clear();
        // Set for each row because 3001 depends on both values: it enables quick join only in the
        // room view and only while quick join is off.
        views.room.quickJoinEnabled = row.quickJoinEnabled;
        views.frame.viewId = row.viewId;
        CmThrownMsg thrown;
        thrown.m_msgId = row.code;
        // A code that changes nothing still counts as handled, so the result is true for every
        // row.
        EXPECT_TRUE(run(thrown, row.fromPipe));
        EXPECT_EQ(views.log.lines, row.calls);
        // Stops the test on a wrong count, since the checks below read the first request. That
        // request must name the player's own id, 300.
        ASSERT_EQ(request.asked.size(), row.asks);
        if (row.asks) {
            EXPECT_EQ(request.asked[0].userId, 300u);
            EXPECT_EQ(request.asked[0].mask, 32u);
            EXPECT_EQ(request.asked[0].timeout, 10u);
            EXPECT_TRUE(request.asked[0].noCallback);
        }
    }
}

TEST_F(HandlersTest, PlayTimeAndGameCounters)
{
    auto notice = [&](uint32_t code) {
        CmThrownMsg thrown;
        thrown.m_msgId = code;
        run(thrown, true);
    };
    notice(3031);
    EXPECT_EQ(hall.playSeconds, 0u) << "an end without a start adds nothing";
    notice(3030);
    // The clock is in milliseconds and the total in seconds, so 10000 here becomes 10.
    nowMs += 10000;
    notice(3031);
    EXPECT_EQ(hall.playSeconds, 10u);
    EXPECT_EQ(handlers.lastPlaySeconds(), 10u);
    // The first end must clear the start time. If it did not, this second end would measure 60
    // seconds from the old start and bring the total to 70.
    nowMs += 50000;
    notice(3031);
    EXPECT_EQ(hall.playSeconds, 10u) << "a second end counts nothing more";
    // The two codes feed separate counters: one 3028 gives gamesA 1, two 3029 give gamesB 2.
    notice(3028);
    notice(3029);
    notice(3029);
    EXPECT_EQ(hall.gamesA, 1u);
    EXPECT_EQ(hall.gamesB, 2u);
}

TEST_F(HandlersTest, JoinResultsFromTheClientTurnTheRoomAndRecordTheRoom)
{
    // Chair 10010002 of table 10010000 in room 1001 (lord); the third word names the table.
    for (uint32_t seats : {4u, 10u}) {
        SCOPED_TRACE(seats);
        views.log.lines.clear();
        views.room.quickJoinEnabled = false;
        // Starts each pass from the same list. After the two adds it reads 1002, 1101: another
        // room of the lord game, then the room of the pig game.
        hall.recentRooms = CuRecentRooms();
        CuRecentRoom pig;
        pig.roomId = 1101;
        hall.recentRooms.add(pig);
        CuRecentRoom otherLord;
        otherLord.roomId = 1002;
        hall.recentRooms.add(otherLord);

        CmJoinGameCmdOp op;
        op.m_seatCount = seats;
        op.m_userId = 300;
        op.m_chairId = 10010002;
        op.m_chatRoomId = 10010000;
        // Through the wire, so both seat forms are read as the lobby reads them.
        NzMessaging::CzMessage m;
        m.setCommand(op);
        // A static setting, so it outlasts this test. It is made after setCommand and before
        // takeCommand, so reading happens under form 10 whether the message was made with 4 seats
        // or with 10.
        CmJoinGameCmdOp::setProcessSeatForm(10);
        NzMessaging::CzCommandPtr read = m.takeCommand();
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(run(*read, true));
        // The comparison covers the order as well: quick join, focus, seat, then the refresh of
        // the played rooms.
        EXPECT_EQ(views.log.lines,
                  (std::vector<std::string>{"enableQuickJoin", "focusTable 10010002", "sits 10010002",
                                            "refreshPlayedRooms"}));
        // Joining 1001 drops 1002, which belongs to the same game, and leaves 1101 alone. The list
        // is then 1001, 1101, so a game has one entry at most after a join.
        ASSERT_EQ(hall.recentRooms.rooms().size(), 2u) << "the game's other room went";
        const CuRecentRoom& first = hall.recentRooms.rooms().front();
        EXPECT_EQ(first.roomId, 1001u);
        // None of these texts are in the join result. They are looked up in the loaded game list
        // from the room, and the icon is formed from the client path: lord\lord.exe gives
        // lord\lordBig.png.
        EXPECT_EQ(first.gameType, CzString(u"斗地主"));
        EXPECT_EQ(first.roomName, CzString(u"新手房"));
        EXPECT_EQ(first.icoPath, CzString(u"lord\\lordBig.png"));
        EXPECT_EQ(hall.recentRooms.rooms().back().roomId, 1101u);
    }
    views.log.lines.clear();
    CmJoinGameCmdOp fromServer;
    fromServer.m_chairId = 10010002;
    fromServer.m_chatRoomId = 10010000;
    run(fromServer, false);
    EXPECT_TRUE(views.log.lines.empty()) << "a join result from the server changes nothing";

    // The value is passed on as the chair the player sits on. Quick join is already on, so no
    // enabling call is expected, and neither the table focus nor the recent rooms are touched.
    CmNeedReconnect reconnect;
    reconnect.value1 = 10010005;
    views.room.quickJoinEnabled = true;
    run(reconnect, true);
    EXPECT_EQ(views.log.lines, (std::vector<std::string>{"sits 10010005"}));
    views.log.lines.clear();
    run(reconnect, false);
    EXPECT_TRUE(views.log.lines.empty());
}

TEST_F(HandlersTest, LocationChangesAndSystemMessages)
{
    // The command is given no user id, yet it is the player's own row, 300, that moves. Leaving a
    // table tells the views nothing, but the new location is still stored.
    CmLocationChangeOp toTable;
    toTable.newLocationId = 1001;
    toTable.oldLocationId = 10010000; // a table, not a chair
    run(toTable, false);
    EXPECT_TRUE(views.log.lines.empty());
    EXPECT_EQ(user(300)->locationId, 1001u);

    CmLocationChangeOp offChair;
    offChair.newLocationId = 1001;
    // This old location is a chair, so the views are told that the player now sits on 0, meaning
    // nowhere.
    offChair.oldLocationId = 10010001;
    run(offChair, false);
    EXPECT_EQ(views.log.lines, (std::vector<std::string>{"sits 0"}));

    views.log.lines.clear();
    CmSysMsg sys;
    sys.text = CzString(u"维护通知");
    run(sys, false);
    CmQuitGame quit;
    run(quit, true);
    EXPECT_EQ(views.log.lines, (std::vector<std::string>{"sysmsg 维护通知", "matchReset"}));

    // Nothing is asserted after this. The three runs pass by returning, which requires a check for
    // a missing view before each use.
    hall.views = CuHallViews(); // no views at all: every step is skipped
    run(offChair, false);
    run(sys, false);
    run(quit, true);
}

TEST_F(HandlersTest, UserInformationFillsTheTable)
{
    CmUserInfoOp base;
    base.m_userId = 5;
    // The mask states which groups of fields the command carries. Three are set together, so one
    // command has to fill the name, the wealth and the user state.
    base.m_mask = CmUserInfoOp::Base | CmUserInfoOp::Wealth | CmUserInfoOp::Group16;
    base.m_nikeName = CzString(u"小王");
    base.m_empiricalValue = 4000;
    base.m_goldCredit = 12345;
    base.m_group16 = CuHallUser::Playing;
    EXPECT_TRUE(run(base, false));
    CgUserData record;
    ASSERT_TRUE(hall.users.getUserInfo(5, record));
    EXPECT_EQ(record.nickname, CzString(u"小王"));
    EXPECT_EQ(record.goldCredit, 12345);
    EXPECT_EQ(record.empiricalValue, 4000u);
    EXPECT_EQ(user(5)->infoReceived, 1);
    EXPECT_EQ(user(5)->userState, CuHallUser::Playing);

    CmUserInfoOp unknown;
    unknown.m_userId = 77;
    unknown.m_mask = CmUserInfoOp::Base;
    // The table must not gain a row from user information alone, so an unknown id is refused with
    // false.
    EXPECT_FALSE(run(unknown, false)) << "a user the table does not hold";

    // Each row gives item entries as pairs of key and value, with the match stage before and
    // after.
    struct Row {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> entries;
        uint32_t stageBefore, stageAfter;
    } rows[] = {
        {"the entry 101 gives the stage", {{5, 3}, {101, 2}}, 0, 2},
        {"entries without 101 give 0", {{5, 3}}, 4, 0},
        {"no entries keep it", {}, 4, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        views.log.lines.clear();
        hall.matchStage = row.stageBefore;
        CmUserInfoOp items;
        items.m_userId = 300;
        items.m_mask = CmUserInfoOp::Items;
        // Says how many columns of the item arrays are filled. With 0 there is nothing to judge
        // by, so the stage of 4 is kept; one entry without key 101 resets it to 0.
        items.m_itemCount = static_cast<uint32_t>(row.entries.size());
        for (size_t i = 0; i < row.entries.size(); ++i) {
            // The first array holds the keys and the second the values at the same index. For {5,
            // 3}, {101, 2} the key 101 lands at index 1, and the 2 at index 1 of the other array
            // becomes the stage.
            items.m_items[0][i] = row.entries[i].first;
            items.m_items[1][i] = row.entries[i].second;
        }
        run(items, false);
        EXPECT_EQ(hall.matchStage, row.stageAfter);
        // The views are refreshed in each case, even when the stage has not changed.
        EXPECT_EQ(views.log.lines, (std::vector<std::string>{"updateMatchInfo"}));
    }
    // Set to 0 so that a 9 taken over from user 5's entry would be noticed.
    hall.matchStage = 0;
    CmUserInfoOp othersItems;
    othersItems.m_userId = 5;
    othersItems.m_mask = CmUserInfoOp::Items;
    othersItems.m_itemCount = 1;
    othersItems.m_items[0][0] = 101;
    othersItems.m_items[1][0] = 9;
    run(othersItems, false);
    EXPECT_EQ(hall.matchStage, 0u) << "only the player's own items";
}

TEST_F(HandlersTest, TheLoginReplyMakesThePlayersRecord)
{
    CmLoginOp reply;
    reply.userId = 301;
    reply.goldCredit = 5000;
    // One 64-bit value that is stored in halves: the lower 32 bits, 7, go to word2 and the upper
    // 32 bits, 2, to word3.
    reply.couponCount = 0x0000000200000007ull;
    reply.locationId = 1001;
    reply.nickname = CzString(u"新人");
    reply.str2 = CzString(u"s2");
    reply.empiricalValue = 1200;
    reply.modelId = 3;
    reply.clothesId = 4;
    reply.sex = 'F';
    // Called directly rather than through handle. User 301 has no row yet, so this call has to add
    // one as well as fill it, and it replaces the fixture's own id 300.
    handlers.applyLoginReply(reply);
    EXPECT_EQ(hall.ownUserId, 301u);
    EXPECT_EQ(request.getFrameValue(), 301u) << "later frames carry the player's id";
    CgUserData record;
    ASSERT_TRUE(hall.users.getUserInfo(301, record));
    EXPECT_EQ(record.nickname, CzString(u"新人"));
    EXPECT_EQ(record.goldCredit, 5000);
    EXPECT_EQ(record.word2, 7u);
    EXPECT_EQ(record.word3, 2u);
    EXPECT_EQ(record.str2, CzString(u"s2"));
    EXPECT_EQ(record.sex, u'F');
    EXPECT_EQ(user(301)->locationId, 1001u);
    EXPECT_EQ(user(301)->infoReceived, 1);
    EXPECT_EQ(user(301)->userState, CuHallUser::Online) << "the player's own row is online from the start";
}

// The main frame's session, headless against the scripted lobby server: a
// lost server connection is told and closes the lobby; games whose program
// is missing are listed as not installed; leaving the room makes the table's
// game client quit; the recent rooms are written at the close; the frame may
// be made larger but never smaller than its minimum; the about box.
#include "LobbyViewsFixture.h"

#include "atrium/app/CuCityView.h"
#include "atrium/app/CuHallPanelView.h"
#include "atrium/app/CuMJRoomView.h"
#include "atrium/core/CuRecentRooms.h"
#include "platform/movie/CityMapMovie.h"
#include "platform/movie/SlotsLotteryMovie.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

using lobbyviews::LobbyViews;
using NzFoundation::CzString;
using namespace platform::window;

// A second game under its own family whose program is nowhere, and the recent rooms in the test's folder.
class FrameSession : public LobbyViews {
protected:
    std::string moreZones() const override
    {
        return R"(<location attribute="POKER" name="扑克" ids="2" count="1">
          <location attribute="zone" name="拱猪" ids="11" count="1" cltPath="missing\pig.exe">
          <location attribute="room" name="拱猪1区" ids="1101" count="1"><location url="LocationCfg/room.xml" ids="1101"/></location>
          </location></location>)" + mahjongRooms();
    }
    // A mahjong hall of more rooms than its list shows at once.
    static std::string mahjongRooms()
    {
        std::string rooms;
        for (int i = 1; i <= kMahjongRooms; ++i)
            rooms += "<location attribute=\"room\" name=\"麻将" + std::to_string(i) + "区\" ids=\"" + std::to_string(1500 + i)
                + "\" count=\"1\"><location url=\"LocationCfg/room.xml\" ids=\"" + std::to_string(1500 + i) + "\"/></location>";
        return R"(<location attribute="MJ" name="麻将" ids="3" count="1"><location attribute="zone" name="麻将" ids="15" count="1" cltPath="nosuchgame.exe">)"
            + rooms + "</location></location>";
    }
    static constexpr int kMahjongRooms = 24;
    std::string recentRoomsPath() const override { return m_dir.file("lastGames.xml"); }
    // The mahjong rooms let the player in.
    void serverScript(NzMessaging::CzCommand& command, uint32_t userId, std::vector<NzMessaging::CzMessage>& out) override
    {
        auto* move = dynamic_cast<CmLocationChange*>(&command);
        if (move && move->locationId > 1500 && move->locationId <= 1500u + kMahjongRooms) {
            CmLocationChangeOp moved;
            moved.newLocationId = move->locationId;
            out.push_back(lobbytest::answer(moved, move->requestId));
            return;
        }
        LobbyViews::serverScript(command, userId, out);
    }
};

TEST_F(FrameSession, ALostServerIsToldAndTheLobbyCloses)
{
    const std::string lost = NzFoundation::utf16ToUtf8(CMainFrame::kServerLostText);
    EXPECT_EQ(lost, "与服务器的链接已断开;可能的原因: \n\n    1.有相同账号另行登陆\n\n    2.网络故障\n\n程序即将关闭，请重新开启程序");
    for (const bool loggedIn : {true, false}) {
        SCOPED_TRACE(loggedIn);
        if (!loggedIn) {
            TearDown();
            SetUp();
        }
        if (loggedIn)
            logIn();
        m_messages.clear();
        m_server.dropClient();
        ASSERT_TRUE(pumpUntil([&] { return !m_messages.empty(); }));
        EXPECT_EQ(m_messages, std::vector<std::string>{lost});
        EXPECT_TRUE(m_core->connectionLost());
        if (loggedIn) // the close goes through the exit lottery
            EXPECT_TRUE(pumpUntil([&] { return m_frame->exitLottery() != nullptr; }));
        else
            EXPECT_TRUE(pumpUntil([&] { return !m_frame->isAlive(); }));
    }
}

TEST_F(FrameSession, AGameWhoseProgramIsMissingIsListedAsNotInstalled)
{
    const struct {
        const char16_t* game;
        uint32_t state;
        const char16_t* listed;
        const char16_t* notListed;
    } rows[] = {
        {u"斗地主", CuGameRecord::NotChecked, u"label=\"斗地主1区\"", u"(未装)"},
        {u"拱猪", CuGameRecord::NotInstalled, u"label=\"拱猪(未装)\" state=\"needInstall\"", u"拱猪1区"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(NzFoundation::utf16ToUtf8(row.game));
        const CuGameRecord* game = nullptr;
        for (const CuGameRecord& g : m_core->hall().gameList.games())
            if (g.name.text() == row.game)
                game = &g;
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->state, row.state);
        CuGameList one;
        one.games().push_back(*game);
        const std::u16string menu = one.buildGameMenuXml(u"POKER", u".");
        EXPECT_NE(menu.find(row.listed), std::u16string::npos) << NzFoundation::utf16ToUtf8(menu);
        EXPECT_EQ(menu.find(row.notListed), std::u16string::npos) << NzFoundation::utf16ToUtf8(menu);
    }
}

// A game that is not installed goes to the updater as one not yet checked
// does, whether its room or the game itself is chosen on the map: with no
// update service to ask, the check passes and the game counts as current.
TEST_F(FrameSession, AGameThatIsNotInstalledIsHandedToTheUpdater)
{
    logIn();
    const struct {
        const char* name;
        uint32_t stateBefore;
        bool byRoom;
    } rows[] = {
        {"not checked, its room chosen", CuGameRecord::NotChecked, true},
        {"not installed, its room chosen", CuGameRecord::NotInstalled, true},
        {"not checked, the game chosen", CuGameRecord::NotChecked, false},
        {"not installed, the game chosen", CuGameRecord::NotInstalled, false},
    };
    CuGameRecord* pig = m_core->hall().gameList.findGameByRoom(1101);
    ASSERT_NE(pig, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        pig->state = row.stateBefore;
        if (row.byRoom)
            m_frame->cityView().chooseRoom(1101);
        else
            m_frame->cityView().chooseGame(u"missing\\pig.exe");
        EXPECT_EQ(pig->state, uint32_t(CuGameRecord::UpToDate));
    }
}

TEST_F(FrameSession, LeavingTheRoomMakesTheTablesGameClientQuit)
{
    // The game's program: a child that quits its table (and ends) on CmQuitGame.
    std::filesystem::remove(m_dir.file("nosuchgame"));
    std::filesystem::create_symlink(PIPE_CHILD_PATH, m_dir.file("nosuchgame"));
    logIn();
    ASSERT_TRUE(pumpUntil([&] { return m_frame->cityView().clickRoomOnMap(1001); }));
    ASSERT_TRUE(pumpUntil([&] { return m_frame->currentViewId() == IuMainFrm::RoomView; }));
    ASSERT_TRUE(m_frame->roomView().sitAtChair(10010002));
    ASSERT_TRUE(pumpUntil([&] { return m_core->game().processId > 0; }));
    const pid_t child = m_core->game().processId;

    m_frame->onRoomState(CMainFrame::kRoomStateLeft);
    EXPECT_EQ(m_frame->currentViewId(), IuMainFrm::CityView);
    // It ended and was reaped: no record, no zombie left behind.
    ASSERT_TRUE(pumpUntil([&] { return m_core->game().processId == 0; }));
    EXPECT_NE(::kill(child, 0), 0);
}

TEST_F(FrameSession, TheRecentRoomsAreWrittenAtTheClose)
{
    CuRecentRoom room;
    room.gameType = CzString(u"斗地主");
    room.roomName = CzString(u"斗地主1区");
    room.icoPath = CzString(u"lord\\lordSmall.png");
    room.roomId = 1001;
    m_core->hall().recentRooms.add(room);
    m_frame->sendMessage(MsgClose);
    ASSERT_TRUE(pumpUntil([&] { return !m_frame->isAlive(); }));

    CuRecentRooms read;
    read.load(m_dir.file("lastGames.xml"));
    ASSERT_EQ(read.rooms().size(), 1u);
    EXPECT_EQ(read.rooms()[0].roomId, 1001u);
    EXPECT_EQ(read.rooms()[0].roomName, CzString(u"斗地主1区"));
}

TEST_F(FrameSession, TheFrameGrowsButNeverBelowItsMinimum)
{
    logIn();
    ASSERT_EQ(m_frame->windowRect().width(), CMainFrame::kWidth);
    const struct {
        int32_t w, h, wantW, wantH;
    } rows[] = {{1400, 900, 1400, 900}, {800, 600, 1020, 710}, {1000, 800, 1020, 800}, {1020, 710, 1020, 710}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.w) + "x" + std::to_string(row.h));
        const WindowRect r = m_frame->windowRect();
        m_frame->setWindowPos({r.left, r.top, r.left + row.w, r.top + row.h}, PosNoMove);
        EXPECT_EQ(m_frame->windowRect().width(), row.wantW);
        EXPECT_EQ(m_frame->windowRect().height(), row.wantH);
        // The side bar keeps its strip at the right edge.
        EXPECT_EQ(m_frame->hallPanel().windowRect().left, row.wantW - CuHallPanelView::getWidth());
        EXPECT_EQ(m_frame->hallPanel().windowRect().height(), row.wantH);
    }
    // Back to the city map from a room: the size the player made stays.
    const WindowRect r = m_frame->windowRect();
    m_frame->setWindowPos({r.left, r.top, r.left + 1300, r.top + 800}, PosNoMove);
    ASSERT_TRUE(pumpUntil([&] { return m_frame->cityView().clickRoomOnMap(1001); }));
    ASSERT_TRUE(pumpUntil([&] { return m_frame->currentViewId() == IuMainFrm::RoomView; }));
    m_frame->showView(IuMainFrm::CityView);
    EXPECT_EQ(m_frame->windowRect().width(), 1300);
    EXPECT_EQ(m_frame->windowRect().height(), 800);
}

TEST_F(FrameSession, ARoomFarDownTheHallsListIsReachedWithTheWheel)
{
    logIn();
    CuCityView& city = m_frame->cityView();
    ASSERT_TRUE(pumpUntil([&] { return city.clickFamilyOnMap(u"MJ") && city.cityMap()->rows().size() > 1; }));
    platform::movie::CityMapMovie& map = *city.cityMap();
    ASSERT_EQ(map.rows().size(), size_t(kMahjongRooms + 1));
    const int last = map.rowOfRoom(1500 + kMahjongRooms);
    ASSERT_FALSE(map.isRowShown(size_t(last))) << "the list is longer than its panel";

    // The wheel over the list, as the player turns it: down to its end and no further, then back.
    const platform::gfx::Rect top = map.rowRect(0);
    auto turn = [&](int32_t delta) {
        city.movieWindow()->sendMessage(MsgMouseWheel, uintptr_t(uint16_t(int16_t(delta))) << 16,
                                      packPoint(top.left + 10, top.top + 5));
    };
    for (int i = 0; i < 20; ++i)
        turn(-kWheelDelta);
    EXPECT_TRUE(map.isRowShown(size_t(last)));
    EXPECT_EQ(map.firstRow() + map.visibleRows(), map.rows().size()) << "the last row at the bottom";
    for (int i = 0; i < 20; ++i)
        turn(kWheelDelta);
    EXPECT_EQ(map.firstRow(), 0u);

    // The last room is entered from the list.
    ASSERT_TRUE(city.clickRoomOnMap(1500 + kMahjongRooms));
    ASSERT_TRUE(pumpUntil([&] { return m_frame->currentViewId() == IuMainFrm::RoomView; }));
}

TEST_F(FrameSession, TheAboutBoxShowsOverTheFrame)
{
    std::vector<std::string> captions;
    platform::controls::MessageBox::setHandler([&](const platform::controls::MessageBoxRequest& r) {
        captions.push_back(r.caption);
        return platform::controls::ResultOk;
    });
    m_frame->sendMessage(MsgCommand, CMainFrame::kCommandAbout);
    EXPECT_EQ(captions, std::vector<std::string>{"About"});
    EXPECT_TRUE(m_frame->isAlive());
}

}

namespace {

// The exit lottery names what the lobby counts: minutes of play, as its game clients report them.
TEST(ExitLotteryLine, NamesTheMinutesOfPlay)
{
    EXPECT_EQ(platform::movie::SlotsLotteryMovie::playLine("演示", 31, 3), "演示，您本次游戏31分钟，可摇奖3次");
    EXPECT_EQ(platform::movie::SlotsLotteryMovie::playLine("", 0, 0), "您本次游戏0分钟，可摇奖0次");
}

}

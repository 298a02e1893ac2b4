// The lobby's views headless against a scripted lobby server: the view
// stack's switches, the login's own checks and refusals (typed name kept,
// controls back), the city map to a room, a chair asked for and given, and
// the game client's program name taken from the location file's path.
#include "LobbyViewsFixture.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuCityView.h"
#include "atrium/app/CuLoginDlg.h"
#include "atrium/app/CuCityView.h"
#include "atrium/app/CuMJRoomView.h"
#include "platform/movie/CityMapMovie.h"
#include "atrium/app/GameClientPath.h"
#include "atrium/commands/LobbyCommands.h"
#include "atrium/core/CuLobbyCore.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/Utf8.h"
#include "platform/controls/MessageBox.h"
#include "platform/controls/StaticText.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using NzFoundation::CzString;
using NzMessaging::CzCommand;
using namespace platform::window;

namespace {

using lobbyviews::LobbyViews;

namespace {

// Whether a static text in w or below it holds part.
bool showsText(const Window& w, const std::u16string& part)
{
    if (auto* text = dynamic_cast<const platform::controls::StaticText*>(&w); text && text->text().find(part) != std::u16string::npos)
        return true;
    return std::any_of(w.children().begin(), w.children().end(), [&](const Window* c) { return showsText(*c, part); });
}

}

TEST_F(LobbyViews, LoginChecksItsFieldsAndKeepsTheNameAfterARefusal)
{
    CuLoginDlg& login = m_frame->loginView();
    EXPECT_EQ(m_frame->currentViewId(), IuMainFrm::LoginView);
    EXPECT_EQ(m_frame->title(), u"Orvane社区登录");
    EXPECT_TRUE(login.isVisible());
    EXPECT_FALSE(m_frame->cityView().isVisible());

    struct Row {
        const char* name;
        const char16_t* user;
        const char16_t* password;
        const char* message;
    } rows[] = {
        {"no name", u"", u"secret", "用户名不能为空"},
        {"no password", u"demo", u"", "密码不能为空"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_messages.clear();
        login.nameBox().setText(row.user);
        login.passwordBox().setText(row.password);
        login.loginButton().click();
        EXPECT_EQ(m_messages, std::vector<std::string>{row.message});
        EXPECT_FALSE(login.isWaiting()) << "nothing sent";
    }
    EXPECT_TRUE(m_server.received().empty());

    m_messages.clear();
    login.nameBox().setText(u"demo");
    login.passwordBox().setText(u"wrong");
    login.loginButton().click();
    EXPECT_FALSE(login.loginButton().isEnabled()) << "disabled while the reply is awaited";
    EXPECT_FALSE(login.nameBox().isEnabled());
    ASSERT_TRUE(pumpUntil([&] { return !login.isWaiting(); }));
    EXPECT_EQ(m_messages, std::vector<std::string>{"用户名或密码错"});
    EXPECT_TRUE(login.loginButton().isEnabled());
    EXPECT_TRUE(login.nameBox().isEnabled());
    EXPECT_EQ(login.nameBox().text(), u"demo");
    EXPECT_EQ(m_frame->currentViewId(), IuMainFrm::LoginView);

    logIn();
    EXPECT_EQ(m_core->hall().ownUserId, 300u);
    EXPECT_EQ(m_frame->title(), u"演示 Orvane社区 ");
    EXPECT_EQ(m_frame->windowRect().width(), CMainFrame::kWidth);
    EXPECT_EQ(m_frame->windowRect().height(), CMainFrame::kHeight);
    EXPECT_TRUE(m_frame->cityView().isVisible());
    EXPECT_FALSE(login.isVisible());
    EXPECT_TRUE(login.passwordBox().text().empty()) << "the typed password is not left in the control";
}

// A server that, after wrong passwords, closes the connection ("wrong") or
// makes the next try wait (2012, "wait"), or is too busy to check a login
// (2013, "busy").
class TooManyPasswords : public LobbyViews {
protected:
    void serverScript(CzCommand& command, uint32_t userId, std::vector<NzMessaging::CzMessage>& out) override
    {
        auto* login = dynamic_cast<CmLogin*>(&command);
        for (auto [password, code] : {std::pair{u"wait", 2012u}, std::pair{u"busy", 2013u}})
            if (login && login->password == CzString(password)) {
                CmThrownMsg refusal;
                refusal.m_msgId = code;
                out.push_back(lobbytest::answer(refusal, login->requestId));
                return;
            }
        LobbyViews::serverScript(command, userId, out);
    }
};

TEST_F(TooManyPasswords, AreToldAsSuchAndTheLoginStays)
{
    CuLoginDlg& login = m_frame->loginView();
    struct Row {
        const char* name;
        const char16_t* password;
        bool serverCloses;
        std::vector<std::string> told;
    } rows[] = {
        {"the server closes after a wrong password", u"wrong", true, {"用户名或密码错", "密码错误次数过多，请稍后再试"}},
        {"the server makes the next try wait", u"wait", false, {"密码错误次数过多，请稍后再试"}},
        {"the server is too busy to check the login", u"busy", false, {"服务器繁忙，请稍后再试"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(pumpUntil([&] { return m_core->isConnected(); }));
        const int connections = m_server.accepted();
        m_messages.clear();
        login.nameBox().setText(u"demo");
        login.passwordBox().setText(row.password);
        login.loginButton().click();
        ASSERT_TRUE(pumpUntil([&] { return !login.isWaiting(); }));
        if (row.serverCloses) {
            m_server.dropClient();
            // The lobby connects again and the player may try later.
            ASSERT_TRUE(pumpUntil([&] { return m_server.accepted() > connections && m_core->isConnected(); }));
        }
        ASSERT_TRUE(pumpUntil([&] { return m_messages.size() >= row.told.size(); }));
        EXPECT_EQ(m_messages, row.told);
        EXPECT_EQ(m_frame->currentViewId(), IuMainFrm::LoginView);
        EXPECT_TRUE(m_frame->isVisible()) << "the lobby stays";
        EXPECT_TRUE(login.loginButton().isEnabled());
    }
    logIn();
}

TEST_F(LobbyViews, CityMapToARoomAndAChair)
{
    logIn();
    ASSERT_EQ(m_frame->cityView().roomIds(), std::vector<uint32_t>{1001});
    // The map shows the player, and the room with its count once its quarter is opened.
    CuCityView& city = m_frame->cityView();
    ASSERT_NE(city.cityMap(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return city.cityMap()->nickname() == "演示"; }));
    // The room, not entered yet, keeps its clock at rest: nothing of it wakes the waiting lobby.
    EXPECT_TRUE(pumpUntil([&] { return !m_frame->roomView().isClockRunning(); }));
    ASSERT_TRUE(city.clickFamilyOnMap(u"POKER"));
    ASSERT_TRUE(pumpUntil([&] { return city.cityMap()->rowOfRoom(1001) >= 1; }));
    EXPECT_EQ(city.family(), u"POKER");
    const int row = city.cityMap()->rowOfRoom(1001);
    EXPECT_EQ(city.cityMap()->rows()[row].label, "斗地主1区");
    EXPECT_EQ(city.cityMap()->rows()[row - 1].kind, platform::movie::CityMapMovie::Row::Game);
    // The server's count reaches the open list when its answer comes.
    ASSERT_TRUE(pumpUntil([&] { return city.cityMap()->rows()[row].players == 5u; }));
    ASSERT_TRUE(city.clickRoomOnMap(1001));
    ASSERT_TRUE(pumpUntil([&] { return m_frame->currentViewId() == IuMainFrm::RoomView; }));
    EXPECT_EQ(m_frame->title(), u"演示 Orvane社区 扑克 > 斗地主 > 斗地主1区") << "the room's place from the top of the tree";
    CuMJRoomView& room = m_frame->roomView();
    EXPECT_TRUE(room.isVisible());
    EXPECT_FALSE(m_frame->cityView().isVisible());
    // Neither view adds words of its own: no status line in the room, the
    // system message only in its own window.
    m_frame->showSystemMessage(CzString(u"今晚八点开赛"));
    const struct {
        const char* name;
        const Window& view;
        std::u16string text;
    } quiet[] = {{"the room", room, u"点击空椅子入座"}, {"the city map", m_frame->cityView(), u"今晚八点开赛"}};
    for (const auto& row : quiet) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(showsText(row.view, row.text));
    }
    // Two tables of three chairs, seat indexes counted per table.
    ASSERT_EQ(room.tableCount(), 2u);
    EXPECT_EQ(room.tableSet(0).chairCount(), 3u);
    EXPECT_EQ(room.tableSet(0).chairLocationId(1), 10010002);
    EXPECT_EQ(room.tableSet(1).chairIndexOf(static_cast<uint32_t>(room.tableSet(1).chairLocationId(1))), 1);
    EXPECT_NE(room.tableSet(1).getLocationId(), room.tableSet(0).getLocationId());

    // Who sits where comes from the server: user 77 on the second table, drawn
    // once his record arrived, and his table green on the mini map.
    ASSERT_EQ(room.tableSet(1).chairLocationId(1), 10010006);
    ASSERT_TRUE(pumpUntil([&] { return room.tableSet(1).label(1).text() == u"路人"; }));
    uint32_t seated = 0;
    EXPECT_TRUE(room.tableSet(1).chairUser(1, &seated));
    EXPECT_EQ(seated, 77u);
    EXPECT_TRUE(room.tableSet(1).label(1).isVisible());
    EXPECT_FLOAT_EQ(room.tableSet(1).label(1).materials().at(0).diffuse.r, 1.0f) << "red for a woman";
    EXPECT_EQ(room.tableSet(0).seatedCount(), 0u);
    ASSERT_TRUE(pumpUntil([&] { return room.miniMap().tableState(1) == CuMJRoomMiniMapView::SomeSeated; }));
    EXPECT_EQ(room.miniMap().tableState(0), CuMJRoomMiniMapView::Empty);

    // Once nothing moves the room's clock rests: no polling, no drawing. Input
    // wakes it; input that moved nothing draws nothing before it rests again.
    ASSERT_TRUE(pumpUntil([&] { return !room.isClockRunning(); }));
    const uint32_t drawn = room.framesDrawn();
    room.onInput();
    EXPECT_TRUE(room.isClockRunning());
    ASSERT_TRUE(pumpUntil([&] { return !room.isClockRunning(); }));
    EXPECT_EQ(room.framesDrawn(), drawn);

    // A taken chair: told in a box, the player does not sit.
    m_messages.clear();
    ASSERT_TRUE(room.sitAtChair(static_cast<uint32_t>(room.tableSet(0).chairLocationId(0))));
    ASSERT_TRUE(pumpUntil([&] {
        return std::find(m_messages.begin(), m_messages.end(), "这个座位不能入座（3001），请选择其他座位") != m_messages.end();
    }));
    EXPECT_EQ(room.ownChair(), 0u);
    EXPECT_FALSE(room.tableSet(0).chairUser(0, nullptr));

    // A free chair: the seat is the player's, his table blue on the mini map;
    // the game's program is not installed here, which is told, and nothing is started.
    m_messages.clear();
    ASSERT_TRUE(room.sitAtChair(10010002u));
    ASSERT_TRUE(pumpUntil([&] { return room.ownChair() != 0; }));
    EXPECT_EQ(room.ownChair(), 10010002u);
    EXPECT_TRUE(room.tableSet(0).chairUser(1, &seated));
    EXPECT_EQ(seated, 300u);
    EXPECT_EQ(room.miniMap().tableState(0), CuMJRoomMiniMapView::Own);
    // Every frame after the login reply carries the user id it gave.
    std::vector<std::pair<std::string, uint32_t>> frames = framesReceived();
    auto login = std::find_if(frames.begin(), frames.end(), [](const auto& f) { return f.first == "CmLogin"; });
    ASSERT_NE(login, frames.end());
    ASSERT_GE(frames.end() - login, 4);
    for (auto f = login + 1; f != frames.end(); ++f)
        EXPECT_EQ(f->second, 300u) << f->first;
    EXPECT_FALSE(room.gameStarted());
    EXPECT_EQ(m_messages, std::vector<std::string>{"游戏程序无法启动，请检查游戏是否已安装"});
    EXPECT_EQ(m_core->game().processId, 0);

    // A taken chair, then at once a free one, as a player who changes his
    // mind: the chair pressed last is asked for and taken; the answer for the
    // first tells nothing.
    m_messages.clear();
    ASSERT_TRUE(room.sitAtChair(static_cast<uint32_t>(room.tableSet(0).chairLocationId(0))));
    ASSERT_TRUE(room.sitAtChair(10010002u));
    ASSERT_TRUE(pumpUntil([&] { return !m_messages.empty(); }));
    EXPECT_EQ(m_messages, std::vector<std::string>{"游戏程序无法启动，请检查游戏是否已安装"});
    EXPECT_EQ(room.ownChair(), 10010002u);
}

// A login whose reply still seats the player (he left the lobby at a table):
// straight into that room, the table turned to, and that chair asked for
// again, which the server gives with the seat for the game client.
class StillSeated : public LobbyViews {
protected:
    void serverScript(CzCommand& command, uint32_t userId, std::vector<NzMessaging::CzMessage>& out) override
    {
        if (auto* login = dynamic_cast<CmLogin*>(&command)) {
            CmLoginOp ok;
            ok.userId = 300;
            ok.nickname = CzString(u"演示");
            ok.locationId = 10010002;
            out.push_back(lobbytest::answer(ok, login->requestId));
            return;
        }
        LobbyViews::serverScript(command, userId, out);
    }
};

TEST_F(StillSeated, TheLoginTakesThePlayerBackToHisChair)
{
    m_frame->loginView().nameBox().setText(u"demo");
    m_frame->loginView().passwordBox().setText(u"secret");
    m_frame->loginView().loginButton().click();
    ASSERT_TRUE(pumpUntil([&] { return m_frame->currentViewId() == IuMainFrm::RoomView; }));
    CuMJRoomView& room = m_frame->roomView();
    EXPECT_EQ(room.roomId(), 1001u);
    EXPECT_EQ(m_core->hall().reconnectRoomId, 1001u);
    EXPECT_EQ(m_frame->title(), u"演示 Orvane社区 扑克 > 斗地主 > 斗地主1区");
    ASSERT_TRUE(pumpUntil([&] { return room.ownChair() == 10010002u; })) << "the chair asked for and given";
    const auto frames = framesReceived();
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const auto& f) { return f.first == "CmLocationChange"; }), 1)
        << "one request, for the chair";
    // The game client was asked for (its program is not installed here).
    EXPECT_TRUE(pumpUntil([&] { return !m_messages.empty(); }));
    EXPECT_EQ(m_messages, std::vector<std::string>{"游戏程序无法启动，请检查游戏是否已安装"});
}

// The server never answers the first move into the room: a second press
// while that answer is awaited asks again at once, and its answer enters the room.
class LostMoveAnswer : public LobbyViews {
protected:
    void serverScript(CzCommand& command, uint32_t userId, std::vector<NzMessaging::CzMessage>& out) override
    {
        if (auto* move = dynamic_cast<CmLocationChange*>(&command); move && move->locationId == 1001 && !m_lost.exchange(true))
            return;
        LobbyViews::serverScript(command, userId, out);
    }
    std::atomic<bool> m_lost{false};
};

TEST_F(LostMoveAnswer, APressWhileAMoveIsAwaitedAsksAgain)
{
    logIn();
    CuCityView& city = m_frame->cityView();
    ASSERT_TRUE(pumpUntil([&] { return city.clickRoomOnMap(1001); }));
    ASSERT_TRUE(pumpUntil([&] { return movesSent() == 1; }));
    // The player presses the room once more, as one does when nothing happens.
    ASSERT_TRUE(city.clickRoomOnMap(1001));
    EXPECT_TRUE(pumpUntil([&] { return m_frame->currentViewId() == IuMainFrm::RoomView; }, 30000))
        << "the second press is answered";
    EXPECT_EQ(movesSent(), 2u);
    EXPECT_EQ(m_frame->roomView().roomId(), 1001u);
}

// Two rooms chosen one right after the other: both moves go to the server,
// whose answers come in the order asked, and the view ends where the last
// answer leaves the player: in the second room, or, the second room full,
// in the first with the refusal told.
struct QuickChoice {
    const char* name;
    uint32_t secondRefusal; // 0: the second move is granted
    uint32_t endRoom;
    const char16_t* title;
    std::vector<std::string> told;
};

void PrintTo(const QuickChoice& row, std::ostream* os) { *os << row.name; }

class QuickChoices : public LobbyViews, public testing::WithParamInterface<QuickChoice> {
protected:
    std::string moreZones() const override
    {
        return R"(<location attribute="POKER" name="扑克" ids="2" count="1">
          <location attribute="zone" name="拱猪" ids="11" count="1" cltPath="nosuchgame.exe">
          <location attribute="room" name="拱猪1区" ids="1101" count="1"><location url="LocationCfg/room.xml" ids="1101"/></location>
          </location></location>)";
    }
    void serverScript(CzCommand& command, uint32_t userId, std::vector<NzMessaging::CzMessage>& out) override
    {
        if (auto* move = dynamic_cast<CmLocationChange*>(&command); move && move->locationId == 1101) {
            if (GetParam().secondRefusal) {
                CmThrownMsg refused;
                refused.m_msgId = GetParam().secondRefusal;
                out.push_back(lobbytest::answer(refused, move->requestId));
            } else {
                CmLocationChangeOp moved;
                moved.newLocationId = 1101;
                moved.oldLocationId = 1001;
                out.push_back(lobbytest::answer(moved, move->requestId));
            }
            return;
        }
        LobbyViews::serverScript(command, userId, out);
    }
};

TEST_P(QuickChoices, BothReachTheServerAndTheViewFollowsItsAnswers)
{
    const QuickChoice& row = GetParam();
    logIn();
    CuCityView& city = m_frame->cityView();
    ASSERT_TRUE(pumpUntil([&] { return city.clickFamilyOnMap(u"POKER") && city.cityMap()->rowOfRoom(1101) >= 0; }));
    // No message is taken between the two presses: the first answer cannot have come.
    ASSERT_TRUE(city.clickRoomOnMap(1001));
    ASSERT_TRUE(city.clickRoomOnMap(1101));
    EXPECT_TRUE(pumpUntil([&] { return movesSent() == 2; })) << "the second choice is asked for too";
    EXPECT_TRUE(pumpUntil(
        [&] {
            return m_frame->currentViewId() == IuMainFrm::RoomView && m_frame->roomView().roomId() == row.endRoom
                && m_messages.size() == row.told.size();
        },
        30000));
    EXPECT_EQ(m_frame->roomView().roomId(), row.endRoom);
    EXPECT_EQ(m_frame->title(), row.title);
    EXPECT_EQ(m_messages, row.told);
    auto* own = dynamic_cast<CuHallUser*>(m_core->hall().users.findUser(m_core->hall().ownUserId));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->locationId, row.endRoom);
    EXPECT_EQ(m_core->hall().reconnectRoomId, row.endRoom);
    EXPECT_FALSE(city.cityMap()->isWaiting());
}

INSTANTIATE_TEST_SUITE_P(
    CityMap, QuickChoices,
    testing::Values(QuickChoice{"SecondGranted", 0, 1101, u"演示 Orvane社区 扑克 > 拱猪 > 拱猪1区", {}},
                    QuickChoice{"SecondRoomFull", 2005, 1001, u"演示 Orvane社区 扑克 > 斗地主 > 斗地主1区", {"房间人满！"}}),
    [](const testing::TestParamInfo<QuickChoice>& info) { return std::string(info.param.name); });

TEST_F(LobbyViews, ChoosingWhatIsNoRoomTellsItIsClosed)
{
    logIn();
    CuCityView& city = m_frame->cityView();
    // A table's id is no room: told so, nothing asked of the server, the view stays.
    const uint32_t table = static_cast<uint32_t>(m_core->hall().locations.getChildIdAt(1001, 0));
    city.chooseRoom(static_cast<int32_t>(table));
    EXPECT_EQ(m_messages, std::vector<std::string>{"该游戏房间已关闭，请选择其他房间"});
    city.chooseRoom(-3);
    city.chooseRoom(987654);
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_frame->currentViewId(), IuMainFrm::CityView);
}

TEST(GameClientPath, OnlyTheBareProgramNameIsUsed)
{
    struct Row {
        const char* path;
        const char* name;
    } rows[] = {
        {"lord.exe", "lord"},         {"LORD.EXE", "LORD"},    {"Games\\lord.exe", "lord"},
        {"games/pig.exe", "pig"},     {"dice", "dice"},        {"..\\..\\bin\\sh.exe", "sh"},
        {"..", ""},                   {"", ""},                {"a b.exe", ""},
        {"lord.exe;rm -rf x", ""},    {"dir\\", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(gameProgramName(row.path), row.name);
    }
    testsupport::TempFolder dir;
    dir.write("lord", "");
    EXPECT_EQ(findGameClient("lord.exe", dir.path().string()), (dir.path() / "lord").string());
    EXPECT_EQ(findGameClient("pig.exe", dir.path().string()), "");
    EXPECT_EQ(findGameClient("..\\lord.exe", (dir.path() / "sub").string()), "") << "never outside the folders";
    // No setting comes from the environment: a folder named there is not looked in.
    testsupport::TempFolder elsewhere;
    elsewhere.write("pig", "");
    ::setenv("ATRIUM_CLIENT_DIR", elsewhere.path().c_str(), 1);
    EXPECT_EQ(findGameClient("pig.exe", dir.path().string()), "");
    ::unsetenv("ATRIUM_CLIENT_DIR");
}

}

// The lobby's periphery headless against a scripted lobby server: the match
// room (paging and counting its users, the title, the stage on the card, the
// seat requests, the entry page opened with a token and never a password),
// the exit lottery on closing, system messages in their pane, the mini
// games' windows and the community page in the browser.
#include "LobbyViewsFixture.h"
#include "TempFolder.h"

#include "atrium/app/CuExitLotteryDlg.h"
#include "atrium/app/CuHallPanelView.h"
#include "atrium/app/CuPersonalInfoDlg.h"
#include "platform/movie/SideBarMovie.h"
#include "platform/movie/UserInfoMovie.h"
#include "atrium/app/CuMJMatchRoomView.h"
#include "atrium/app/CuPageToken.h"
#include "foundation/core/CzLog.h"
#include "atrium/core/CuCommunityForms.h"
#include "atrium/app/CuSysMsgView.h"
#include "platform/http/HttpServer.h"
#include "atrium/app/CuCityView.h"
#include "atrium/app/CuPinballDlg.h"
#include "platform/movie/MatchRoomMovie.h"
#include "platform/movie/MiniGameMovie.h"
#include "platform/web/BrowserLauncher.h"
#include "platform/movie/MovieHost.h"
#include "platform/movie/SlotsLotteryMovie.h"
#include "platform/web/CommunitySite.h"
#include "toolkit/flash/CuPopupSysCommand.h"
#include "toolkit/flash/IuFlashView.h"
#include "toolkit/web/CuShortMsgDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <sys/stat.h>

namespace {

using lobbyviews::LobbyViews;
using NzFoundation::CzString;
using NzMessaging::CzCommand;
using NzMessaging::CzMessage;
using namespace platform::window;

// Users of match room 305 as the scripted server pages them: page 5 is full
// (users 1000 to 1199), page 6 holds three more. States: 1000-1008 in the
// match (4 and 5), 1009-1011 waiting (2), 1012 online, 1013 playing
// elsewhere, 1014 offline; everyone else online.
uint8_t stateOf(uint32_t user)
{
    if (user >= 1000 && user <= 1008)
        return user % 2 ? 4 : 5;
    if (user >= 1009 && user <= 1011)
        return 2;
    return user == 1013 ? 3 : user == 1014 ? 6 : 1;
}

// The pages the lobby hands to the browser, for as long as it lives: a test
// that stops early leaves no launcher pointing at its stack.
struct BrowserOpens {
    std::vector<std::string> urls;
    BrowserOpens()
    {
        platform::web::setBrowserLauncher([this](const std::string& url) {
            urls.push_back(url);
            return true;
        });
    }
    ~BrowserOpens() { platform::web::setBrowserLauncher({}); }
    BrowserOpens(const BrowserOpens&) = delete;
    BrowserOpens& operator=(const BrowserOpens&) = delete;
};

class MatchRoom : public LobbyViews {
protected:
    std::string moreZones() const override
    {
        return R"(<location attribute="MJ" name="麻将" ids="2" count="1">
          <location attribute="zone" name="麻将比赛" ids="20" count="1" cltPath="nosuchgame.exe">
          <location attribute="room" name="比赛5区" ids="305" count="1"><location url="LocationCfg/room.xml" ids="305"/></location>
          </location></location>)";
    }
    void serverScript(CzCommand& command, uint32_t userId, std::vector<CzMessage>& out) override
    {
        if (auto* move = dynamic_cast<CmLocationChange*>(&command)) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_moves.push_back(move->locationId);
            if (move->locationId == 305) {
                CmLocationChangeOp moved;
                moved.newLocationId = 305;
                out.push_back(lobbytest::answer(moved, move->requestId));
            } else if (move->locationId / 10000 == 305 && m_stage % 2 == 1) {
                CmSrvInfo seat;
                seat.m_srvAddress = 0x0100007F;
                seat.srvPort = 9001;
                seat.chairId = 3050002; // where the match needs a player, not the chair asked for
                out.push_back(lobbytest::answer(seat, move->requestId));
            } else {
                CmThrownMsg refused;
                refused.m_msgId = 2014;
                out.push_back(lobbytest::answer(refused, move->requestId));
            }
            return;
        }
        if (auto* page = dynamic_cast<CmGetUserIdsFormOneLocations*>(&command)) {
            CmGetUserIdsFormOneLocationsOp ids;
            ids.locationId = page->locationId;
            ids.pageNo = page->pageNo;
            const uint32_t first = page->pageNo == 6 ? 1200 : 1000, n = page->pageNo == 6 ? 3 : 200;
            for (uint32_t i = 0; i < n; ++i)
                ids.userIds[ids.count++] = first + i;
            std::lock_guard<std::mutex> guard(m_lock);
            m_pages.push_back(page->pageNo);
            out.push_back(lobbytest::answer(ids, page->requestId));
            return;
        }
        if (auto* info = dynamic_cast<CmUserInfo*>(&command); info && info->userId >= 1000) {
            CmUserInfoOp op;
            op.m_userId = info->userId;
            op.m_mask = CmUserInfoOp::Group16;
            op.m_group16 = stateOf(info->userId);
            out.push_back(lobbytest::answer(op, info->requestId));
            return;
        }
        if (auto* info = dynamic_cast<CmUserInfo*>(&command); info && info->userId == 300 && (info->infoMask & CmUserInfoOp::Items)) {
            CmUserInfoOp op;
            op.m_userId = 300;
            op.m_mask = CmUserInfoOp::Items;
            op.m_itemCount = 2;
            op.m_items[0][0] = 5, op.m_items[1][0] = 7;
            op.m_items[0][1] = 101, op.m_items[1][1] = m_stage;
            out.push_back(lobbytest::answer(op, info->requestId));
            return;
        }
        LobbyViews::serverScript(command, userId, out);
    }

    void enterMatchRoom()
    {
        logIn();
        m_core->hall().reconnectRoomId = 305; // as the city map's move into the room leaves it
        m_frame->enterRoom(305);
        ASSERT_EQ(m_frame->currentViewId(), IuMainFrm::MatchRoomView);
        ASSERT_EQ(m_frame->matchRoomView().roomId(), 305);
    }
    std::vector<uint32_t> moves()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_moves;
    }
    size_t pagesAsked()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_pages.size();
    }
    platform::movie::MatchRoomMovie& movie()
    {
        auto* m = m_frame->matchRoomView().movie();
        EXPECT_NE(m, nullptr);
        return *m;
    }

    // A community server that sells page tokens "tok-1", "tok-2"... and keeps
    // what each sale was paid with; the lobby's pages go to it until the test ends.
    void startTokenServer()
    {
        m_community = std::make_unique<platform::http::HttpServer>([this](const platform::http::Request& r) {
            platform::http::Response out;
            if (r.path == CuCommunityForms::kTokenPath && r.method == "POST") {
                std::lock_guard<std::mutex> guard(m_lock);
                m_tokenPosts.push_back(r.param("username") + "/" + r.param("password"));
                out.body = "tok-" + std::to_string(m_tokenPosts.size()) + "\n";
            } else {
                out.status = 404;
            }
            return out;
        });
        ASSERT_TRUE(m_community->listen("127.0.0.1", 0));
        m_community->start();
        platform::web::setCommunityServer("127.0.0.1", m_community->port());
    }
    void TearDown() override
    {
        if (m_community)
            m_community->stop();
        platform::web::setCommunityServer("127.0.0.1", 8080);
        LobbyViews::TearDown();
    }
    std::vector<std::string> tokenPosts()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_tokenPosts;
    }
    // Logged in as demo with the password the pages' tokens are bought with.
    void knowLoginName()
    {
        m_core->hall().loginPassword = CzString(u"secret");
        auto* own = dynamic_cast<CuHallUser*>(m_core->hall().users.findUser(300));
        ASSERT_NE(own, nullptr);
        own->data.str0 = CzString(u"demo");
    }

    // The open exit lottery's stand-in, once its machine is there; null when none shows.
    platform::movie::SlotsLotteryMovie* lotteryMachine()
    {
        CuExitLotteryDlg* lottery = m_frame->exitLottery();
        auto* slots = lottery ? dynamic_cast<platform::movie::SlotsLotteryMovie*>(lottery->movieView()->movieHost().standIn())
                              : nullptr;
        return slots && pumpUntil([&] { return slots->hasMachine(); }) ? slots : nullptr;
    }
    // Presses the lottery's button of that call ("onOk", "onCancel") as the mouse does.
    void pressLottery(const std::string& call)
    {
        CuExitLotteryDlg* lottery = m_frame->exitLottery();
        auto* slots = lotteryMachine();
        ASSERT_NE(slots, nullptr);
        auto& host = lottery->movieView()->movieHost();
        for (const auto& b : slots->buttons().buttons())
            if (b.call == call) {
                host.mouse(MsgLButtonDown, b.rect.left + 5, b.rect.top + 5);
                host.mouse(MsgLButtonUp, b.rect.left + 5, b.rect.top + 5);
            }
    }

    std::unique_ptr<platform::http::HttpServer> m_community;
    std::vector<std::string> m_tokenPosts;
    std::mutex m_lock;
    std::vector<uint32_t> m_moves;
    std::vector<uint32_t> m_pages;
    std::atomic<uint32_t> m_stage{3};
};

TEST_F(MatchRoom, PagesThroughTheRoomsUsersAndCountsThemInTheTitle)
{
    enterMatchRoom();
    CuMJMatchRoomView& view = m_frame->matchRoomView();
    EXPECT_EQ(view.pageNumber(), 5u) << "the first tick asks page 5";
    view.pollTick();
    ASSERT_TRUE(pumpUntil([&] { return view.pageNumber() == 6; })) << "a full page: the next one";
    EXPECT_EQ(view.roomUserIds().size(), 200u);
    view.pollTick(); // page 6, and the states of the 200 known
    ASSERT_TRUE(pumpUntil([&] { return view.pageNumber() == 1; })) << "a short page ends the pass";
    auto* last = dynamic_cast<CuHallUser*>(m_core->hall().users.findUser(1014));
    ASSERT_TRUE(pumpUntil([&] { return last && last->userState == 6; }));
    view.pollTick(); // a new pass: the last one's users are the room's
    EXPECT_EQ(view.roomUserIds().size(), 203u);
    // Nine in the match count as eight (whole tables), three wait; online,
    // playing elsewhere and offline count in neither.
    EXPECT_EQ(view.matchCount(), 8u);
    EXPECT_EQ(view.waitCount(), 3u);
    const std::u16string tail = u" > 比赛8人，等待3人";
    ASSERT_GE(view.shownTitle().size(), tail.size());
    EXPECT_EQ(view.shownTitle().substr(view.shownTitle().size() - tail.size()), tail);
    view.pollTick();
    EXPECT_EQ(view.shownTitle().find(u"等待"), view.shownTitle().rfind(u"等待")) << "one count part, however many ticks";
}

TEST(MatchRoomTitle, TheCountsReplaceOnlyTheirOwnPart)
{
    struct Row {
        const char* name;
        std::u16string before, after;
    };
    const Row rows[] = {
        {"first tick", u"演示 Orvane社区 麻将 > 比赛5区", u"演示 Orvane社区 麻将 > 比赛5区 > 比赛4人，等待1人"},
        {"an earlier tick's part", u"演示 Orvane社区 麻将 > 比赛8人，等待3人", u"演示 Orvane社区 麻将 > 比赛4人，等待1人"},
        {"a last part without 等待", u"X > 比赛场", u"X > 比赛场 > 比赛4人，等待1人"},
        {"no part at all", u"X", u"X > 比赛4人，等待1人"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CuMJMatchRoomView::titleWithCounts(row.before, 4, 1), row.after);
    }
    EXPECT_EQ(CuMJMatchRoomView::stageText(0), u"请获取参赛权");
    EXPECT_EQ(CuMJMatchRoomView::stageText(9), u"优胜，请兑换奖励");
    EXPECT_EQ(CuMJMatchRoomView::stageText(10), u"");
}

TEST_F(MatchRoom, TheCardShowsTheStageTheServerGives)
{
    m_stage = 3;
    enterMatchRoom();
    ASSERT_TRUE(pumpUntil([&] { return m_core->hall().matchStage == 3; }));
    ASSERT_TRUE(pumpUntil([&] { return movie().player().present; }));
    EXPECT_EQ(movie().player().nickname, "演示");
    EXPECT_EQ(movie().player().stage, 3);
    EXPECT_EQ(movie().player().stageText, "第二关参赛权");
    EXPECT_EQ(movie().player().coupons.name, "ZR券：");
    EXPECT_EQ(movie().player().wealth.name, "筹码：");
    EXPECT_NE(movie().infoUrl().find("/matchroom/room_info/matchroom_info_305.xml"), std::string::npos);
}

TEST_F(MatchRoom, SeatRequestsGoForTheRoomsFirstChair)
{
    enterMatchRoom();
    CuMJMatchRoomView& view = m_frame->matchRoomView();
    const uint32_t table = static_cast<uint32_t>(m_core->hall().locations.getChildIdAt(305, 0));
    EXPECT_FALSE(view.sitAtChair(table)) << "a table is no chair";
    EXPECT_TRUE(view.sitAtChair(99999999)) << "a place not in the tree: nothing to do";
    const size_t before = moves().size();
    m_stage = 3;
    view.enterMatch();
    ASSERT_TRUE(pumpUntil([&] { return moves().size() == before + 1; }));
    EXPECT_EQ(moves().back(), 3050001u) << "room 305 asks for 305 x 10000 + 1";
    auto* own = dynamic_cast<CuHallUser*>(m_core->hall().users.findUser(300));
    ASSERT_TRUE(pumpUntil([&] { return own->locationId == 3050002; })) << "seated where the server said";

    // Without the right to play the server refuses; the card is read again.
    m_stage = 0;
    view.enterMatch();
    ASSERT_TRUE(pumpUntil([&] { return moves().size() == before + 2; }));
    ASSERT_TRUE(pumpUntil([&] { return !movie().player().present; }));
}

TEST_F(MatchRoom, TheEntryPageIsOpenedWithATokenNeverThePassword)
{
    startTokenServer();
    enterMatchRoom();
    knowLoginName();
    CuMJMatchRoomView& view = m_frame->matchRoomView();
    view.openMatchLogin();
    view.openMatchLogin(); // open already: nothing new
    ASSERT_NE(view.matchLoginDialog(), nullptr);
    EXPECT_TRUE(view.matchLoginDialog()->isAlive());
    EXPECT_EQ(tokenPosts(), std::vector<std::string>{"demo/secret"}) << "the password travels in a form body, once";
    const std::string url = view.matchLoginDialog()->shownUrl();
    const std::string page = "/ZURuvuRudore/csMatch/csMatchLogin.zr?seq=1&domain="
        + std::to_string(m_core->hall().loginDomain) + "&token=tok-1";
    EXPECT_NE(url.find(page), std::string::npos) << url;
    EXPECT_EQ(url.find("secret"), std::string::npos) << url;
    EXPECT_EQ(url.find("password"), std::string::npos) << url;
    EXPECT_EQ(view.matchLoginDialog()->shownTitle(), "获取参赛权");
}

TEST_F(MatchRoom, TheLakeOpensTheCommunityPageInTheBrowserWithAToken)
{
    BrowserOpens opened;
    startTokenServer();
    logIn();
    knowLoginName();
    m_frame->cityView().onCall(nullptr, CzString(u"onClickWater"), {});
    ASSERT_EQ(opened.urls.size(), 1u);
    EXPECT_EQ(opened.urls[0], "http://127.0.0.1:" + std::to_string(m_community->port()) + "/orvanelogin.php?token=tok-1");
    EXPECT_EQ(tokenPosts(), std::vector<std::string>{"demo/secret"});
}

// The player's PATH with an xdg-open that cannot open a page (no browser,
// no desktop), or none at all, for as long as it lives.
struct NoBrowser {
    testsupport::TempFolder dir;
    std::string savedPath;
    explicit NoBrowser(bool failingXdgOpen)
    {
        if (const char* p = std::getenv("PATH"))
            savedPath = p;
        if (failingXdgOpen) {
            dir.write("xdg-open", "#!/bin/sh\nexit 3\n");
            ::chmod(dir.file("xdg-open").c_str(), 0755);
        }
        ::setenv("PATH", dir.path().c_str(), 1);
    }
    ~NoBrowser() { ::setenv("PATH", savedPath.c_str(), 1); }
    NoBrowser(const NoBrowser&) = delete;
    NoBrowser& operator=(const NoBrowser&) = delete;
};

// Without a browser to open it, 社区 (the lake, the side bar) tells the
// page's address in a box instead of doing nothing.
TEST_F(MatchRoom, WithoutABrowserTheCommunityPageIsToldInABox)
{
    startTokenServer();
    logIn();
    knowLoginName();
    struct Row {
        const char* name;
        bool failingXdgOpen;
        std::function<void()> open;
    };
    const Row rows[] = {
        {"the lake, xdg-open failing", true,
         [&] { m_frame->cityView().onCall(nullptr, CzString(u"onClickWater"), {}); }},
        {"the side bar, no xdg-open", false, [&] { m_frame->hallPanel().openCommunityPage(); }},
    };
    const std::string address = "http://127.0.0.1:" + std::to_string(m_community->port()) + "/orvanelogin.php?token=tok-";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NoBrowser noBrowser(row.failingXdgOpen);
        m_messages.clear();
        row.open();
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find(address), std::string::npos) << m_messages[0];
    }
}

// Everything the lobby logs, at its most talkative, through a login and a
// community click: neither the password nor the page token it bought.
TEST_F(MatchRoom, NoLogHoldsThePasswordOrTheToken)
{
    std::string logged;
    std::mutex lock;
    NzFoundation::CzLog& log = NzFoundation::CzLog::instance();
    log.resetSettings(); // every level and category, to the console
    log.setConsoleSink([&](std::string_view line) {
        std::lock_guard<std::mutex> guard(lock);
        logged += line;
    });
    BrowserOpens opened;
    startTokenServer();
    logIn();
    knowLoginName();
    m_frame->cityView().onCall(nullptr, CzString(u"onClickWater"), {});
    log.setConsoleSink({});
    log.setMode(NzFoundation::CzLogMode::Nothing); // as the fixture keeps it
    ASSERT_EQ(opened.urls.size(), 1u);
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_NE(logged.find("Sending:"), std::string::npos) << "the posts were logged";
    EXPECT_EQ(logged.find("secret"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("tok-1"), std::string::npos) << logged;
}

TEST_F(MatchRoom, MiniGamesOpenInTheirOwnWindowAndCloseThemselves)
{
    logIn();
    knowLoginName();
    CuCityView& city = m_frame->cityView();
    city.chooseGame(u"nosuchgame.swf");
    EXPECT_EQ(city.miniGame(u"nosuchgame.swf"), nullptr) << "any other name does nothing";
    city.chooseGame(u"MatchingGame.swf");
    CuPinballDlg* game = city.miniGame(u"MatchingGame.swf");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->isOpen());
    EXPECT_EQ(game->windowRect().width(), 850);
    EXPECT_EQ(game->windowRect().height(), 660);
    EXPECT_EQ(game->movieView()->getWindow()->windowRect().top, -40) << "the movie's border cropped";
    auto* movie = dynamic_cast<platform::movie::MiniGameMovie*>(game->movieView()->movieHost().standIn());
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return movie->userName() == "demo"; }));
    EXPECT_EQ(game->movieView()->getVariable(CzString(u"username")).utf8(), "demo");
    for (const auto& b : movie->buttons().buttons())
        if (b.call == "OnQuit") {
            game->movieView()->movieHost().mouse(MsgLButtonDown, b.rect.left + 5, b.rect.top + 5);
            game->movieView()->movieHost().mouse(MsgLButtonUp, b.rect.left + 5, b.rect.top + 5);
        }
    ASSERT_TRUE(pumpUntil([&] { return !game->isOpen(); }));
    city.chooseGame(u"MatchingGame.swf");
    EXPECT_EQ(city.miniGame(u"MatchingGame.swf"), game) << "the same dialog opens again";
    EXPECT_TRUE(game->isOpen());
}

TEST_F(MatchRoom, ClosingRunsTheExitLotteryWhichMayKeepTheLobbyOpen)
{
    logIn();
    m_core->hall().playSeconds = 119;
    m_frame->sendMessage(MsgClose);
    CuExitLotteryDlg* lottery = m_frame->exitLottery();
    ASSERT_NE(lottery, nullptr);
    EXPECT_EQ(lottery->minutes(), 1u) << "119 seconds are one minute";
    EXPECT_TRUE(m_frame->isMinimized());
    auto* slots = lotteryMachine();
    ASSERT_NE(slots, nullptr) << "the machine came out of the packages";
    ASSERT_TRUE(pumpUntil([&] { return slots->minutes() == 1; }));
    EXPECT_EQ(slots->loginName(), "演示");

    // "返回大厅": the lobby stays, its played time starts again.
    pressLottery("onCancel");
    ASSERT_TRUE(pumpUntil([&] { return m_frame->exitLottery() == nullptr; }));
    EXPECT_TRUE(m_frame->isAlive());
    EXPECT_FALSE(m_frame->isMinimized());
    EXPECT_EQ(m_core->hall().playSeconds, 0u);

    // Closing again, and "退出大厅": the lobby closes.
    m_core->hall().playSeconds = 59;
    m_frame->sendMessage(MsgClose);
    lottery = m_frame->exitLottery();
    ASSERT_NE(lottery, nullptr);
    EXPECT_EQ(lottery->minutes(), 0u);
    pressLottery("onOk");
    ASSERT_TRUE(pumpUntil([&] { return !m_frame->isAlive(); }));
}

// Closing while a game client runs: the client is told the player leaves and
// the lobby waits for it. A player who stays at his table (2104) keeps the
// lobby open; the next close goes through once the client has quit by itself.
TEST_F(MatchRoom, ClosingAsksTheRunningGameClientToQuitAndWaitsForIt)
{
    logIn();
    ASSERT_TRUE(m_core->launchGame(PIPE_CHILD_PATH, "stubborn", 0x0100007F, 9001, 9999, 0, CzString(u"ticket")));
    ASSERT_TRUE(m_core->game().isAlive());
    auto closeThroughTheLottery = [&] {
        m_frame->sendMessage(MsgClose);
        ASSERT_NE(m_frame->exitLottery(), nullptr);
        pressLottery("onOk");
        ASSERT_TRUE(pumpUntil([&] { return m_frame->exitLottery() == nullptr; }));
    };

    // The first time its player refuses: the window comes back and stays.
    closeThroughTheLottery();
    EXPECT_TRUE(m_frame->isAlive());
    ASSERT_TRUE(pumpUntil([&] { return !m_frame->isMinimized(); })) << "the refusal brings the window back";
    EXPECT_FALSE(pumpUntil([&] { return !m_frame->isAlive(); }, 1500)) << "the close was abandoned";
    EXPECT_TRUE(m_core->game().isAlive()) << "the client was not ended";

    // The second time the client quits and the lobby closes after it.
    closeThroughTheLottery();
    ASSERT_TRUE(pumpUntil([&] { return !m_frame->isAlive(); }));
    EXPECT_FALSE(m_core->game().isAlive());
}

TEST_F(MatchRoom, SystemMessagesShowEscapedInTheirPaneWhichOnlyHides)
{
    logIn();
    CuSysMsgView& pane = m_frame->sysMsgView();
    CmSysMsg sys;
    sys.text = CzString(u"<script>alert(1)</script> & <b>今晚</b>维护\n请提前下线");
    CzMessage push;
    push.setCommand(sys);
    ASSERT_TRUE(m_server.push(push));
    ASSERT_TRUE(pumpUntil([&] { return pane.isVisible(); }));
    pane.sendMessage(MsgSysCommand, kScClose);
    EXPECT_FALSE(pane.isVisible());
    EXPECT_TRUE(pane.isAlive()) << "closing only hides the pane";
    EXPECT_NE(pane.page(), nullptr);

    struct Row {
        const char* name;
        std::u16string text;
        std::string html;
    };
    const Row rows[] = {
        {"markup stays text", u"<script>alert(1)</script>", "<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>"},
        {"quotes and ampersands", u"a \"b\" & 'c'", "<p>a &quot;b&quot; &amp; &#39;c&#39;</p>"},
        {"line breaks kept", u"一\r\n二", "<p>一<br>二</p>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CuSysMsgView::messageHtml(row.text), row.html);
    }
}

// ------------------------------------------------------------------ the hall panel

// The side bar keeps its 51 pixels at the right edge at any size, the views
// take the rest; the login has the whole window without it.
TEST_F(MatchRoom, TheHallPanelKeepsItsStripAtTheRightEdge)
{
    CuHallPanelView& panel = m_frame->hallPanel();
    EXPECT_FALSE(panel.isVisible()) << "not beside the login";
    EXPECT_EQ(m_frame->loginView().windowRect().width(), m_frame->clientRect().width());
    logIn();
    struct Size {
        int32_t w, h;
    } sizes[] = {{CMainFrame::kWidth, CMainFrame::kHeight}, {1200, 800}, {1028, 744}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.w);
        const WindowRect at = m_frame->windowRect();
        m_frame->setWindowPos({at.left, at.top, at.left + size.w, at.top + size.h}, 0);
        const WindowRect client = m_frame->clientRect();
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.windowRect().left, client.width() - 51);
        EXPECT_EQ(panel.windowRect().width(), 51);
        EXPECT_EQ(panel.windowRect().top, 0);
        EXPECT_EQ(panel.windowRect().height(), client.height());
        EXPECT_EQ(m_frame->cityView().windowRect().left, 0);
        EXPECT_EQ(m_frame->cityView().windowRect().width(), client.width() - 51) << "the view beside the bar";
    }
    // The bar's movie: the player's nickname and the login area ("/d" absent: 1).
    auto* bar = dynamic_cast<platform::movie::SideBarMovie*>(panel.movieView()->movieHost().standIn());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return bar->domain() == 1 && bar->loginName() == "演示"; }));
    EXPECT_EQ(bar->checkPeriodMs(), CMainFrame::kActiveShortMsgMs) << "the player has just come in";
    EXPECT_GT(bar->personalButton().width(), 0) << "the lobby's bar has the personal and community buttons";
}

TEST_F(MatchRoom, TheTipSoundsWhenTheUnreadCountGrows)
{
    logIn();
    CuHallPanelView& panel = m_frame->hallPanel();
    struct Step {
        CuPrimitiveArg count;
        uint32_t tips, kept;
    } steps[] = {
        {CuPrimitiveArg::makeInt(0), 0, 0},   {CuPrimitiveArg::makeInt(2), 1, 2},
        {CuPrimitiveArg::makeInt(2), 1, 2},   {CuPrimitiveArg::makeInt(3), 2, 3},
        {CuPrimitiveArg::makeString(CzString(u"5")), 2, 3}, // no number: nothing changes
        {CuPrimitiveArg::makeInt(1), 2, 1},   // a drop is kept without a tip
        {CuPrimitiveArg::makeInt(2), 3, 2},   // so the next rise sounds again
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        panel.onCall(panel.movieView(), CzString(u"setShortMsgNum"), {steps[i].count});
        EXPECT_EQ(panel.tipsSounded(), steps[i].tips);
        EXPECT_EQ(panel.lastShortMsgCount(), steps[i].kept);
    }
}

TEST_F(MatchRoom, ThePersonalWindowOpensOnceWithATokenNeverThePassword)
{
    startTokenServer();
    logIn();
    knowLoginName();
    CuHallPanelView& panel = m_frame->hallPanel();
    panel.onCall(panel.movieView(), CzString(u"onClickedPersonal"), {});
    CuPersonalInfoDlg& info = panel.personalInfo();
    ASSERT_TRUE(info.isOpen());
    EXPECT_EQ(info.windowRect().width(), CuPersonalInfoDlg::kWidth);
    EXPECT_EQ(info.windowRect().height(), CuPersonalInfoDlg::kHeight);
    ASSERT_NE(info.movieView(), nullptr);
    EXPECT_EQ(info.movieView()->getWindow()->windowRect().width(), CuPersonalInfoDlg::kMovieWidth);
    auto* card = dynamic_cast<platform::movie::UserInfoMovie*>(info.movieView()->movieHost().standIn());
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return card->name() == "demo"; }));
    EXPECT_EQ(card->proof(), "tok-1") << "a page token, not the password";

    // A second press raises the same window; no new token is bought.
    const WindowId first = info.id();
    panel.onCall(panel.movieView(), CzString(u"onClickedPersonal"), {});
    EXPECT_EQ(info.id(), first);
    EXPECT_EQ(tokenPosts(), std::vector<std::string>{"demo/secret"});
    // Closed, it opens anew on the next press.
    info.sendMessage(MsgClose);
    EXPECT_FALSE(info.isOpen());
    panel.onCall(panel.movieView(), CzString(u"onClickedPersonal"), {});
    EXPECT_TRUE(info.isOpen());
}

TEST_F(MatchRoom, TheSideBarsButtonsOpenTheirWindows)
{
    BrowserOpens opened;
    startTokenServer();
    logIn();
    knowLoginName();
    CuHallPanelView& panel = m_frame->hallPanel();
    auto* bar = dynamic_cast<platform::movie::SideBarMovie*>(panel.movieView()->movieHost().standIn());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return bar->domain() == 1; }));
    auto click = [&](const platform::gfx::Rect& b) {
        const int32_t x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
        panel.movieView()->movieHost().mouse(MsgLButtonDown, x, y);
        panel.movieView()->movieHost().mouse(MsgLButtonUp, x, y);
    };
    click(bar->communityButton());
    ASSERT_TRUE(pumpUntil([&] { return !opened.urls.empty(); }));
    EXPECT_EQ(opened.urls[0], "http://127.0.0.1:" + std::to_string(m_community->port()) + "/orvanelogin.php?token=tok-1");
    click(bar->personalButton());
    ASSERT_TRUE(pumpUntil([&] { return panel.personalInfo().isOpen(); }));
}

}

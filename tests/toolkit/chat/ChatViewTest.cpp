// The chat pane against chatd running in-process on loopback, on a headless
// window with the null device: sending and receiving, Enter, the empty line,
// the 100-character box, escaping of what others send, a line while hidden,
// a failed send reported as such, and a lost connection that comes back and
// enters the room or table again.
#include "ChatTestClient.h"
#include "TcpRelay.h"

#include "foundation/commands/CommonCommands.h"
#include "platform/controls/ControlMessages.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/web/HtmlPage.h"
#include "platform/window/WindowSystem.h"
#include "servers/chatd/ChatServer.h"
#include "toolkit/chat/CuChatView.h"
#include "toolkit/chat/CuTimerChatOwner.h"
#include "toolkit/chat/IuChatOwner.h"
#include "toolkit/web/CuHtmlContentView.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace platform::window;
using NzFoundation::CzString;

namespace {

// A top-level window that counts the timers it is given.
class TopWindow : public Window {
public:
    std::vector<uint32_t> timers;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t, bool& handled) override
    {
        if (msg == MsgTimer)
            timers.push_back(static_cast<uint32_t>(wParam));
        handled = false;
        return 0;
    }
};

class CountingOwner : public IuChatOwner {
public:
    int count = 0;
    void notifyChatActivity() override { ++count; }
};

class ChatViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() { registerCommonCommands(); }

    void SetUp() override
    {
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        startServer(0);
        ASSERT_TRUE(m_top.createTopLevel("chat", {0, 0, 320, 400}, StyleHeadless));
        ASSERT_TRUE(m_pane.create(m_top, {0, 0, 300, 380}));
        m_pane.setNickName(CzString(u"小明"));
        m_pane.setUserId(7);
        m_pane.setOwner(&m_owner);
    }

    void TearDown() override
    {
        m_pane.destroy();
        m_top.destroy();
        stopServer();
    }

    void startServer(uint16_t port, std::optional<servers::TicketKey> key = std::nullopt)
    {
        chatd::ChatConfig config;
        config.port = port;
        config.quiet = true;
        m_server = std::make_unique<chatd::ChatServer>(config, key);
        ASSERT_TRUE(m_server->listen());
        m_port = m_server->port();
        m_thread = std::thread([this] { m_server->run(); });
    }

    void stopServer()
    {
        if (!m_server)
            return;
        m_server->stop();
        m_thread.join();
        m_server.reset();
    }

    // Runs the UI thread's messages (with the pane as the loop's filter)
    // until done() holds; false when it did not within the wait.
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 15000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            Message m;
            if (WindowSystem::peekMessage(m, true)) {
                if (m.id != MsgQuit && !m_pane.preTranslateMessage(m))
                    WindowSystem::dispatchMessage(m);
            } else {
                WindowSystem::waitMessage(5);
            }
        }
        return true;
    }

    // Runs every message waiting, including those their handlers post.
    void pumpQueued()
    {
        Message m;
        while (WindowSystem::peekMessage(m, true))
            if (m.id != MsgQuit && !m_pane.preTranslateMessage(m))
                WindowSystem::dispatchMessage(m);
    }

    void connectPane(uint16_t port = 0)
    {
        m_pane.connectChatSrv(CzString(u"127.0.0.1"), port ? port : m_port);
        EXPECT_FALSE(m_pane.input().isEnabled());
        ASSERT_TRUE(pumpUntil([this] { return m_pane.isConnected(); }));
        EXPECT_TRUE(m_pane.input().isEnabled());
    }

    std::unique_ptr<ChatTestClient> member(uint32_t userId, const char16_t* name, uint32_t room, uint32_t table = 0)
    {
        auto client = std::make_unique<ChatTestClient>(m_port, userId, CzString(name));
        EXPECT_TRUE(client->connect());
        if (table)
            client->enterTable(room, table);
        else
            client->enterRoom(room);
        CzString ready(u"ready");
        client->say(ready);
        EXPECT_TRUE(client->waitForLine(ready));
        return client;
    }

    // Types into the input box as the window layer delivers text, then Enter.
    void typeAndEnter(const std::u16string& text)
    {
        m_pane.input().setFocus();
        for (char16_t c : text)
            m_pane.input().postMessage(MsgChar, c, 0);
        m_pane.input().postMessage(MsgKeyDown, KeyReturn, 0);
        ASSERT_TRUE(pumpUntil([this] { return !m_pane.input().isEnabled(); })); // sent and held
    }

    const CmChat* nextLine(ChatTestClient& client)
    {
        m_last = client.next();
        return dynamic_cast<const CmChat*>(m_last.get());
    }

    platform::web::HtmlPage& page() { return *static_cast<CuHtmlContentView*>(m_pane.logView())->page(); }
    bool logShows(const std::string& text) { return page().plainText().find(text) != std::string::npos; }

    std::unique_ptr<chatd::ChatServer> m_server;
    std::thread m_thread;
    uint16_t m_port = 0;
    TopWindow m_top;
    CuChatView m_pane;
    CountingOwner m_owner;
    NzMessaging::CzCommandPtr m_last;
};

TEST_F(ChatViewTest, EnterSendsAndLinesComeBackEscaped)
{
    auto other = member(8, u"阿强", 5);
    connectPane();
    m_pane.enterRoom(5, CzString(u"一号房间"));
    EXPECT_TRUE(logShows("进入一号房间"));

    typeAndEnter(u"你好<b>朋友</b>");
    const CmChat* line = nextLine(*other);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->m_text == CzString(u"你好<b>朋友</b>"));
    EXPECT_TRUE(line->m_name == CzString(u"小明"));
    EXPECT_EQ(line->m_words[1], 5u);
    EXPECT_TRUE(m_pane.input().text().empty());
    // The throttle gives the box back.
    ASSERT_TRUE(pumpUntil([this] { return m_pane.input().isEnabled(); }));
    EXPECT_TRUE(m_pane.input().hasFocus());

    other->say(CzString(u"<img src=x onerror=alert(1)>来了"));
    ASSERT_TRUE(pumpUntil([this] { return logShows("来了"); }));
    std::string source = page().documentSource();
    EXPECT_EQ(source.find("<img"), std::string::npos);
    EXPECT_NE(source.find("&lt;img"), std::string::npos);
    EXPECT_NE(source.find("&lt;b&gt;"), std::string::npos); // the own echo too
    EXPECT_EQ(m_owner.count, 0); // the pane is visible
}

TEST_F(ChatViewTest, EmptyLineSendsNothingAndTheBoxHoldsHundred)
{
    auto other = member(8, u"阿强", 5);
    connectPane();
    m_pane.enterRoom(5, CzString());

    m_pane.input().setFocus();
    m_pane.input().postMessage(MsgKeyDown, KeyReturn, 0);
    pumpQueued();
    EXPECT_TRUE(m_pane.input().isEnabled()); // nothing was sent, nothing held

    std::u16string typed(101, u'字');
    typeAndEnter(typed);
    const CmChat* line = nextLine(*other);
    ASSERT_NE(line, nullptr); // the first line to arrive is the full box, not an empty one
    EXPECT_TRUE(line->m_text == CzString(std::u16string(100, u'字')));
}

TEST_F(ChatViewTest, LineWhileHiddenIsShownAndSignalled)
{
    CuTimerChatOwner timerOwner(m_top.id(), 12, 450);
    auto other = member(8, u"阿强", 0, 3);
    m_pane.setOwner(&timerOwner);
    m_pane.setTableId(3);
    connectPane(); // no room: the table is entered
    m_pane.showWindow(ShowState::Hidden);
    other->say(CzString(u"看这里"));
    ASSERT_TRUE(pumpUntil([this] { return logShows("看这里"); }));
    ASSERT_TRUE(pumpUntil([this] { return !m_top.timers.empty(); }));
    EXPECT_EQ(m_top.timers.front(), 12u);

    m_pane.setOwner(&m_owner);
    m_pane.showWindow(ShowState::Normal);
    other->say(CzString(u"又一句"));
    ASSERT_TRUE(pumpUntil([this] { return logShows("又一句"); }));
    EXPECT_EQ(m_owner.count, 0);
}

TEST_F(ChatViewTest, SendResultIsPlain)
{
    CmChatEnterRoom enter;
    enter.m_value = 1;
    EXPECT_FALSE(m_pane.sendChatCommand(&enter)); // no channel
    connectPane();
    EXPECT_FALSE(m_pane.sendChatCommand(nullptr));
    EXPECT_TRUE(m_pane.sendChatCommand(&enter));
}

TEST_F(ChatViewTest, LostConnectionComesBackAndEntersAgain)
{
    struct Row {
        const char* name;
        uint32_t room, table;
    };
    const Row rows[] = {{"room", 9, 0}, {"table without room", 0, 4}};
    // The pane keeps one address while the server restarts on a port of its own.
    testsupport::TcpRelay relay;
    relay.setTarget(m_port);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.room)
            m_pane.enterRoom(row.room, CzString(u"九号"));
        else
            m_pane.enterTable(row.table);
        connectPane(relay.port());

        relay.setTarget(0);
        stopServer();
        ASSERT_TRUE(pumpUntil([this] { return !m_pane.isConnected(); }));
        EXPECT_FALSE(m_pane.input().isEnabled());

        startServer(0);
        relay.setTarget(m_port);
        auto other = member(8, u"阿强", row.room, row.table);
        ASSERT_TRUE(pumpUntil([this] { return m_pane.isConnected(); }));
        typeAndEnter(u"我回来了");
        const CmChat* line = nextLine(*other);
        ASSERT_NE(line, nullptr) << "the pane did not enter again";
        EXPECT_TRUE(line->m_text == CzString(u"我回来了"));
        other->disconnect();
        m_pane.connectChatSrv(CzString(u"127.0.0.1"), relay.port()); // a fresh start for the next row
        m_pane.enterRoom(0, CzString());
    }
}

// Against a chat server that shares the servers' ticket key, the pane enters
// its table with its seat ticket; without one its lines are refused.
TEST_F(ChatViewTest, ThePanePresentsItsTicketWhenItEnters)
{
    uint8_t bytes[servers::TicketKey::kSize];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(i + 3);
    const servers::TicketKey key = servers::TicketKey::fromBytes(bytes);
    const uint64_t later = static_cast<uint64_t>(std::time(nullptr)) + 600;
    const struct {
        const char* name;
        std::string ticket;
        const char* shown;
    } rows[] = {
        {"with its seat ticket", key.sign({7, 12 * 10000 + 1, later}), "开局"},
        {"without a ticket", "", "您的发言已经被屏蔽"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        stopServer();
        startServer(0, key);
        m_pane.setTicket(CzString(r.ticket.c_str()));
        m_pane.setTableId(12);
        connectPane();
        typeAndEnter(u"开局");
        EXPECT_TRUE(pumpUntil([&] { return logShows(r.shown); }));
    }
}

}

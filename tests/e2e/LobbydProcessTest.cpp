// The real lobbyd on the files assetgen writes: register on the web page, log
// in, sit down, have a hand reported by a game server's link, then kill the
// server outright and start it again: nothing is lost.
#include "FrameTestClient.h"
#include "HttpExchange.h"
#include "RawHttpClient.h"
#include "ServerProcess.h"
#include "TempFolder.h"

#include "servers/common/LinkCommands.h"
#include "servers/common/SeatTicket.h"

#include "LocationFiles.h"
#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzThread.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "platform/os/Net.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using NzMessaging::CzCommandPtr;

// Sends one command and waits for the command answering it.
CzCommandPtr ask(NzMessaging::CzMsgChannel& channel, NzMessaging::CzCommand& command, uint32_t headerUser = 0)
{
    static uint32_t next = 1;
    command.requestId = next++;
    NzMessaging::CzMessage frame;
    frame.userId = headerUser;
    frame.setCommand(command);
    if (channel.send(frame, 2000) != 0)
        return nullptr;
    for (int i = 0; i < 3000; ++i) {
        NzMessaging::CzMessage in;
        int r = channel.receive(in);
        if (r == NzMessaging::kChannelOk) {
            while (CzCommandPtr c = in.takeCommand())
                if (c->sourceId == command.requestId)
                    return c;
            continue;
        }
        if (r != NzMessaging::kChannelNoData)
            return nullptr;
        NzFoundation::CzThread::sleep(5);
    }
    return nullptr;
}

class LobbydProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerLobbyCommands();
        registerLinkCommands();
        std::string error;
        ASSERT_TRUE(assetgen::writeConfigFiles(m_dir.path().string(), &error)) << error;
        auto key = servers::TicketKey::loadOrCreate(m_dir.file("ticket.key"), true);
        ASSERT_TRUE(key);
        m_key = std::make_unique<servers::TicketKey>(*key);
    }
    // descriptorLimit: run under that hard limit of open files (0: as inherited).
    void startLobbyd(const std::vector<std::string>& more = {}, int descriptorLimit = 0)
    {
        std::vector<std::string> args = {"--port", "0", "--web-port", "0", "--database", m_dir.file("lobbyd.db"),
                                         "--locations", m_dir.file("LocationCfg/locations.xml"), "--ticket-key",
                                         m_dir.file("ticket.key"), "--gamed", "lord=127.0.0.1:7101",
                                         "--no-link-needed"};
        args.insert(args.end(), more.begin(), more.end());
        std::string program = LOBBYD_PATH;
        if (descriptorLimit > 0) {
            args.insert(args.begin(), {"-c", "ulimit -n " + std::to_string(descriptorLimit) + " && exec \"$0\" \"$@\"",
                                       LOBBYD_PATH});
            program = "/bin/sh";
        }
        ASSERT_TRUE(m_lobbyd.start(program, args, m_dir.file("lobbyd.log"), {"LOBBYD_DEMO_PASSWORD=demo-pass1"}));
        m_port = m_lobbyd.port(0);
        m_webPort = m_lobbyd.port(1);
        ASSERT_NE(m_port, 0) << m_lobbyd.log();
        ASSERT_NE(m_webPort, 0) << m_lobbyd.log();
    }
    CzCommandPtr login(NzMessaging::CzMsgChannel& channel, const char* name, const char* password)
    {
        EXPECT_EQ(channel.connect(platform::net::loopbackAddress(), m_port), 0);
        CmLogin login;
        login.userName = NzFoundation::CzString(name);
        login.password = NzFoundation::CzString(password);
        login.domain = 1;
        return ask(channel, login);
    }

    testsupport::TempFolder m_dir;
    std::unique_ptr<servers::TicketKey> m_key;
    e2e::ServerProcess m_lobbyd;
    uint16_t m_port = 0;
    uint16_t m_webPort = 0;
};

TEST_F(LobbydProcess, NothingIsLostWhenTheServerIsKilledAndStartedAgain)
{
    startLobbyd();
    std::string page = testsupport::httpPostForm(m_webPort, "/GameDBService/free_reg/free.jsp",
                                                 "username=eve_7&password=evepass1&password2=evepass1&domain=1");
    ASSERT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page.substr(0, 200);

    NzMessaging::CzMsgChannel eve;
    auto welcome = login(eve, "eve_7", "evepass1");
    auto* ok = dynamic_cast<CmLoginOp*>(welcome.get());
    ASSERT_TRUE(ok);
    uint32_t eveId = ok->userId;
    CmLocationChange move;
    move.locationId = 1001; // the first landlord room assetgen writes
    ASSERT_TRUE(dynamic_cast<CmLocationChangeOp*>(ask(eve, move, eveId).get()));
    move.locationId = 10010001; // its first table's first chair
    auto seat = ask(eve, move, eveId);
    ASSERT_TRUE(dynamic_cast<CmSrvInfo*>(seat.get()));

    // A game server's link reports a hand won by 500.
    NzMessaging::CzMsgChannel link;
    ASSERT_EQ(link.connect(platform::net::loopbackAddress(), m_port), 0);
    // The link's hello: the challenge of its connection, then the signed hello.
    auto hello = [&](NzMessaging::CzMsgChannel& channel) {
        CmLinkHello first;
        first.source = NzFoundation::CzString("lord@test");
        auto challenge = ask(channel, first);
        auto* asked = dynamic_cast<CmLinkChallenge*>(challenge.get());
        if (!asked)
            return CzCommandPtr();
        CmLinkHello proven;
        proven.source = first.source;
        proven.proof = NzFoundation::CzString(linkProof(*m_key, "lord@test", asked->challenge.utf8()).c_str());
        return ask(channel, proven);
    };
    ASSERT_TRUE(dynamic_cast<CmLinkWelcome*>(hello(link).get()));
    CmLinkHandReport report;
    report.number = 1;
    report.seats = {{eveId, 500, 10}};
    ASSERT_TRUE(dynamic_cast<CmLinkHandAck*>(ask(link, report).get()));

    m_lobbyd.kill();
    eve.close();
    link.close();
    startLobbyd();

    NzMessaging::CzMsgChannel again;
    auto back = login(again, "eve_7", "evepass1");
    auto* record = dynamic_cast<CmLoginOp*>(back.get());
    ASSERT_TRUE(record) << m_lobbyd.log();
    EXPECT_EQ(record->userId, eveId);
    EXPECT_EQ(record->goldCredit, 10500u);
    EXPECT_EQ(record->empiricalValue, 10u);
    // The report is not counted twice when a game server sends it again.
    NzMessaging::CzMsgChannel relink;
    ASSERT_EQ(relink.connect(platform::net::loopbackAddress(), m_port), 0);
    auto welcomeBack = hello(relink);
    auto* w = dynamic_cast<CmLinkWelcome*>(welcomeBack.get());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->lastReport, 1u);
    // The demo account exists with its configured password.
    NzMessaging::CzMsgChannel demo;
    EXPECT_TRUE(dynamic_cast<CmLoginOp*>(login(demo, "demo", "demo-pass1").get()));
    EXPECT_EQ(m_lobbyd.stop(), 0);
    EXPECT_NE(m_lobbyd.log().find("lobbyd: stopped"), std::string::npos);
    EXPECT_EQ(m_lobbyd.log().find("evepass1"), std::string::npos);
}

TEST_F(LobbydProcess, AddUserTakesThePasswordFromStandardInput)
{
    // The password travels on standard input, never on the command line.
    std::string command = std::string("printf 'zed-pass9\\n' | ") + LOBBYD_PATH + " --add-user zed_1 --database "
        + m_dir.file("lobbyd.db") + " > " + m_dir.file("add.log") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_NE(std::system((command + " ; exit 0").c_str()), -1);
    std::string again = testsupport::TempFolder::read(m_dir.file("add.log"));
    EXPECT_NE(again.find("taken"), std::string::npos); // the second run found the name taken
    startLobbyd();
    NzMessaging::CzMsgChannel zed;
    EXPECT_TRUE(dynamic_cast<CmLoginOp*>(login(zed, "zed_1", "zed-pass9").get()));
}

TEST_F(LobbydProcess, TheWebServiceHoldsOneAddressToItsConnectionSetting)
{
    startLobbyd({"--web-max-connections", "64", "--web-max-per-address", "3"});
    using Clock = std::chrono::steady_clock;
    const std::string update = "GET /atrium/update.xml HTTP/1.1\r\nHost: x\r\n\r\n";
    // Three connections from one address, each with its request under way.
    std::vector<std::unique_ptr<testsupport::RawClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<testsupport::RawClient>("127.0.0.1", m_webPort));
        ASSERT_TRUE(held.back()->connected());
        ASSERT_TRUE(held.back()->send("GET /atrium/update.xml HTTP/1.1\r\n"));
    }
    struct Row {
        const char* name;
        const char* source;
        bool served;
    };
    const Row rows[] = {
        {"a fourth from that address", "127.0.0.1", false},
        {"another address", "127.0.0.2", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::RawClient client(row.source, m_webPort);
        ASSERT_TRUE(client.connected());
        client.send(update);
        client.readAnswer(Clock::now() + std::chrono::seconds(30));
        EXPECT_EQ(client.received().rfind("HTTP/1.1 200", 0) == 0, row.served) << client.received().substr(0, 80);
        if (!row.served) {
            EXPECT_TRUE(client.closed());
        }
    }
    // One of the three finishes its request and is answered as usual.
    ASSERT_TRUE(held.front()->send("Host: x\r\n\r\n"));
    EXPECT_TRUE(held.front()->readAnswer(Clock::now() + std::chrono::seconds(30)));
}

// Under a hard limit of 1,024 open files the server holds a few hundred
// connections, and silent ones only part of them: a flood from one address
// fills that part, and each new connection of it takes the place of one of
// its own, not of the player who connected before it began and waits at the
// login screen.
TEST_F(LobbydProcess, UnderAHardDescriptorLimitAFloodSparesThePlayerAtTheLoginScreen)
{
    startLobbyd({}, 1024);
    FrameTestClient waiting(m_port);
    ASSERT_TRUE(waiting.connectFrom(0x7F000701));
    constexpr int kFlood = 600;
    std::vector<std::unique_ptr<FrameTestClient>> flood;
    for (int i = 0; i < kFlood; ++i) {
        flood.push_back(std::make_unique<FrameTestClient>(m_port));
        ASSERT_TRUE(flood.back()->connectFrom(0x7F000702));
    }
    // Wait until the server has dealt with the whole flood: it closes all of
    // it but what one address's silent connections may hold.
    auto closedNow = [](FrameTestClient& c) {
        c.next(0);
        return c.waitClosed(0);
    };
    auto openFlood = [&] {
        int open = 0;
        for (auto& c : flood)
            open += closedNow(*c) ? 0 : 1;
        return open;
    };
    int open = openFlood();
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         open > 256 && std::chrono::steady_clock::now() < deadline;) {
        NzFoundation::CzThread::sleep(50);
        open = openFlood();
    }
    EXPECT_LE(open, 256);
    CmLogin login;
    login.requestId = 1;
    login.userName = NzFoundation::CzString("demo");
    login.password = NzFoundation::CzString("demo-pass1");
    login.domain = 1;
    NzMessaging::CzMessage frame;
    frame.setCommand(login);
    ASSERT_FALSE(closedNow(waiting)) << "the player waiting at the login screen was closed";
    ASSERT_EQ(waiting.sendMessage(frame), 0);
    bool loggedIn = false;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !loggedIn && std::chrono::steady_clock::now() < deadline;)
        if (auto reply = waiting.next(1000))
            loggedIn = dynamic_cast<CmLoginOp*>(reply.get()) != nullptr;
        else if (waiting.waitClosed(0))
            break;
    EXPECT_TRUE(loggedIn) << m_lobbyd.log().substr(0, 2000);
    EXPECT_EQ(m_lobbyd.stop(), 0);
}

}

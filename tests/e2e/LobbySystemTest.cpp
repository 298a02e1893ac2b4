// The whole system on loopback: the real lobbyd, the real gamed for landlord
// (linked to lobbyd for its players' wealth) and the scripted lobby core,
// which logs in, enters a room, sits down, and launches the real lord program
// over the pipe pair with the seat ticket; the join reaches gamed, and lord
// reports the seated table back over the pipe.
#include "ServerProcess.h"
#include "TempFolder.h"

#include "LocationFiles.h"
#include "BasePackageCopy.h"
#include "SceneAssets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

namespace {

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class LobbySystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(testsupport::copyBasePackage(m_run, &error)) << error;
        ASSERT_TRUE(assetgen::writeConfigFiles(m_run, &error)) << error;
    }

    void TearDown() override
    {
        // The launched lord ends with the test (it is the lobby's child).
        std::string script = m_lobby.log();
        size_t at = script.find("launched ");
        if (at != std::string::npos) {
            pid_t lord = static_cast<pid_t>(std::stol(script.substr(at + 9)));
            if (lord > 0) {
                ::kill(lord, SIGTERM);
                waitFor([&] { return ::kill(lord, 0) != 0; }, 10000);
            }
        }
        m_lobby.stop();
    }

    // lobbyd with the extra settings, then gamed for landlord linked to it.
    void startServers(const std::vector<std::string>& lobbydExtra)
    {
        std::vector<std::string> args = {"--port", "0", "--web-port", "0", "--database", m_dir.file("lobbyd.db"),
                                         "--locations", m_locations, "--ticket-key", m_key};
        args.insert(args.end(), lobbydExtra.begin(), lobbydExtra.end());
        ASSERT_TRUE(m_lobbyd.start(LOBBYD_PATH, args, m_dir.file("lobbyd.log"), {"LOBBYD_DEMO_PASSWORD=orvane-e2e"}));
        m_lobbyPort = m_lobbyd.port(0);
        ASSERT_NE(m_lobbyPort, 0) << m_lobbyd.log();
        startGamed(m_gamed, "0", "gamed.log");
        m_gamedPort = m_gamed.port(0);
        ASSERT_NE(m_gamedPort, 0) << m_gamed.log();
        ASSERT_TRUE(waitFor([&] { return links() >= 1; }, 20000)) << m_lobbyd.log() << m_gamed.log();

        // The lobby's configuration names the lobbyd just started.
        std::ofstream(m_dir.file("AtriumConfig.xml"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><server><ip>127.0.0.1</ip><Port>" << m_lobbyPort
            << "</Port><tls>0</tls></server><chatSrv><ip>127.0.0.1</ip></chatSrv></config>\n";
    }

    void startGamed(e2e::ServerProcess& gamed, const std::string& port, const std::string& log)
    {
        ASSERT_TRUE(gamed.start(GAMED_PATH,
                                {"--game", "lord", "--port", port, "--ticket-key", m_key, "--lobby",
                                 "127.0.0.1:" + std::to_string(m_lobbyPort), "--locations", m_locations,
                                 "--bot-wait-ms", "200", "--bot-act-ms", "10"},
                                m_dir.file(log)));
    }

    // How many game server links lobbyd has taken.
    int links() const
    {
        std::string log = m_lobbyd.log();
        int n = 0;
        for (size_t at = log.find("is the link of game server lord@"); at != std::string::npos;
             at = log.find("is the link of game server lord@", at + 1))
            ++n;
        return n;
    }

    // The scripted lobby sits down at a landlord chair and launches lord; it
    // ends once lord has passed on the count-th seated table.
    void launchLord(const std::string& environment, int count)
    {
        ASSERT_TRUE(m_lobby.start("/bin/sh",
                                  {"-c",
                                   "cd \"$0\" && printf 'orvane-e2e\\n' | " + environment
                                       + " ATRIUM_MSGBOX=auto exec \"$1\" --run-folder . --user demo --room 1001 "
                                         "--chair 10010002 --game \"$2\" --wait CmJoinGameCmdOp --count "
                                       + std::to_string(count) + " --timeout-ms 240000",
                                   m_run, LOBBYSCRIPT_PATH, LORD_PATH},
                                  m_dir.file("lobbyscript.log")));
    }

    // The scripted lobby has seen the count-th seated table, or failed.
    bool lobbySaw(int count) const
    {
        std::string log = m_lobby.log();
        return log.find("pipe CmJoinGameCmdOp " + std::to_string(count)) != std::string::npos
            || log.find("failed") != std::string::npos;
    }

    testsupport::TempFolder m_dir;
    const std::string m_run = m_dir.path().string();
    const std::string m_key = m_dir.file("ticket.key");
    const std::string m_locations = m_dir.file("LocationCfg/locations.xml");
    e2e::ServerProcess m_lobbyd, m_gamed, m_lobby;
    uint16_t m_lobbyPort = 0, m_gamedPort = 0;
};

TEST_F(LobbySystem, ALoggedInPlayerSitsDownAndTheLaunchedLordJoinsTheGameServer)
{
    ASSERT_NO_FATAL_FAILURE(startServers({}));
    ASSERT_NO_FATAL_FAILURE(launchLord("", 1));
    ASSERT_TRUE(waitFor([&] { return lobbySaw(1); }, 90000)) << m_lobby.log();
    std::string script = m_lobby.log();
    EXPECT_NE(script.find("logged-in"), std::string::npos) << script;
    EXPECT_NE(script.find("seated 10010002 port " + std::to_string(m_gamedPort)), std::string::npos) << script;
    EXPECT_NE(script.find("pipe CmJoinGameCmdOp"), std::string::npos) << script << m_gamed.log();
    EXPECT_EQ(script.find("failed"), std::string::npos) << script;

    TearDown();
    // The join reached gamed with a ticket it accepted: no refusal was logged.
    EXPECT_EQ(m_gamed.log().find("invalid seat ticket"), std::string::npos) << m_gamed.log();
    EXPECT_EQ(m_gamed.stop(), 0);
    EXPECT_EQ(m_lobbyd.stop(), 0);
}

// A player at a table for longer than his seat ticket is good for: the game
// server dies and comes back, the player answers yes to the reconnect
// question, and lord joins the new server with the ticket it was given. The
// lobby still seats him at that chair, so he sits again.
TEST_F(LobbySystem, AfterTheSeatTicketExpiredARestartedGameServerSeatsThePlayerAgain)
{
    ASSERT_NO_FATAL_FAILURE(startServers({"--ticket-seconds", "10"}));
    const std::string gate = m_dir.file("server-back");
    ASSERT_NO_FATAL_FAILURE(launchLord("ATRIUM_MSGBOX_GATE='" + gate + "'", 2));
    ASSERT_TRUE(waitFor([&] { return lobbySaw(1); }, 90000)) << m_lobby.log() << m_gamed.log();
    ASSERT_EQ(m_lobby.log().find("failed"), std::string::npos) << m_lobby.log();

    // The ticket, given before he sat, runs out while he sits at the table (a
    // clock to pass, not a state to wait for; expiry counts whole seconds).
    std::this_thread::sleep_for(std::chrono::seconds(12));
    m_gamed.kill();
    e2e::ServerProcess again;
    startGamed(again, std::to_string(m_gamedPort), "gamed-again.log");
    ASSERT_NE(again.port(0, 60000), 0) << again.log();
    // He answers as soon as the server listens, before its link to the lobby server may be made.
    std::ofstream(gate).put('\n');

    ASSERT_TRUE(waitFor([&] { return lobbySaw(2); }, 180000)) << m_lobby.log() << again.log();
    std::string script = m_lobby.log();
    EXPECT_NE(script.find("pipe CmJoinGameCmdOp 2"), std::string::npos) << script << again.log();
    EXPECT_EQ(script.find("failed"), std::string::npos) << script;
    EXPECT_EQ(again.log().find("expired seat ticket"), std::string::npos) << again.log();
    EXPECT_EQ(again.log().find("seating that ended"), std::string::npos) << again.log();
    EXPECT_GE(links(), 2);
}

}

// The whole system on loopback: the real lobbyd, the real gamed for landlord
// (linked to lobbyd for its players' wealth) and the scripted lobby core,
// which logs in, enters a room, sits down, and launches the real lord program
// over the pipe pair with the seat ticket; the join reaches gamed, and lord
// reports the seated table back over the pipe.
#include "ServerProcess.h"
#include "TempFolder.h"

#include "LocationFiles.h"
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

TEST(LobbySystem, ALoggedInPlayerSitsDownAndTheLaunchedLordJoinsTheGameServer)
{
    testsupport::TempFolder dir;
    const std::string run = dir.path().string();
    std::string error;
    ASSERT_TRUE(assetgen::writeBasePackage(run, &error)) << error;
    ASSERT_TRUE(assetgen::writeConfigFiles(run, &error)) << error;
    const std::string key = dir.file("ticket.key");
    const std::string locations = dir.file("LocationCfg/locations.xml");

    e2e::ServerProcess lobbyd;
    ASSERT_TRUE(lobbyd.start(LOBBYD_PATH,
                             {"--port", "0", "--web-port", "0", "--database", dir.file("lobbyd.db"), "--locations",
                              locations, "--ticket-key", key, "--demo-password", "orvane-e2e"},
                             dir.file("lobbyd.log")));
    uint16_t lobbyPort = lobbyd.port(0);
    ASSERT_NE(lobbyPort, 0) << lobbyd.log();

    e2e::ServerProcess gamed;
    ASSERT_TRUE(gamed.start(GAMED_PATH,
                            {"--game", "lord", "--port", "0", "--ticket-key", key, "--lobby",
                             "127.0.0.1:" + std::to_string(lobbyPort), "--locations", locations, "--bot-wait-ms", "200",
                             "--bot-act-ms", "10"},
                            dir.file("gamed.log")));
    uint16_t gamedPort = gamed.port(0);
    ASSERT_NE(gamedPort, 0) << gamed.log();
    ASSERT_TRUE(waitFor([&] { return lobbyd.log().find("is the link of game server lord@") != std::string::npos; }, 20000))
        << lobbyd.log() << gamed.log();

    // The lobby's configuration names the lobbyd just started.
    std::ofstream(dir.file("AtriumConfig.xml"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><server><ip>127.0.0.1</ip><Port>" << lobbyPort
        << "</Port><tls>0</tls></server><chatSrv><ip>127.0.0.1</ip></chatSrv></config>\n";

    e2e::ServerProcess lobby;
    ASSERT_TRUE(lobby.start("/bin/sh",
                            {"-c",
                             "cd \"$0\" && printf 'orvane-e2e\\n' | ATRIUM_MSGBOX=auto exec \"$1\" --run-folder . --user "
                             "demo --room 1001 --chair 10010002 --game \"$2\" --wait CmJoinGameCmdOp --timeout-ms 60000",
                             run, LOBBYSCRIPT_PATH, LORD_PATH},
                            dir.file("lobbyscript.log")));
    ASSERT_TRUE(waitFor([&] {
        std::string log = lobby.log();
        return log.find("pipe CmJoinGameCmdOp") != std::string::npos || log.find("failed") != std::string::npos;
    }, 90000)) << lobby.log();
    std::string script = lobby.log();
    EXPECT_NE(script.find("logged-in"), std::string::npos) << script;
    EXPECT_NE(script.find("seated 10010002 port " + std::to_string(gamedPort)), std::string::npos) << script;
    EXPECT_NE(script.find("pipe CmJoinGameCmdOp"), std::string::npos) << script << gamed.log();
    EXPECT_EQ(script.find("failed"), std::string::npos) << script;

    // The launched lord ends with the test (it is the lobby's child).
    size_t at = script.find("launched ");
    if (at != std::string::npos) {
        pid_t lord = static_cast<pid_t>(std::stol(script.substr(at + 9)));
        if (lord > 0) {
            ::kill(lord, SIGTERM);
            waitFor([&] { return ::kill(lord, 0) != 0; }, 10000);
        }
    }
    lobby.stop();
    // The join reached gamed with a ticket it accepted: no refusal was logged.
    EXPECT_EQ(gamed.log().find("invalid seat ticket"), std::string::npos) << gamed.log();
    EXPECT_EQ(gamed.stop(), 0);
    EXPECT_EQ(lobbyd.stop(), 0);
}

}

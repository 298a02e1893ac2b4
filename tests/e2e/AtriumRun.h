#pragma once
// The real lobby on the real servers, for whole-system tests: a run folder
// made by assetgen, gamed for the landlord tables (and more game servers),
// lobbyd with its demo account, and atrium started under Xvfb with a script
// for its scripted player; its screenshots read back as pictures.
#include "AtriumPicture.h"
#include "HttpExchange.h"
#include "RunFolderUpdater.h"
#include "ServerProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace e2e {

using atriume2e::isDark;
using atriume2e::Picture;
using atriume2e::readAll;
using atriume2e::readPpm;

class AtriumProcess : public ::testing::Test {
protected:
    void SetUp() override { startServers({}, {}); }

    // The run folder, a mahjong gamed for its tables with quick server players
    // (into mahjong), then startServers naming it beside the landlord's.
    void startServersWithMahjong(e2e::ServerProcess& mahjong, const std::vector<std::string>& moreArgs)
    {
        makeRunFolder();
        ASSERT_TRUE(mahjong.start(GAMED_PATH,
                                  {"--game", "mahjong", "--port", "0", "--ticket-key", m_dir.file("ticket.key"),
                                   "--locations", m_dir.file("LocationCfg/locations.xml"), "--bot-wait-ms", "100",
                                   "--bot-act-ms", "10"},
                                  m_dir.file("gamed-mahjong.log")));
        const uint16_t port = mahjong.port(0);
        ASSERT_NE(port, 0) << mahjong.log();
        startServers(",mahjong=127.0.0.1:" + std::to_string(port), moreArgs);
    }

    // The run folder, gamed for the landlord tables (and moreGamed, started
    // before), lobbyd with its demo account and moreArgs, and the lobby's
    // configuration naming lobbyd's two ports.
    void startServers(const std::string& moreGamed, const std::vector<std::string>& moreArgs)
    {
        if (!m_runFolderMade)
            makeRunFolder();

        const std::string key = m_dir.file("ticket.key");
        const std::string locations = m_dir.file("LocationCfg/locations.xml");
        std::vector<std::string> lord = {"--game", "lord", "--port", "0", "--ticket-key", key, "--locations", locations,
                                         "--bot-wait-ms", "100", "--bot-act-ms", "10", "--next-hand-ms", "100"};
        std::string gamedList = moreGamed;
        if (!m_linkLord) {
            ASSERT_TRUE(m_gamed.start(GAMED_PATH, lord, m_dir.file("gamed.log")));
            const uint16_t gamedPort = m_gamed.port(0);
            ASSERT_NE(gamedPort, 0) << m_gamed.log();
            gamedList = "lord=127.0.0.1:" + std::to_string(gamedPort) + moreGamed;
        }
        std::vector<std::string> args = {"--port", "0", "--web-port", "0", "--database", m_dir.file("lobbyd.db"),
                                         "--locations", locations, "--ticket-key", key, "--gamed", gamedList,
                                         "--no-link-needed", "--demo-name", "demo"};
        args.insert(args.end(), moreArgs.begin(), moreArgs.end());
        // The test build of lobbyd holds the answers that seat a player while seatHold() exists.
        ASSERT_TRUE(m_lobbyd.start(LOBBYD_PATH, args, m_dir.file("lobbyd.log"),
                                   {"LOBBYD_DEMO_PASSWORD=demo-pass1", "LOBBYD_TEST_SEAT_HOLD=" + seatHold()}));
        const uint16_t lobbyPort = m_lobbyd.port(0);
        ASSERT_NE(lobbyPort, 0) << m_lobbyd.log();
        m_webPort = m_lobbyd.port(1);
        ASSERT_NE(m_webPort, 0) << m_lobbyd.log();
        if (m_linkLord) {
            // Linked, lobbyd learns where its tables are and confirms each join it is sent.
            lord.insert(lord.end(), {"--lobby", "127.0.0.1:" + std::to_string(lobbyPort)});
            ASSERT_TRUE(m_gamed.start(GAMED_PATH, lord, m_dir.file("gamed.log")));
            ASSERT_NE(m_gamed.port(0), 0) << m_gamed.log();
            const auto linked = [&] { return m_gamed.log().find("linked to the lobby server") != std::string::npos; };
            for (auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                 !linked() && std::chrono::steady_clock::now() < end;)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ASSERT_TRUE(linked()) << m_gamed.log();
        }

        // The lobby finds lobbyd and its web service through its configuration file.
        std::string config = readAll(m_dir.file("AtriumConfig.xml"));
        config = std::regex_replace(config, std::regex("(<server><ip>[^<]*</ip>)<Port>[0-9]*</Port>"),
                                    "$1<Port>" + std::to_string(lobbyPort) + "</Port>");
        config = std::regex_replace(config, std::regex("(<web><ip>[^<]*</ip>)<Port>[0-9]*</Port>"),
                                    "$1<Port>" + std::to_string(m_webPort) + "</Port>");
        m_dir.write("AtriumConfig.xml", config);
        installUpdater(m_dir.path(), m_webPort);
    }

    // While this file exists, lobbyd holds the answers that seat a player.
    std::string seatHold() { return m_dir.file("seat-hold"); }

    // The run folder as scripts/start makes it.
    void makeRunFolder()
    {
        m_runFolderMade = true;
        m_config = m_dir.file("config");
        std::filesystem::create_directories(m_config);
        std::filesystem::permissions(m_config, std::filesystem::perms::owner_all);
        const std::filesystem::path& assets = generatedAssets();
        ASSERT_FALSE(assets.empty()) << "assetgen failed";
        std::filesystem::copy(assets, m_dir.path(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }

    // assetgen writes the same files every time (and takes seconds under the
    // sanitizers, more than a minute on a loaded machine), so it runs once
    // per test program; each test copies them.
    // Empty when it failed.
    static const std::filesystem::path& generatedAssets()
    {
        static testsupport::TempFolder folder{"atrium-e2e-assets"};
        static const std::filesystem::path made = [] {
            pid_t gen = platform::os::spawn(ASSETGEN_PATH, {ASSETGEN_PATH, folder.path().string()}, {});
            const bool ok = gen > 0 && platform::os::waitExit(gen, 300000) == 0;
            return ok ? folder.path() : std::filesystem::path();
        }();
        return made;
    }

    // Runs atrium in the run folder with the script; its exit code (-1: still running after the wait).
    int runAtrium(const std::string& script) { return waitAtrium(startAtrium(script)); }

    // Starts atrium in the run folder with the script; its process (-2 when it cannot start).
    pid_t startAtrium(const std::string& script)
    {
        ::setenv("ATRIUM_TEST_SCRIPT", script.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        ::setenv("ATRIUM_MSGBOX", "auto", 1);
        const std::string log = m_dir.file("atrium.log");
        pid_t pid = platform::os::spawn("/bin/sh",
                                        {"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" >\"$2\" 2>&1", ATRIUM_PATH,
                                         m_dir.path().string(), log},
                                        {});
        ::unsetenv("ATRIUM_TEST_SCRIPT");
        return pid > 0 ? pid : -2;
    }

    // Atrium's exit code (-1: still running after the wait, then ended).
    int waitAtrium(pid_t pid)
    {
        if (pid <= 0)
            return -2;
        int code = platform::os::waitExit(pid, 120000);
        if (code == -1)
            platform::os::terminate(pid), platform::os::waitExit(pid, 5000);
        return code;
    }

    // Waits until atrium's log holds the text (false after timeoutMs or once a script step failed).
    bool waitForLog(const std::string& text, int timeoutMs = 60000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            const std::string log = readAll(m_dir.file("atrium.log"));
            if (log.find(text) != std::string::npos)
                return true;
            if (log.find("atrium script: step") != std::string::npos)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    testsupport::TempFolder m_dir{"atrium-e2e"};
    std::string m_config;
    e2e::ServerProcess m_gamed;
    e2e::ServerProcess m_lobbyd;
    uint16_t m_webPort = 0;
    bool m_runFolderMade = false;
    // The landlord server started after lobbyd and linked to it (set before SetUp).
    bool m_linkLord = false;
};

}

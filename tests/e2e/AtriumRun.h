#pragma once
// The real lobby on the real servers, for whole-system tests: a run folder
// made by assetgen, gamed for the landlord tables (and more game servers),
// lobbyd with its demo account, and atrium started under Xvfb with a script
// for its scripted player; its screenshots read back as pictures.
#include "HttpExchange.h"
#include "ServerProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace e2e {

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Picture {
    uint32_t width = 0, height = 0;
    std::string rgb;
    uint32_t at(uint32_t x, uint32_t y) const
    {
        const size_t i = (size_t(y) * width + x) * 3;
        return (uint32_t(uint8_t(rgb[i])) << 16) | (uint32_t(uint8_t(rgb[i + 1])) << 8) | uint8_t(rgb[i + 2]);
    }
    // Pixels in [x0, x1) x [y0, y1) for which test holds.
    template <class Test>
    size_t count(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Test test) const
    {
        size_t n = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};

inline bool readPpm(const std::string& path, Picture& out)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> out.width >> out.height >> maxValue) || magic != "P6" || maxValue != 255)
        return false;
    in.get();
    out.rgb.assign(size_t(out.width) * out.height * 3, '\0');
    return bool(in.read(out.rgb.data(), std::streamsize(out.rgb.size())));
}

inline bool isDark(uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 300; }

class AtriumProcess : public ::testing::Test {
protected:
    void SetUp() override { startServers({}, {}); }

    // The run folder, gamed for the landlord tables (and moreGamed, started
    // before), lobbyd with its demo account and moreArgs, and the lobby's
    // configuration naming lobbyd's two ports.
    void startServers(const std::string& moreGamed, const std::vector<std::string>& moreArgs)
    {
        if (!m_runFolderMade)
            makeRunFolder();

        const std::string key = m_dir.file("ticket.key");
        const std::string locations = m_dir.file("LocationCfg/locations.xml");
        ASSERT_TRUE(m_gamed.start(GAMED_PATH,
                                  {"--game", "lord", "--port", "0", "--ticket-key", key, "--locations", locations,
                                   "--bot-wait-ms", "100", "--bot-act-ms", "10", "--next-hand-ms", "100"},
                                  m_dir.file("gamed.log")));
        const uint16_t gamedPort = m_gamed.port(0);
        ASSERT_NE(gamedPort, 0) << m_gamed.log();
        std::vector<std::string> args = {"--port", "0", "--web-port", "0", "--database", m_dir.file("lobbyd.db"),
                                         "--locations", locations, "--ticket-key", key, "--gamed",
                                         "lord=127.0.0.1:" + std::to_string(gamedPort) + moreGamed, "--fast-hash",
                                         "--no-link-needed", "--demo-name", "demo", "--demo-password", "demo-pass1"};
        args.insert(args.end(), moreArgs.begin(), moreArgs.end());
        ASSERT_TRUE(m_lobbyd.start(LOBBYD_PATH, args, m_dir.file("lobbyd.log")));
        const uint16_t lobbyPort = m_lobbyd.port(0);
        ASSERT_NE(lobbyPort, 0) << m_lobbyd.log();
        m_webPort = m_lobbyd.port(1);
        ASSERT_NE(m_webPort, 0) << m_lobbyd.log();

        // The lobby finds lobbyd and its web service through its configuration file.
        std::string config = readAll(m_dir.file("AtriumConfig.xml"));
        config = std::regex_replace(config, std::regex("(<server><ip>[^<]*</ip>)<Port>[0-9]*</Port>"),
                                    "$1<Port>" + std::to_string(lobbyPort) + "</Port>");
        config = std::regex_replace(config, std::regex("(<web><ip>[^<]*</ip>)<Port>[0-9]*</Port>"),
                                    "$1<Port>" + std::to_string(m_webPort) + "</Port>");
        m_dir.write("AtriumConfig.xml", config);
    }

    // The run folder as scripts/start makes it.
    void makeRunFolder()
    {
        m_runFolderMade = true;
        m_config = m_dir.file("config");
        std::filesystem::create_directories(m_config);
        std::filesystem::permissions(m_config, std::filesystem::perms::owner_all);
        pid_t gen = platform::os::spawn(ASSETGEN_PATH, {ASSETGEN_PATH, m_dir.path().string()}, {});
        ASSERT_GT(gen, 0);
        ASSERT_EQ(platform::os::waitExit(gen, 60000), 0);
    }

    // Runs atrium in the run folder with the script; its exit code (-1: still running after the wait).
    int runAtrium(const std::string& script)
    {
        ::setenv("ATRIUM_TEST_SCRIPT", script.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        const std::string clients = std::filesystem::path(LORD_PATH).parent_path().string() + ":"
            + std::filesystem::path(PAVILION_PATH).parent_path().string();
        ::setenv("ATRIUM_CLIENT_DIR", clients.c_str(), 1);
        ::setenv("ATRIUM_MSGBOX", "auto", 1);
        const std::string log = m_dir.file("atrium.log");
        pid_t pid = platform::os::spawn("/bin/sh",
                                        {"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" >\"$2\" 2>&1", ATRIUM_PATH,
                                         m_dir.path().string(), log},
                                        {});
        ::unsetenv("ATRIUM_TEST_SCRIPT");
        if (pid <= 0)
            return -2;
        int code = platform::os::waitExit(pid, 120000);
        if (code == -1)
            platform::os::terminate(pid), platform::os::waitExit(pid, 5000);
        return code;
    }

    testsupport::TempFolder m_dir{"atrium-e2e"};
    std::string m_config;
    e2e::ServerProcess m_gamed;
    e2e::ServerProcess m_lobbyd;
    uint16_t m_webPort = 0;
    bool m_runFolderMade = false;
};

}

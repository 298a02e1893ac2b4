// The real gamed program: started as a player's machine would start it, one
// hand played against it with server-side players, then stopped with SIGTERM.
#include "LordTestClient.h"

#include "servers/common/SeatTicket.h"
#include "servers/gamed/TableGame.h"

#include "foundation/core/CzThread.h"
#include "platform/os/Net.h"
#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A port nobody listens on right now.
uint16_t freePort()
{
    int fd = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
    uint16_t port = platform::net::localPort(fd);
    platform::net::closeSocket(fd);
    return port;
}

class GamedProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/gamed-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_keyPath = m_folder + "/ticket.key";
        m_logPath = m_folder + "/gamed.log";
        auto key = servers::TicketKey::loadOrCreate(m_keyPath, true);
        ASSERT_TRUE(key);
        m_key = std::make_unique<servers::TicketKey>(*key);
        gamed::registerServerCommands("lord");
    }

    void TearDown() override
    {
        if (m_pid > 0) {
            platform::os::terminate(m_pid);
            platform::os::waitExit(m_pid, 10000);
        }
        std::system(("rm -rf " + m_folder).c_str());
    }

    // Starts gamed with its output in the log file; true once it accepts connections.
    bool startGamed(std::vector<std::string> extra)
    {
        m_port = freePort();
        std::vector<std::string> args = {"/bin/sh", "-c",
                                         std::string("exec \"$0\" \"$@\" >") + m_logPath + " 2>&1", GAMED_PATH,
                                         "--game", "lord", "--port", std::to_string(m_port), "--ticket-key", m_keyPath};
        args.insert(args.end(), extra.begin(), extra.end());
        m_pid = platform::os::spawn("/bin/sh", args, {});
        if (m_pid <= 0)
            return false;
        for (int i = 0; i < 200; ++i) {
            NzMessaging::CzMsgChannel probe;
            if (probe.connect(platform::net::loopbackAddress(), m_port) == 0) {
                probe.close();
                return true;
            }
            NzFoundation::CzThread::sleep(25);
        }
        return false;
    }

    std::string m_folder, m_keyPath, m_logPath;
    std::unique_ptr<servers::TicketKey> m_key;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
};

TEST_F(GamedProcess, PlaysAHandWithServerPlayersAndStopsCleanly)
{
    ASSERT_TRUE(startGamed({"--bot-wait-ms", "100", "--bot-act-ms", "10", "--next-hand-ms", "100"}));
    LordTestClient player(m_port, 4242, *m_key);
    ASSERT_TRUE(player.connect());
    player.join(12, 2);
    player.ready();
    ASSERT_TRUE(player.pollUntil([&] { return player.scoresSeen >= 1; }, 60000));
    int64_t sum = 0;
    for (int64_t s : player.lastScores)
        sum += s;
    EXPECT_EQ(sum, 0);

    // A forged ticket is refused, and says so in one log line.
    LordTestClient forger(m_port, 4243, *m_key);
    ASSERT_TRUE(forger.connect());
    forger.joinWithTicket(12, 1, "4243.120001.99999999999.00");
    ASSERT_TRUE(forger.pollUntil([&] { return !forger.notices.empty(); }, 10000));
    EXPECT_EQ(forger.notices.front(), 3011u);

    player.disconnect();
    forger.disconnect();
    platform::os::terminate(m_pid);
    EXPECT_EQ(platform::os::waitExit(m_pid, 10000), 0);
    m_pid = -1;

    std::string log = readFile(m_logPath);
    EXPECT_NE(log.find("gamed: lord tables on 127.0.0.1:" + std::to_string(m_port)), std::string::npos);
    EXPECT_NE(log.find("join with an invalid seat ticket"), std::string::npos);
    EXPECT_NE(log.find("gamed: stopped"), std::string::npos);
    // The ticket itself never reaches the log.
    EXPECT_EQ(log.find("99999999999"), std::string::npos);
}

}

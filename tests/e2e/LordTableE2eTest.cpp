// Whole system: the real gamed on a loopback port and three real lord
// programs, each started by the pipe harness exactly as the lobby starts it,
// with the test policies on (take-over after the first decision, ready by
// itself, message boxes answered, table pictures written). They play whole
// hands; one is ended mid-hand and started again and plays on; one leaves
// between hands and the others see its seat free; the pictures are checked
// by their pixels.
#include "LobbyPipeHarness.h"
#include "SceneAssets.h"
#include "ScreenPicture.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzThread.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "platform/os/Net.h"
#include "platform/os/Process.h"
#include "servers/common/SeatTicket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace pipeharness;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

uint16_t freePort()
{
    int fd = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
    uint16_t port = platform::net::localPort(fd);
    platform::net::closeSocket(fd);
    return port;
}


servers::TicketKey testKey()
{
    uint8_t bytes[servers::TicketKey::kSize];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(i * 13 + 5);
    return servers::TicketKey::fromBytes(bytes);
}

// One seat of the table: a lord program under the harness, with what it told the lobby.
struct Seat {
    std::unique_ptr<LobbyPipeHarness> harness;
    int handsBegun = 0;
    int joinsForwarded = 0;
    int quitsDeclined = 0;
    bool closed = false;

    void pump()
    {
        if (!harness || closed)
            return;
        for (;;) {
            ClientCommand c;
            NextResult r = harness->next(c, 0);
            if (r == NextResult::Closed) {
                closed = true;
                return;
            }
            if (r != NextResult::Command)
                return;
            if (c.is(CmThrownMsg::runtimeClass())) {
                auto* t = static_cast<CmThrownMsg*>(c.command.get());
                handsBegun += t->m_msgId == 3028;
                quitsDeclined += t->m_msgId == 2104;
            } else if (c.is(CmJoinGameCmdOp::runtimeClass())) {
                ++joinsForwarded;
            }
        }
    }
};

class LordTableE2e : public ::testing::Test {
protected:
    static constexpr uint32_t kUsers[3] = {101, 102, 103};
    static constexpr const char* kNames[3] = {"alice", "bob", "carol"};

    void SetUp() override
    {
        registerCommonCommands();
        CmJoinGameCmdOp::setProcessSeatForm(4);
        char folder[] = "/tmp/lord-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_shots = m_folder + "/shots";
        ::mkdir(m_shots.c_str(), 0700);
        // The key file gamed reads, and the same key for the harness's tickets.
        std::ofstream key(m_folder + "/ticket.key");
        const char* hex = "0123456789abcdef";
        servers::TicketKey k = testKey();
        for (size_t i = 0; i < servers::TicketKey::kSize; ++i) {
            uint8_t b = static_cast<uint8_t>(i * 13 + 5);
            key << hex[b >> 4] << hex[b & 15];
        }
        key.close();
        ::chmod((m_folder + "/ticket.key").c_str(), 0600);
        // Each client's output goes to a log of its own.
        m_wrapper = m_folder + "/lord.sh";
        std::ofstream w(m_wrapper);
        w << "#!/bin/sh\nexec \"" << LORD_PATH << "\" \"$@\" 2>>\"" << m_folder << "/$1.log\"\n";
        w.close();
        ::chmod(m_wrapper.c_str(), 0700);
        setenv("ATRIUM_AUTOPLAY", "1", 1);
        setenv("ATRIUM_MSGBOX", "auto", 1);
        setenv("ATRIUM_SHOT_DIR", m_shots.c_str(), 1);
        // The programs read the packages of their working folder.
        std::string error;
        ASSERT_TRUE(assetgen::writeBasePackage(m_folder, &error)) << error;
        ASSERT_EQ(::chdir(m_folder.c_str()), 0);
    }

    void TearDown() override
    {
        for (Seat& s : m_seats)
            s.harness.reset();
        if (m_gamed > 0) {
            platform::os::terminate(m_gamed);
            platform::os::waitExit(m_gamed, 10000);
        }
        if (::chdir("/") != 0)
            std::fprintf(stderr, "cannot leave %s\n", m_folder.c_str());
        if (!HasFailure())
            std::system(("rm -rf " + m_folder).c_str());
        else
            std::fprintf(stderr, "kept %s\n", m_folder.c_str());
    }

    bool startGamed()
    {
        m_port = freePort();
        std::vector<std::string> args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >" + m_folder + "/gamed.log 2>&1",
                                         GAMED_PATH, "--game", "lord", "--port", std::to_string(m_port),
                                         "--ticket-key", m_folder + "/ticket.key", "--bot-wait-ms", "600000",
                                         "--bot-act-ms", "500", "--turn-seconds", "30", "--next-hand-ms", "6000",
                                         "--seed", "11"};
        m_gamed = platform::os::spawn("/bin/sh", args, {});
        for (int i = 0; i < 200 && m_gamed > 0; ++i) {
            NzMessaging::CzMsgChannel probe;
            if (probe.connect(platform::net::loopbackAddress(), m_port) == 0) {
                probe.close();
                return true;
            }
            NzFoundation::CzThread::sleep(25);
        }
        return false;
    }

    void startSeat(int i)
    {
        HarnessOptions o;
        o.clientPath = m_wrapper;
        o.loginName = kNames[i];
        o.userId = kUsers[i];
        o.serverAddress = platform::net::loopbackAddress();
        o.serverPort = m_port;
        o.tableId = 1;
        o.seatIndex = static_cast<uint32_t>(i);
        m_seats[i] = Seat{};
        m_seats[i].harness = std::make_unique<LobbyPipeHarness>(testKey());
        std::string error;
        ASSERT_TRUE(m_seats[i].harness->start(o, error)) << error;
    }

    std::string clientLog(int i) { return readFile(m_folder + "/" + kNames[i] + ".log"); }
    int handsOver(int i) { return occurrences(clientLog(i), "hand over"); }

    // Drains every seat until done() holds; false when the time ran out.
    template <class Done>
    bool pumpUntil(Done done, int timeoutMs)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            for (Seat& s : m_seats)
                s.pump();
            if (done())
                return true;
            NzFoundation::CzThread::sleep(20);
        }
        return false;
    }

    std::string m_folder, m_shots, m_wrapper;
    uint16_t m_port = 0;
    pid_t m_gamed = -1;
    Seat m_seats[3];
};

TEST_F(LordTableE2e, ThreeClientsPlayWholeHandsSurviveARestartAndSeeASeatFreed)
{
    ASSERT_TRUE(startGamed());
    for (int i = 0; i < 3; ++i)
        startSeat(i);
    // Everyone joined and forwarded the join reply; the first hand begins.
    ASSERT_TRUE(pumpUntil([&] { return m_seats[0].handsBegun >= 1 && m_seats[1].handsBegun >= 1
                                       && m_seats[2].handsBegun >= 1; }, 150000));
    for (Seat& s : m_seats)
        EXPECT_GE(s.joinsForwarded, 1);

    // Mid-hand, carol's program ends; a new one takes her seat again and plays on.
    platform::os::terminateNow(m_seats[2].harness->processId());
    EXPECT_GE(m_seats[2].harness->wait(10000), 0);
    startSeat(2);
    ASSERT_TRUE(pumpUntil([&] { return m_seats[2].joinsForwarded >= 1; }, 60000));
    // The hand ends for everyone (the restarted client from its snapshot) and the
    // next one is played to its end; right after it, between hands, bob leaves.
    ASSERT_TRUE(pumpUntil([&] { return handsOver(1) >= 2; }, 240000)) << clientLog(2);
    m_seats[1].harness->sendQuit();
    EXPECT_GE(m_seats[2].handsBegun, 1);
    // A restarted client that came back after its first hand ended sees the
    // second one end at the same moment bob does, not necessarily before.
    EXPECT_TRUE(pumpUntil([&] { return handsOver(2) >= 1; }, 10000));
    EXPECT_TRUE(pumpUntil([&] { return handsOver(0) >= 2; }, 10000));

    // The others see his seat free.
    ASSERT_TRUE(pumpUntil([&] { return occurrences(clientLog(0), "user 102 left seat 1") >= 1
                                       && occurrences(clientLog(2), "user 102 left seat 1") >= 1; }, 30000));

    // The pictures alice's program wrote.
    e2e::Picture mid;
    ASSERT_TRUE(mid.load(m_shots + "/alice-midhand.ppm"));
    ASSERT_EQ(mid.width, 1028u);
    ASSERT_EQ(mid.height, 744u);
    int c = (1028 - 54) / 2;
    // The rivals' piles with their counts in white.
    EXPECT_GT(mid.bright(219, 69, 87, 150), 30) << "left count";
    EXPECT_GT(mid.bright(1028 - 87 - 273, 69, 87, 150), 30) << "right count";
    // The own hand: 17 or 20 faces, light cards across the row.
    EXPECT_GT(mid.bright(c - 172, 744 - 201, 20 * 16 + 87, 114, 180), (20 * 16 + 87) * 114 / 3) << "own hand";
    // The clock beside the own seat and the bid buttons.
    EXPECT_GT(mid.marked(((1028 - 54) >> 1) - 43, 744 - 365, 87, 54), 200) << "clock";
    EXPECT_GT(mid.marked(c - 121, 744 - 302, 242, 62), 2000) << "bid buttons";

    e2e::Picture end, result;
    ASSERT_TRUE(end.load(m_shots + "/alice-handend.ppm"));
    ASSERT_TRUE(result.load(m_shots + "/alice-handend-1.ppm"));
    // The other hands revealed face up: the left one fanned from (90, 240), the
    // right one ending 144 pixels before the edge at y 285 (the winner's is empty).
    int left = end.bright(90, 240, 87, 114, 180), right = end.bright(1028 - 144 - 87, 285, 87, 114, 180);
    EXPECT_GT(std::max(left, right), 87 * 114 / 3) << "revealed hands " << left << " " << right;
    // The result popup shows its table of figures.
    EXPECT_GT(result.marked(0, 0, int(result.width), int(result.height)), 1000) << "result popup";
}

}

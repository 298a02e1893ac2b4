// Whole system: the real gamed hosting pig tables on a loopback port and real
// pig programs, each started by the pipe harness exactly as the lobby starts
// it, with the test policies on (take-over after the first decision, ready by
// itself, message boxes answered, table pictures written). One deck: four
// programs play a hand to its end. Two decks: one program and three
// server-side players. The pictures are checked by their pixels.
#include "LobbyPipeHarness.h"
#include "SceneAssets.h"
#include "TablePicture.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzThread.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "platform/os/Net.h"
#include "platform/os/Process.h"
#include "servers/common/SeatTicket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace pipeharness;
using e2e::Picture;

namespace {

servers::TicketKey testKey()
{
    uint8_t bytes[servers::TicketKey::kSize];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(i * 11 + 3);
    return servers::TicketKey::fromBytes(bytes);
}

// One seat: a pig program under the harness, with what it told the lobby.
struct Seat {
    std::unique_ptr<LobbyPipeHarness> harness;
    int handsBegun = 0;
    int joinsForwarded = 0;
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
            if (c.is(CmThrownMsg::runtimeClass()))
                handsBegun += static_cast<CmThrownMsg*>(c.command.get())->m_msgId == 3028;
            else if (c.is(CmJoinGameCmdOp::runtimeClass()))
                ++joinsForwarded;
        }
    }
};

class PigTableE2e : public ::testing::Test {
protected:
    static constexpr uint32_t kUsers[4] = {101, 102, 103, 104};
    static constexpr const char* kNames[4] = {"alice", "bob", "carol", "dave"};
    static constexpr int kW = 1028, kH = 744;
    static constexpr int kC = (kW - 51) / 2, kM = kH / 2;

    void SetUp() override
    {
        registerCommonCommands();
        CmJoinGameCmdOp::setProcessSeatForm(4);
        char folder[] = "/tmp/pig-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_shots = m_folder + "/shots";
        ::mkdir(m_shots.c_str(), 0700);
        // The key file gamed reads, and the same key for the harness's tickets.
        std::ofstream key(m_folder + "/ticket.key");
        const char* hex = "0123456789abcdef";
        for (size_t i = 0; i < servers::TicketKey::kSize; ++i) {
            uint8_t b = static_cast<uint8_t>(i * 11 + 3);
            key << hex[b >> 4] << hex[b & 15];
        }
        key.close();
        ::chmod((m_folder + "/ticket.key").c_str(), 0600);
        // Each client's output goes to a log of its own.
        m_wrapper = m_folder + "/pig.sh";
        std::ofstream w(m_wrapper);
        w << "#!/bin/sh\nexec \"" << PIG_PATH << "\" \"$@\" 2>>\"" << m_folder << "/$1.log\"\n";
        w.close();
        ::chmod(m_wrapper.c_str(), 0700);
        setenv("ATRIUM_AUTOPLAY", "1", 1);
        setenv("ATRIUM_MSGBOX", "auto", 1);
        setenv("ATRIUM_SHOT_DIR", m_shots.c_str(), 1);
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

    bool startGamed(const std::string& ruleMode, const std::string& botWaitMs)
    {
        m_port = e2e::freePort();
        std::vector<std::string> args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >" + m_folder + "/gamed.log 2>&1",
                                         GAMED_PATH, "--game", "pig", "--rule-mode", ruleMode, "--port",
                                         std::to_string(m_port), "--ticket-key", m_folder + "/ticket.key",
                                         "--bot-wait-ms", botWaitMs, "--bot-act-ms", "150", "--turn-seconds", "30",
                                         "--trick-pause-ms", "1500", "--next-hand-ms", "6000", "--seed", "7"};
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

    std::string clientLog(int i) { return e2e::readText(m_folder + "/" + kNames[i] + ".log"); }
    int handsOver(int i) { return e2e::occurrences(clientLog(i), "hand over"); }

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

    // The picture of the table while the player was about to follow: the own
    // hand face up (as many cards as the log says), the rivals' face-down
    // piles with their counts, the trick and the shown cards.
    void checkTrickPicture(int seat)
    {
        std::smatch m;
        std::string log = clientLog(seat);
        ASSERT_TRUE(std::regex_search(log, m, std::regex("pictured with (\\d+) cards in hand, (\\d+) in the trick")))
            << log;
        int cards = std::stoi(m[1]), inTrick = std::stoi(m[2]);
        ASSERT_GE(inTrick, 1);
        Picture pic;
        ASSERT_TRUE(pic.load(m_shots + "/" + kNames[seat] + "-trick.ppm"));
        ASSERT_EQ(pic.width, uint32_t(kW));
        ASSERT_EQ(pic.height, uint32_t(kH));
        // The own hand: cards fanned 16 pixels apart from its origin, light faces with their ranks.
        int left = kC - 70 - (cards > 13 ? (cards - 13) * 8 : 0), width = 16 * (cards - 1) + 71;
        EXPECT_GT(pic.bright(left, kH - 190, width, 94, 180), width * 94 / 2) << "own hand of " << cards;
        // Each rank strip holds ink: a dark or red mark in the visible 16 pixels of each card.
        int inked = 0;
        for (int i = 0; i < cards; ++i)
            inked += pic.bright(left + 16 * i, kH - 187, 15, 20, 180) < 15 * 20 - 20;
        EXPECT_EQ(inked, cards) << "legible ranks";
        // The rivals' piles: card backs with their counts written in white.
        const int piles[3][2] = {{155, 274}, {kW - 146, 274}, {kC + 30, 48}};
        for (const auto& p : piles) {
            EXPECT_GT(pic.marked(p[0], p[1], 71, 94), 71 * 94 / 2) << "pile at " << p[0];
            EXPECT_GT(pic.bright(p[0] + 15, p[1] + 25, 41, 44, 230), 20) << "count at " << p[0];
        }
        // The trick: at least one card face in the middle.
        int faces = 0;
        const int spots[4][2] = {{kC - 36, kM - 37}, {kC - 103, kM - 84}, {kC + 33, kM - 84}, {kC - 34, kM - 131}};
        for (const auto& s : spots)
            faces += pic.bright(s[0] + 5, s[1] + 5, 60, 84, 200) > 60 * 84 / 2;
        EXPECT_GE(faces, inTrick) << "trick cards";
    }

    std::string m_folder, m_shots, m_wrapper;
    uint16_t m_port = 0;
    pid_t m_gamed = -1;
    Seat m_seats[4];
};

TEST_F(PigTableE2e, FourClientsPlayAOneDeckHandToItsEnd)
{
    ASSERT_TRUE(startGamed("0", "600000"));
    for (int i = 0; i < 4; ++i)
        startSeat(i);
    ASSERT_TRUE(pumpUntil([&] {
        return m_seats[0].handsBegun >= 1 && m_seats[1].handsBegun >= 1 && m_seats[2].handsBegun >= 1
            && m_seats[3].handsBegun >= 1;
    }, 120000));
    for (Seat& s : m_seats)
        EXPECT_GE(s.joinsForwarded, 1);
    ASSERT_TRUE(pumpUntil([&] {
        return handsOver(0) >= 1 && handsOver(1) >= 1 && handsOver(2) >= 1 && handsOver(3) >= 1;
    }, 180000)) << clientLog(0);
    checkTrickPicture(0);
    // Somebody showed a scoring card (one deck deals all four): its small cards
    // stand in a shown pile of one of the pictures.
    int shown = 0;
    for (int seat = 0; seat < 4; ++seat) {
        Picture pic;
        if (!pic.load(m_shots + "/" + kNames[seat] + "-trick.ppm"))
            continue;
        const int piles[4][2] = {{kC + 131, kH - 235}, {164, 244}, {kW - 137, 244}, {kC + 39, 13}};
        for (const auto& p : piles)
            shown += pic.bright(p[0], p[1], 13, 22, 230) > 40;
    }
    EXPECT_GE(shown, 1) << "shown cards";
    // The result of the hand.
    Picture result;
    ASSERT_TRUE(result.load(m_shots + "/alice-handend-1.ppm"));
    EXPECT_GT(result.marked(0, 0, int(result.width), int(result.height)), 1000) << "result popup";
}

TEST_F(PigTableE2e, OneClientPlaysATwoDeckHandWithServerPlayers)
{
    ASSERT_TRUE(startGamed("1", "300"));
    startSeat(0);
    ASSERT_TRUE(pumpUntil([&] { return m_seats[0].handsBegun >= 1; }, 60000));
    ASSERT_TRUE(pumpUntil([&] { return handsOver(0) >= 1; }, 200000)) << clientLog(0);
    checkTrickPicture(0);
}

}

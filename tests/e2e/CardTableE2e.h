#pragma once
// What the whole-system tests of the card clients share: the real gamed on a
// loopback port and three real clients, each started by the pipe harness
// exactly as the lobby starts it, with the test policies on (take-over after
// the first decision, ready by itself, message boxes answered, table pictures
// written), and the pictures read back by their pixels.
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

namespace cardtable_e2e {

using namespace pipeharness;

// The logs, the counting and the free port of the card tables' shared helpers.
inline std::string readFile(const std::string& path) { return e2e::readText(path); }
using e2e::freePort;
using e2e::occurrences;
using e2e::Picture;

inline servers::TicketKey testKey()
{
    uint8_t bytes[servers::TicketKey::kSize];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(i * 13 + 5);
    return servers::TicketKey::fromBytes(bytes);
}

// One seat of the table: a lord program under the harness, with what it told the lobby.
struct Seat {
    std::unique_ptr<LobbyPipeHarness> harness;
    int handsBegun = 0;  // landlord: 3028 when a hand begins
    int tricksBegun = 0; // Crest: 3029 when the trick play begins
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
                tricksBegun += t->m_msgId == 3029;
                quitsDeclined += t->m_msgId == 2104;
            } else if (c.is(CmJoinGameCmdOp::runtimeClass())) {
                ++joinsForwarded;
            }
        }
    }
};

class CardTableE2e : public ::testing::Test {
protected:
    // game: gamed's --game; client: the program's path; seed: the deals.
    CardTableE2e(std::string game, std::string client, uint64_t seed = 11)
        : m_game(std::move(game)), m_client(std::move(client)), m_seed(seed)
    {
    }

    static constexpr uint32_t kUsers[3] = {101, 102, 103};
    static constexpr const char* kNames[3] = {"alice", "bob", "carol"};

    void SetUp() override
    {
        registerCommonCommands();
        CmJoinGameCmdOp::setProcessSeatForm(4);
        std::string pattern = "/tmp/" + m_game + "-e2e-XXXXXX";
        std::vector<char> folder(pattern.begin(), pattern.end());
        folder.push_back(0);
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder.data();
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
        m_wrapper = m_folder + "/" + m_game + ".sh";
        std::ofstream w(m_wrapper);
        w << "#!/bin/sh\nexec \"" << m_client << "\" \"$@\" 2>>\"" << m_folder << "/$1.log\"\n";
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
                                         GAMED_PATH, "--game", m_game, "--port", std::to_string(m_port),
                                         "--ticket-key", m_folder + "/ticket.key", "--bot-wait-ms", "600000",
                                         "--bot-act-ms", "500", "--turn-seconds", "30", "--next-hand-ms", "6000",
                                         "--seed", std::to_string(m_seed)};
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

    std::string m_game, m_client;
    uint64_t m_seed;
    std::string m_folder, m_shots, m_wrapper;
    uint16_t m_port = 0;
    pid_t m_gamed = -1;
    Seat m_seats[3];
};

}

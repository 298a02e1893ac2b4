#pragma once
// A whole-system run of one card game: a temporary folder with the packages
// (written by assetgen's code), the servers' ticket key, the real gamed on a
// free loopback port, and the game's clients started by the pipe harness
// exactly as the lobby starts them, with the test policies on (take-over
// after the first decision, ready by itself, message boxes answered, table
// pictures written). Each client's output goes to "<login>.log".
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
#include <string>
#include <sys/stat.h>
#include <vector>

namespace e2e {

inline uint8_t keyByte(size_t i) { return static_cast<uint8_t>(i * 13 + 5); }

inline servers::TicketKey runKey()
{
    uint8_t bytes[servers::TicketKey::kSize];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = keyByte(i);
    return servers::TicketKey::fromBytes(bytes);
}

// One seat of the table: a client under the harness, with what it told the lobby.
struct ClientSeat {
    std::unique_ptr<pipeharness::LobbyPipeHarness> harness;
    int handsBegun = 0;
    int joinsForwarded = 0;
    int quitsDeclined = 0;
    bool closed = false;

    void pump()
    {
        if (!harness || closed)
            return;
        for (;;) {
            pipeharness::ClientCommand c;
            pipeharness::NextResult r = harness->next(c, 0);
            if (r == pipeharness::NextResult::Closed) {
                closed = true;
                return;
            }
            if (r != pipeharness::NextResult::Command)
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

class CardTableRun : public ::testing::Test {
protected:
    // The folder, the key, the client's wrapper and the test policies; then
    // the run works in the folder, where the programs read their packages.
    void prepare(const std::string& tag, const std::string& clientPath, size_t seats)
    {
        registerCommonCommands();
        CmJoinGameCmdOp::setProcessSeatForm(4);
        m_seats.resize(seats);
        std::string pattern = "/tmp/" + tag + "-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_shots = m_folder + "/shots";
        ::mkdir(m_shots.c_str(), 0700);
        // The key file gamed reads, and the same key for the harness's tickets.
        std::ofstream key(m_folder + "/ticket.key");
        const char* hex = "0123456789abcdef";
        for (size_t i = 0; i < servers::TicketKey::kSize; ++i)
            key << hex[keyByte(i) >> 4] << hex[keyByte(i) & 15];
        key.close();
        ::chmod((m_folder + "/ticket.key").c_str(), 0600);
        m_wrapper = m_folder + "/" + tag + ".sh";
        std::ofstream w(m_wrapper);
        w << "#!/bin/sh\nexec \"" << clientPath << "\" \"$@\" 2>>\"" << m_folder << "/$1.log\"\n";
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
        for (ClientSeat& s : m_seats)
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

    // gamed for the game with the options; true once it accepts connections.
    bool startGamed(const std::string& game, const std::vector<std::string>& options)
    {
        m_port = freePort();
        std::vector<std::string> args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >" + m_folder + "/gamed.log 2>&1",
                                         GAMED_PATH, "--game", game, "--port", std::to_string(m_port),
                                         "--ticket-key", m_folder + "/ticket.key"};
        args.insert(args.end(), options.begin(), options.end());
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

    void startSeat(size_t i, const char* login, uint32_t userId)
    {
        pipeharness::HarnessOptions o;
        o.clientPath = m_wrapper;
        o.loginName = login;
        o.userId = userId;
        o.serverAddress = platform::net::loopbackAddress();
        o.serverPort = m_port;
        o.tableId = 1;
        o.seatIndex = static_cast<uint32_t>(i);
        m_seats[i] = ClientSeat{};
        m_seats[i].harness = std::make_unique<pipeharness::LobbyPipeHarness>(runKey());
        std::string error;
        ASSERT_TRUE(m_seats[i].harness->start(o, error)) << error;
    }

    std::string clientLog(const char* login) { return readText(m_folder + "/" + login + ".log"); }

    // Drains every seat until done() holds; false when the time ran out.
    template <class Done>
    bool pumpUntil(Done done, int timeoutMs)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            for (ClientSeat& s : m_seats)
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
    std::vector<ClientSeat> m_seats;
};

}

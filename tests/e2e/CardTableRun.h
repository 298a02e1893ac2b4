#pragma once
// Whole-system runs of a card client: the real gamed (GamedRun) and the
// client programs' test variants (tests/e2e/drivers: the shipped body driven
// from the environment), each started by the pipe harness as the lobby starts it,
// with the test policies on (take-over after the first decision, ready by
// itself, message boxes answered, table pictures written, short pauses), the packages
// written by assetgen in the working folder, and each client's output in a log
// of its own ("<login>.log").
#include "GamedRun.h"
#include "LobbyPipeHarness.h"
#include "BasePackageCopy.h"
#include "TablePicture.h"

#include "foundation/commands/CommonCommands.h"
#include "platform/os/Net.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <sys/stat.h>

namespace e2e {

// One seat: a client under the harness, with the notices it sent the lobby.
struct ClientSeat {
    std::unique_ptr<pipeharness::LobbyPipeHarness> harness;
    std::vector<uint32_t> notices;
    int joinsForwarded = 0;
    int quitsSent = 0; // the client told the lobby it leaves the table
    bool closed = false;

    int noticed(uint32_t code) const { return static_cast<int>(std::count(notices.begin(), notices.end(), code)); }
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
            if (c.is(CmThrownMsg::runtimeClass()))
                notices.push_back(static_cast<CmThrownMsg*>(c.command.get())->m_msgId);
            else if (c.is(CmJoinGameCmdOp::runtimeClass()))
                ++joinsForwarded;
            else if (c.is(CmQuitGame::runtimeClass()))
                ++quitsSent;
        }
    }
};

// Where a seat's name (and what stands under it) is written on a table picture.
struct NameBox {
    const char* seat;
    int x, y, w, h;
};

// Every seat's name is whole on the picture: its white letters are there and
// nothing warm (an effect's ring, a panel) lies over the box.
inline void expectNamesWhole(const Picture& picture, std::initializer_list<NameBox> boxes)
{
    for (const NameBox& b : boxes) {
        SCOPED_TRACE(b.seat);
        EXPECT_GT(picture.bright(b.x, b.y, b.w, b.h), 30) << "name letters";
        EXPECT_EQ(picture.warm(b.x, b.y, b.w, b.h), 0) << "covered name";
    }
}

class CardTableRun : public GamedRun {
protected:
    // The tables' own pauses (deal steps, a finished trick shown, the wait
    // before playing by itself) at this share.
    static constexpr const char* kPausePercent = "20";

    // program: the client's path; seatForm: the seats of the game's join reply;
    // names: the seats' login names.
    void setUpClients(const std::string& program, uint32_t seatForm, std::vector<std::string> names)
    {
        registerCommonCommands();
        CmJoinGameCmdOp::setProcessSeatForm(seatForm);
        m_names = std::move(names);
        m_seats.resize(m_names.size());
        m_shots = m_folder + "/shots";
        ::mkdir(m_shots.c_str(), 0700);
        m_wrapper = m_folder + "/client.sh";
        std::ofstream w(m_wrapper);
        w << "#!/bin/sh\nexec \"" << program << "\" \"$@\" 2>>\"" << m_folder << "/$1.log\"\n";
        w.close();
        ::chmod(m_wrapper.c_str(), 0700);
        setenv("ATRIUM_AUTOPLAY", "1", 1);
        setenv("ATRIUM_MSGBOX", "auto", 1);
        setenv("ATRIUM_SHOT_DIR", m_shots.c_str(), 1);
        setenv("ATRIUM_PAUSE_PERCENT", kPausePercent, 1);
        std::string error;
        ASSERT_TRUE(testsupport::copyBasePackage(m_folder, &error)) << error;
        ASSERT_EQ(::chdir(m_folder.c_str()), 0);
    }

    void TearDown() override
    {
        // Every client is asked to end first, so their exits overlap.
        for (ClientSeat& s : m_seats)
            if (s.harness)
                s.harness->terminate();
        for (ClientSeat& s : m_seats)
            s.harness.reset();
        if (::chdir("/") != 0)
            std::fprintf(stderr, "cannot leave %s\n", m_folder.c_str());
        if (HasFailure() || std::getenv("E2E_KEEP")) {
            // What the programs wrote, for the one who looks into it (E2E_KEEP keeps it always).
            std::string kept = m_folder + "-kept";
            std::system(("cp -r " + m_folder + " " + kept).c_str());
            std::fprintf(stderr, "kept %s\n", kept.c_str());
        }
        GamedRun::TearDown();
    }

    // Starts (or starts again) seat i's client; the seat's notices start over.
    // A key other than the servers' signs a ticket the server refuses.
    void startSeat(size_t i, uint32_t userId, const std::string& launchParameter = "",
                   const servers::TicketKey* key = nullptr)
    {
        pipeharness::HarnessOptions o;
        o.clientPath = m_wrapper;
        o.loginName = m_names[i];
        o.launchParameter = launchParameter;
        o.userId = userId;
        o.serverAddress = platform::net::loopbackAddress();
        o.serverPort = m_port;
        o.tableId = 1;
        o.seatIndex = static_cast<uint32_t>(i);
        m_seats[i] = ClientSeat{};
        m_seats[i].harness = std::make_unique<pipeharness::LobbyPipeHarness>(key ? *key : *m_key);
        std::string error;
        ASSERT_TRUE(m_seats[i].harness->start(o, error)) << error;
    }

    std::string clientLog(size_t i) { return readFile(m_folder + "/" + m_names[i] + ".log"); }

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
    // Alice's picture of her first hand's result, once written (the program
    // waits up to 20 s for the popup to show its records, longer on a loaded
    // machine): a table of figures stands on it.
    void expectResultPictured()
    {
        Picture result;
        ASSERT_TRUE(pumpUntil([&] { return result.load(m_shots + "/alice-handend-1.ppm"); }, 90000));
        EXPECT_GT(result.marked(0, 0, int(result.width), int(result.height)), 1000) << "result popup";
    }
    bool everySeatNoticed(uint32_t code, int times) const
    {
        return std::all_of(m_seats.begin(), m_seats.end(), [&](const ClientSeat& s) { return s.noticed(code) >= times; });
    }

    std::string m_shots, m_wrapper;
    std::vector<std::string> m_names;
    std::vector<ClientSeat> m_seats;
};

}

// Whole system: the real gamed hosting sevens on a loopback port and four real
// ladder programs, each started by the pipe harness as the lobby starts it
// (login name, domain token, pipe ends), with the test policies on (take-over
// after the first decision, ready by itself, message boxes answered, table
// pictures written). They play two whole hands; the board with its suit
// columns and the hand's end are checked by their pixels.
#include "GamedRun.h"
#include "LobbyPipeHarness.h"
#include "SceneAssets.h"
#include "TablePicture.h"

#include "foundation/commands/CommonCommands.h"
#include "platform/os/Net.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

using namespace pipeharness;

namespace {

constexpr uint32_t kGameStarts = 3030;
constexpr uint32_t kHandEnds = 3031;

struct Seat {
    std::unique_ptr<LobbyPipeHarness> harness;
    int handsBegun = 0;
    int handsEnded = 0;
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
            if (c.is(CmThrownMsg::runtimeClass())) {
                auto* t = static_cast<CmThrownMsg*>(c.command.get());
                handsBegun += t->m_msgId == kGameStarts;
                handsEnded += t->m_msgId == kHandEnds;
            } else if (c.is(CmJoinGameCmdOp::runtimeClass())) {
                ++joinsForwarded;
            }
        }
    }
};

class LadderTableE2e : public e2e::GamedRun {
protected:
    static constexpr uint32_t kUsers[4] = {201, 202, 203, 204};
    static constexpr const char* kNames[4] = {"alice", "bob", "carol", "dave"};

    void SetUp() override
    {
        GamedRun::SetUp();
        registerCommonCommands();
        CmJoinGameCmdOp::setProcessSeatForm(10);
        m_shots = m_folder + "/shots";
        ::mkdir(m_shots.c_str(), 0700);
        m_wrapper = m_folder + "/ladder.sh";
        std::ofstream w(m_wrapper);
        w << "#!/bin/sh\nexec \"" << LADDER_PATH << "\" \"$@\" 2>>\"" << m_folder << "/$1.log\"\n";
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
        if (::chdir("/") != 0)
            std::fprintf(stderr, "cannot leave %s\n", m_folder.c_str());
        if (HasFailure()) {
            // Keep what the programs wrote for the one who looks into it.
            std::string kept = m_folder + "-kept";
            std::system(("cp -r " + m_folder + " " + kept).c_str());
            std::fprintf(stderr, "kept %s\n", kept.c_str());
        }
        GamedRun::TearDown();
    }

    void startSeat(int i)
    {
        HarnessOptions o;
        o.clientPath = m_wrapper;
        o.loginName = kNames[i];
        o.launchParameter = "3"; // the domain token
        o.userId = kUsers[i];
        o.serverAddress = platform::net::loopbackAddress();
        o.serverPort = m_port;
        o.tableId = 1;
        o.seatIndex = static_cast<uint32_t>(i);
        m_seats[i].harness = std::make_unique<LobbyPipeHarness>(*m_key);
        std::string error;
        ASSERT_TRUE(m_seats[i].harness->start(o, error)) << error;
    }

    std::string clientLog(int i) { return e2e::readFile(m_folder + "/" + kNames[i] + ".log"); }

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

    bool allSeats(int Seat::*field, int atLeast)
    {
        for (Seat& s : m_seats)
            if (s.*field < atLeast)
                return false;
        return true;
    }

    std::string m_shots, m_wrapper;
    Seat m_seats[4];
};

TEST_F(LadderTableE2e, FourClientsPlayWholeHandsAndShowTheBoard)
{
    ASSERT_TRUE(startGamed("ladder", {"--bot-wait-ms", "600000", "--bot-act-ms", "100", "--turn-seconds", "20",
                                      "--next-hand-ms", "3000", "--seed", "21"}));
    for (int i = 0; i < 4; ++i)
        startSeat(i);
    ASSERT_TRUE(pumpUntil([&] { return allSeats(&Seat::handsBegun, 1); }, 120000)) << clientLog(0);
    for (Seat& s : m_seats)
        EXPECT_GE(s.joinsForwarded, 1);
    // Two hands played to their end by every client.
    ASSERT_TRUE(pumpUntil([&] { return allSeats(&Seat::handsEnded, 2); }, 180000)) << clientLog(0);
    // No client ever offered a card the rules refuse. (A taken-over client's
    // own move may come after the server played the turn for it: that one is
    // refused as out of turn, harmlessly.)
    std::string served = e2e::readFile(m_logPath);
    for (const char* wrong : {"card cannot be laid", "card not held", "face-down card while one can be laid",
                              "move named another user"})
        EXPECT_EQ(served.find(wrong), std::string::npos) << wrong;

    const int w = 1028, h = 744, c = (w - 51) / 2;
    e2e::TablePicture board;
    ASSERT_TRUE(board.load(m_shots + "/alice-board.ppm"));
    ASSERT_EQ(board.width, uint32_t(w));
    ASSERT_EQ(board.height, uint32_t(h));
    // The four suit columns, king at the top: at least 16 cards lie on them,
    // each showing a light strip of 18 rows (the lowest of a column whole).
    const int columnX[4] = {c - 200, c - 90, c + 20, c + 129};
    int light = 0, columnsUsed = 0;
    for (int x : columnX) {
        int n = board.bright(x, h / 2 - 180, 71, 12 * 18 + 94, 200);
        light += n;
        columnsUsed += n > 71 * 18 / 2;
    }
    EXPECT_GT(light, 16 * 71 * 18 / 2) << "cards on the board";
    EXPECT_GE(columnsUsed, 2);
    // Hearts and diamonds on the board are printed red.
    EXPECT_GT(board.red(columnX[1], h / 2 - 180, 71, 12 * 18 + 94) + board.red(columnX[3], h / 2 - 180, 71, 12 * 18 + 94),
              20);
    // The own hand (fewer cards by now) and the seat panels around the table.
    // (dimmed under the take-over overlay, so counted as drawn, not as white)
    EXPECT_GT(board.marked(c - 86, h - 175, 71, 94), 71 * 94 * 2 / 3) << "own hand";
    EXPECT_GT(board.marked(8, 218, 129, 166), 2000) << "previous seat's panel";

    e2e::TablePicture result;
    ASSERT_TRUE(result.load(m_shots + "/alice-handend-1.ppm"));
    EXPECT_GT(result.marked(0, 0, int(result.width), int(result.height)), 1000) << "result popup";
}

}

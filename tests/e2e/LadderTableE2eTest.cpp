// Whole system: the real gamed hosting sevens on a loopback port and four real
// ladder programs, each started by the pipe harness as the lobby starts it
// (login name, domain token, pipe ends), with the test policies on (take-over
// after the first decision, ready by itself, message boxes answered, table
// pictures written). They play two whole hands; the board with its suit
// columns and the hand's end are checked by their pixels.
#include "CardTableRun.h"

namespace {

constexpr uint32_t kGameStarts = 3030;
constexpr uint32_t kHandEnds = 3031;

class LadderTableE2e : public e2e::CardTableRun {
protected:
    void SetUp() override
    {
        GamedRun::SetUp();
        // The tables' own pauses (deal steps, shakes, the wait before playing by itself) at a fifth.
        setenv("ATRIUM_PAUSE_PERCENT", "20", 1);
        setUpClients(LADDER_PATH, 10, {"alice", "bob", "carol", "dave"});
    }
    void TearDown() override
    {
        // Every client asked to end at once: they shut down side by side, not one after another.
        for (e2e::ClientSeat& s : m_seats)
            if (s.harness)
                s.harness->terminate();
        unsetenv("ATRIUM_PAUSE_PERCENT");
        CardTableRun::TearDown();
    }
};

TEST_F(LadderTableE2e, FourClientsPlayWholeHandsAndShowTheBoard)
{
    ASSERT_TRUE(startGamed("ladder", {"--bot-wait-ms", "600000", "--bot-act-ms", "100", "--turn-seconds", "20",
                                      "--next-hand-ms", "1000", "--seed", "21"}));
    for (size_t i = 0; i < 4; ++i)
        startSeat(i, 201 + static_cast<uint32_t>(i), "3"); // the domain token
    ASSERT_TRUE(pumpUntil([&] { return everySeatNoticed(kGameStarts, 1); }, 120000)) << clientLog(0);
    for (const e2e::ClientSeat& s : m_seats)
        EXPECT_GE(s.joinsForwarded, 1);
    // Two hands played to their end by every client.
    ASSERT_TRUE(pumpUntil([&] { return everySeatNoticed(kHandEnds, 2); }, 180000)) << clientLog(0);
    // No client ever offered a card the rules refuse. (A taken-over client's
    // own move may come after the server played the turn for it: that one is
    // refused as out of turn, harmlessly.)
    std::string served = e2e::readFile(m_logPath);
    for (const char* wrong : {"card cannot be laid", "card not held", "face-down card while one can be laid",
                              "move named another user"})
        EXPECT_EQ(served.find(wrong), std::string::npos) << wrong;

    const int w = 1028, h = 744, c = (w - 51) / 2;
    e2e::Picture board;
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

    expectResultPictured();
}

}

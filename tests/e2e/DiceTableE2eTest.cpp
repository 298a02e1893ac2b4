// Whole system: the real gamed hosting dice on a loopback port and two real
// dice programs started by the pipe harness as the lobby starts them, with the
// test policies on (each bids or opens by itself, ready by itself, message
// boxes answered, table pictures written). They play whole hands; the table
// after an open, both players' dice shown by the dice movies, is checked by
// its pixels.
#include "CardTableRun.h"

namespace {

class DiceTableE2e : public e2e::CardTableRun {
protected:
    void SetUp() override
    {
        GamedRun::SetUp();
        setUpClients(DICE_PATH, 4, {"alice", "bob"});
    }
    int handsOver(size_t i) { return e2e::occurrences(clientLog(i), "hand over"); }
};

TEST_F(DiceTableE2e, TwoClientsPlayWholeHandsAndShowTheDiceAfterTheOpen)
{
    ASSERT_TRUE(startGamed("dice", {"--bot-wait-ms", "600000", "--turn-seconds", "20", "--next-hand-ms", "2000",
                                    "--seed", "5"}));
    startSeat(0, 301);
    startSeat(1, 302);
    ASSERT_TRUE(pumpUntil([&] { return handsOver(0) >= 2 && handsOver(1) >= 2; }, 120000)) << clientLog(0);
    for (const e2e::ClientSeat& s : m_seats)
        EXPECT_GE(s.joinsForwarded, 1);
    // Every move a client made was a legal one.
    std::string served = e2e::readFile(m_logPath);
    for (const char* wrong : {"bid outside", "does not raise", "open with no bid", "not the player's turn",
                              "move named another user"})
        EXPECT_EQ(served.find(wrong), std::string::npos) << wrong;

    const int w = 1028, h = 744, c = (w - 54) / 2;
    e2e::Picture end;
    ASSERT_TRUE(end.load(m_shots + "/alice-handend.ppm"));
    ASSERT_EQ(end.width, uint32_t(w));
    // Both rows of five dice, light faces with their pips.
    const int rowX = c - 110, rowW = 5 * 50;
    int own = end.bright(rowX, h - 193, rowW, 34, 200), other = end.bright(rowX, 148, rowW, 34, 200);
    EXPECT_GT(own, 5 * 34 * 34 / 2) << "own dice";
    EXPECT_GT(other, 5 * 34 * 34 / 2) << "the other player's dice";
    // The pips are dark (or red for a one) on the faces.
    EXPECT_GT(end.marked(rowX, 148, rowW, 34) - other, 5 * 20) << "pips";
    // Each row lies on the dice movie's dark tray, seen in the four gaps between the dice.
    for (int rowY : {h - 193, 148}) {
        int tray = 0;
        for (int gap = 0; gap < 4; ++gap)
            tray += end.near(rowX + 34 + 50 * gap, rowY, 16, 34, 0x3A2614, 12);
        EXPECT_GT(tray, 4 * 16 * 34 / 2) << "the tray under the row at " << rowY;
    }
}

}

// Whole system: the real gamed hosting pig tables on a loopback port and real
// pig programs, each started by the pipe harness exactly as the lobby starts
// it, with the test policies on (take-over after the first decision, ready by
// itself, message boxes answered, table pictures written, the table's pauses
// short). Four programs play a hand to its end, with one deck and with two.
// The pictures are checked by their pixels.
#include "CardTableRun.h"

#include <regex>

using e2e::Picture;

constexpr uint32_t kHandBegins = 3028;

namespace {

class PigTableE2e : public e2e::CardTableRun {
protected:
    static constexpr uint32_t kUsers[4] = {101, 102, 103, 104};
    static constexpr const char* kNames[4] = {"alice", "bob", "carol", "dave"};
    static constexpr int kW = 1028, kH = 744;
    static constexpr int kC = (kW - 51) / 2, kM = kH / 2;

    void SetUp() override
    {
        GamedRun::SetUp();
        setUpClients(PIG_PATH, 4, {kNames[0], kNames[1], kNames[2], kNames[3]});
    }

    // The server allows for the clients' trick pause: 1500 ms at the runner's share.
    bool startGamed(const std::string& ruleMode)
    {
        return CardTableRun::startGamed("pig", {"--rule-mode", ruleMode, "--bot-wait-ms", "600000", "--bot-act-ms",
                                                "150", "--turn-seconds", "30", "--trick-pause-ms", "300",
                                                "--next-hand-ms", "6000", "--seed", "7"});
    }
    // All four programs begin a hand, forward their join, and end the hand.
    void playOneHand()
    {
        for (int i = 0; i < 4; ++i)
            startSeat(i);
        ASSERT_TRUE(pumpUntil([&] { return everySeatNoticed(kHandBegins, 1); }, 120000));
        for (e2e::ClientSeat& s : m_seats)
            EXPECT_GE(s.joinsForwarded, 1);
        ASSERT_TRUE(pumpUntil([&] {
            return handsOver(0) >= 1 && handsOver(1) >= 1 && handsOver(2) >= 1 && handsOver(3) >= 1;
        }, 180000)) << clientLog(0);
    }
    void startSeat(int i) { CardTableRun::startSeat(static_cast<size_t>(i), kUsers[i]); }
    int handsOver(int i) { return e2e::occurrences(clientLog(i), "hand over"); }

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
        int left = kC - 70, width = 16 * (cards - 1) + 71;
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
        // Every seat is filled: each name, honour and wealth stands whole on its panel,
        // white letters, not a white card face over them.
        e2e::expectNamesWhole(pic, {{"own", kC - 192, kH - 167, 110, 46}, {"left", 24, 317, 110, 46},
                                    {"right", kW - 277, 317, 110, 46}, {"across", kC - 101, 86, 110, 46}});
        EXPECT_LT(pic.bright(kC - 192, kH - 167, 110, 46, 230), 110 * 46 / 4) << "own labels under the hand";
        // The trick: at least one card face in the middle.
        int faces = 0;
        const int spots[4][2] = {{kC - 36, kM - 37}, {kC - 103, kM - 84}, {kC + 33, kM - 84}, {kC - 34, kM - 131}};
        for (const auto& s : spots)
            faces += pic.bright(s[0] + 5, s[1] + 5, 60, 84, 200) > 60 * 84 / 2;
        EXPECT_GE(faces, inTrick) << "trick cards";
    }

};

TEST_F(PigTableE2e, FourClientsPlayAOneDeckHandToItsEnd)
{
    ASSERT_TRUE(startGamed("0"));
    playOneHand();
    if (HasFatalFailure())
        return;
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
    // The result of the hand, once its picture is written.
    expectResultPictured();
}

TEST_F(PigTableE2e, FourClientsPlayATwoDeckHandToItsEnd)
{
    ASSERT_TRUE(startGamed("1"));
    playOneHand();
    if (HasFatalFailure())
        return;
    // 26 cards a seat: the own hand's two rows and the rivals' piles.
    checkTrickPicture(0);
    expectResultPictured();
}

}

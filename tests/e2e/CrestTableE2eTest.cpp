// Whole system: the real gamed hosting Crest tables on a loopback port and
// three real crest programs, each started by the pipe harness as the lobby
// starts it, with take-over after the first decision. They play whole deals
// to their ends; the pictures one of them wrote are checked by their pixels:
// its own six cards, the rivals' stacks with their counts, the decision
// buttons, the standing play, and at the end the opened hands and the result.
#include "CardTableRun.h"

#include "CrestArt.h"

using e2e::occurrences;
using e2e::Picture;

namespace {

constexpr uint32_t kTricksBegin = 3029;

class CrestTableE2e : public e2e::CardTableRun {
protected:
    static constexpr uint32_t kUsers[3] = {101, 102, 103};

    void SetUp() override
    {
        GamedRun::SetUp();
        setUpClients(CREST_PATH, 4, {"alice", "bob", "carol"});
    }
    bool startGamed()
    {
        return CardTableRun::startGamed("crest", {"--bot-wait-ms", "600000", "--bot-act-ms", "500", "--turn-seconds",
                                                  "30", "--next-hand-ms", "6000", "--seed", "7"});
    }
    void startSeat(int i) { CardTableRun::startSeat(static_cast<size_t>(i), kUsers[i]); }
    int dealsOver(int i) { return occurrences(clientLog(i), "deal over"); }
};

// Reddish: the Crest felt rather than the landlord's green.
bool crestFelt(uint32_t rgb)
{
    int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return r > g + 40 && r > b + 20;
}

TEST_F(CrestTableE2e, ThreeClientsPlayWholeDealsUnderTakeOver)
{
    ASSERT_TRUE(startGamed());
    for (int i = 0; i < 3; ++i)
        startSeat(i);
    // Two deals end for everyone.
    ASSERT_TRUE(pumpUntil([&] { return dealsOver(0) >= 2 && dealsOver(1) >= 2 && dealsOver(2) >= 2; }, 240000))
        << clientLog(0);
    for (e2e::ClientSeat& s : m_seats) {
        EXPECT_GE(s.joinsForwarded, 1);
        EXPECT_FALSE(s.closed);
    }
    EXPECT_GE(m_seats[0].noticed(kTricksBegin) + m_seats[1].noticed(kTricksBegin), 1) << "no deal reached its trick play";

    Picture mid;
    ASSERT_TRUE(mid.load(m_shots + "/alice-midhand.ppm"));
    ASSERT_EQ(mid.width, 1028u);
    ASSERT_EQ(mid.height, 744u);
    const int h = 744, c = (1028 - 54) / 2;
    uint32_t felt = mid.rgb[size_t(450) * mid.width + 150];
    EXPECT_TRUE(crestFelt(felt)) << std::hex << felt;
    // The own six cards face up: light card faces across the row.
    EXPECT_GT(mid.bright(c - 92, h - 201, 20 * 5 + 87, 114, 180), (20 * 5 + 87) * 114 / 3) << "own hand";
    // The rivals' face-down stacks with their counts in white.
    EXPECT_GT(mid.bright(219, 69, 87, 130), 30) << "left count";
    EXPECT_GT(mid.bright(1028 - 87 - 273, 69, 87, 130), 30) << "right count";
    // Every seat is filled: each name, honour and wealth stands whole under its picture.
    e2e::expectNamesWhole(mid, {{"carol", 90, 178, 125, 45}, {"bob", 1028 - 231, 178, 180, 45},
                                {"alice", c - 288, h - 122, 190, 45}});
    // A decision was offered: its bar of buttons above the own hand.
    EXPECT_GT(mid.marked(c - 121, h - 305, 242, 62), 1500) << "decision buttons";

    // A play that stood, in one of the three played rows.
    Picture standing;
    ASSERT_TRUE(standing.load(m_shots + "/alice-standing.ppm"));
    int played = std::max({standing.bright(c - 44, h - 330, 87, 114, 180), standing.bright(219, 240, 87, 114, 180),
                           standing.bright(1028 - 87 - 273, 240, 87, 114, 180)});
    EXPECT_GT(played, 87 * 114 / 3) << "standing play";

    Picture end;
    ASSERT_TRUE(end.load(m_shots + "/alice-handend.ppm"));
    expectResultPictured();
}

}

// The dice table dialog and its bid panel against scripted server commands.
#include "dice/client/CDiceView.h"
#include "dice/commands/DiceCommands.h"

#include "CardTableFixture.h"

#include "ui/controls/CuButton.h"
#include "ui/controls/CuStatic.h"

#include <gtest/gtest.h>

namespace {

using dice::CMainDialog;
using dice::DiceControlPanel;

constexpr uint32_t kOwn = 301, kOther = 302;

class DiceTableTest : public cardtest::CardTableFixture<dice::CDiceView> {
protected:
    void SetUp() override
    {
        openTable(kOwn, &dice::registerDiceCommands, 4);
        joinAndSeat({kOwn, kOther});
    }

    DiceControlPanel& panel() { return table().bidPanel(); }
    bool enabled(CuButton* b) { return b && b->GetEnabled(); }
    std::vector<uint32_t> offeredCounts()
    {
        std::vector<uint32_t> out;
        for (uint32_t c = 2; c <= 10; ++c)
            if (enabled(panel().countButton(c)))
                out.push_back(c);
        return out;
    }
    std::vector<uint32_t> offeredFaces()
    {
        std::vector<uint32_t> out;
        for (uint32_t f = 1; f <= 6; ++f)
            if (enabled(panel().faceButton(f)))
                out.push_back(f);
        return out;
    }
    void press(int32_t id) { table().OnGUIEvent(CU_EVENT_BUTTON_CLICKED, id, nullptr, nullptr); }

    // A hand: own dice 1 1 3 4 6, the other's hidden, firstId bids first.
    void start(uint32_t firstId)
    {
        dice::CgDiceStart s;
        s.m_state.players[0].userId = kOwn;
        s.m_state.players[1].userId = kOther;
        const uint8_t faces[5] = {1, 1, 3, 4, 6};
        for (int i = 0; i < 5; ++i)
            s.m_state.players[0].dice[i].face = faces[i];
        s.m_state.players[1].flag = 1;
        s.m_state.players[firstId == kOwn ? 0 : 1].turnState = dice::kTurnToAct;
        s.m_state.nextActor = firstId;
        s.m_state.baseStake = 100;
        deliver(s);
        advance(5600); // the shaking, then the reveal
    }
    void bid(uint32_t user, uint32_t count, uint32_t face)
    {
        dice::CgDiceGuess g;
        g.m_userId = user, g.m_count = count, g.m_face = face;
        deliver(g);
    }
};

TEST_F(DiceTableTest, ThePanelOffersOnlyRaises)
{
    struct Row {
        const char* name;
        uint32_t count, face;        // the last bid
        std::vector<uint32_t> counts; // counts offered
        uint32_t chosen;              // a count chosen then
        std::vector<uint32_t> faces;  // faces offered for it
    } rows[] = {
        {"after 5 sixes", 5, 6, {6, 7, 8, 9, 10}, 6, {1, 2, 3, 4, 5, 6}},
        {"after 5 threes", 5, 3, {5, 6, 7, 8, 9, 10}, 5, {4, 5, 6}},
        {"after 5 threes, a higher count", 5, 3, {5, 6, 7, 8, 9, 10}, 6, {1, 2, 3, 4, 5, 6}},
        {"after 10 sixes", 10, 6, {}, 0, {}},
        {"after 2 threes", 2, 3, {2, 3, 4, 5, 6, 7, 8, 9, 10}, 2, {4, 5, 6}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        panel().setLastBid(row.count, row.face);
        EXPECT_EQ(offeredCounts(), row.counts);
        if (row.chosen) {
            panel().OnButton(DiceControlPanel::kFirstCountId + static_cast<int32_t>(row.chosen) - 2);
            EXPECT_EQ(offeredFaces(), row.faces);
        }
    }
    panel().reset();
    EXPECT_EQ(panel().selectedFace(), 0u);
    EXPECT_EQ(panel().selectedCount(), 0u);
}

TEST_F(DiceTableTest, BidsAreSentOnlyWhenTheyRaise)
{
    start(kOther);
    bid(kOther, 5, 3);
    EXPECT_TRUE(table().myTurn);
    EXPECT_TRUE(table().button(CMainDialog::IdOpen)->GetVisible());
    // The pot: 100 for the start and 2 × 100 for a bid of five, shown twice over.
    EXPECT_EQ(table().label(CMainDialog::IdPot)->GetText(), u"600");
    EXPECT_EQ(table().label(CMainDialog::IdStake)->GetText(), u"200");

    // A face chosen, then a count that the face no longer raises: nothing is sent.
    press(DiceControlPanel::kFirstCountId + 4); // 6
    press(DiceControlPanel::kFirstFaceId + 1);  // twos: 6 twos raises 5 threes
    press(DiceControlPanel::kFirstCountId + 3); // 5: 5 twos does not
    EXPECT_TRUE(enabled(panel().bidButton()));
    press(DiceControlPanel::kBidId);
    EXPECT_TRUE(sentOf<dice::CgDiceGuess>(received()).empty());
    // A raise goes, and pressing twice before the echo sends it twice (the server refuses the second).
    press(DiceControlPanel::kFirstFaceId + 3); // 5 fours
    press(DiceControlPanel::kBidId);
    press(DiceControlPanel::kBidId);
    auto sent = sentOf<dice::CgDiceGuess>(received());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->m_count, 5u);
    EXPECT_EQ(sent[0]->m_face, 4u);
    EXPECT_EQ(sent[0]->m_userId, kOwn);
    // The echo moves the turn to the other player.
    bid(kOwn, 5, 4);
    EXPECT_FALSE(table().myTurn);
    EXPECT_FALSE(table().button(CMainDialog::IdOpen)->GetVisible());
}

TEST_F(DiceTableTest, OwnDiceShowAfterTheShakingAndAllTenAfterTheOpen)
{
    start(kOwn);
    auto own = table().shownDice(CMainDialog::Own);
    EXPECT_EQ(own, (std::array<uint32_t, 5>{1, 1, 3, 4, 6}));
    EXPECT_EQ(table().shownDice(CMainDialog::Other), (std::array<uint32_t, 5>{}));
    bid(kOwn, 4, 3);
    dice::CgDiceOpen open;
    open.m_userId = kOther;
    deliver(open);
    // The server's resolved state opens the other player's dice.
    dice::CgCurGameInfo reveal;
    reveal.m_state = table().state();
    const uint8_t faces[5] = {2, 2, 5, 5, 6};
    for (int i = 0; i < 5; ++i)
        reveal.m_state.players[1].dice[i].face = faces[i];
    reveal.m_state.players[1].flag = 0;
    reveal.m_state.resolve();
    deliver(reveal);
    CmGameEnd end;
    deliver(end);
    EXPECT_EQ(table().shownDice(CMainDialog::Other), (std::array<uint32_t, 5>{2, 2, 5, 5, 6}));
    // Four threes with ones wild: one three and two ones (and none of the other's): not met.
    EXPECT_EQ(table().state().winnerId, kOther);
    EXPECT_EQ(table().gameRunning, 0u);
}

TEST_F(DiceTableTest, AReconnectDuringTheBiddingShowsTheLastBidAndThePanel)
{
    dice::CgCurGameInfo info;
    dice::CDiceAL& st = info.m_state;
    st.players[0].userId = kOwn;
    st.players[1].userId = kOther;
    st.players[1].flag = 1;
    st.baseStake = 100;
    st.applyBid(kOther, 3, 5, 0);
    deliver(info);
    EXPECT_EQ(table().gameRunning, 1u);
    EXPECT_TRUE(table().myTurn);
    EXPECT_EQ(table().label(CMainDialog::IdLastBidText)->GetText(), u"3 个");
    EXPECT_EQ(panel().lastCount(), 3u);
    EXPECT_FALSE(table().button(CMainDialog::IdOpen)->GetVisible());
    EXPECT_EQ(table().label(CMainDialog::IdPot)->GetText(), u"1000"); // twice 100 × (1 + 4)
}

}

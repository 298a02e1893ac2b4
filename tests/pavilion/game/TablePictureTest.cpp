// The table's game picture driven through the table operations the command
// handlers call: a hand set up and dealt, turns, a claim, and a reconnect.
#include "pavilion/game/CuMJTablePicture.h"

#include "pavilion/game/CuMJGameContext.h"

#include "pavilion/commands/MjTableStateCommands.h"

#include <gtest/gtest.h>

namespace {

// The ids run in seat order from our own, so the places the picture uses are 0 for us, 1 right, 2
// front and 3 left.
constexpr uint32_t kOwn = 7, kRight = 8, kFront = 9, kLeft = 10;

// The picture keeps working from the context handed over in SetUp, so the context is declared
// first and destroyed last.
class TablePictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_context.ownUserId = kOwn;
        const uint32_t seats[4] = {kOwn, kRight, kFront, kLeft}; // East to North
        m_context.setSeats(seats);
        m_picture.setContext(&m_context);
    }

    // The front player deals; dice 3+4 and 2+2, wildcard 30, third throw 6.
    void dealHand()
    {
        m_context.dealerUserId = kFront;
        m_picture.reset();
        // The dealer's side, both throws and the wildcard have to be known before format() breaks
        // the wall, so format() comes last.
        ASSERT_TRUE(m_picture.setDealerWallSide(kFront));
        m_picture.wallSetDice(7, 4);
        m_picture.wallSetWildcard(30, 6);
        m_picture.handSetWildcards(30, 255);
        // Four runs (0-2, 3-5, 10-12, 20-22) and a single 33: one more 33 completes the hand.
        // Wildcard 30 is not among them.
        const uint8_t tiles[13] = {0, 1, 2, 3, 4, 5, 10, 11, 12, 20, 21, 22, 33};
        m_picture.handAppendDeal(tiles, 13);
        m_picture.format();
    }

    CuMJGameContext m_context;
    CuMJTablePicture m_picture;
};

TEST_F(TablePictureTest, TheDealFillsHandsAndBreaksTheWall)
{
    dealHand();
    EXPECT_EQ(m_picture.hand().heldCount(), 13);
    EXPECT_EQ(m_picture.rival(MjRival::Right).standingCount(), 13);
    EXPECT_FALSE(m_picture.rival(MjRival::Right).hasDrawn());
    EXPECT_TRUE(m_picture.rival(MjRival::Front).hasDrawn()); // the dealer's fourteenth
    // Four hands of 13 plus the dealer's extra tile make 53.
    EXPECT_EQ(m_picture.wall().presentCount(), 136 - 53);
    EXPECT_FALSE(m_picture.setDealerWallSide(99)); // not seated
}

TEST_F(TablePictureTest, AClaimedDiscardLeavesTheDiscarder)
{
    dealHand();
    m_picture.rivalPlayOut(MjRival::Front, 33);
    // Place 2 is the front player; cutDownOneOfOut() relies on it to find whose discard to remove.
    m_picture.setLastDiscarder(2);
    EXPECT_EQ(m_picture.rival(MjRival::Front).discardCount(), 1);
    m_picture.cutDownOneOfOut();
    EXPECT_EQ(m_picture.rival(MjRival::Front).discards()[0], CuMJCardsInHand::kNone);
    // Our own draw and the wall it came from.
    const int before = m_picture.wall().presentCount();
    // Hand and wall are told of a draw by separate calls, and together they must cost the wall
    // exactly one tile.
    m_picture.handAddToHand(33);
    m_picture.wallTakeOne();
    EXPECT_EQ(m_picture.wall().presentCount(), before - 1);
    uint8_t candidates[4];
    EXPECT_EQ(m_picture.handFindAnGangCards(candidates), 0);
    // 0-5, 10-12, 20-22 and a pair of 33: a win on the hand's own check.
    uint32_t rules[19];
    for (uint32_t i = 0; i < 19; ++i)
        rules[i] = i;
    m_picture.handSetAllowedRules(rules, 19);
    m_picture.hand().setFirstTurn(0);
    EXPECT_TRUE(m_picture.handIsHuPai());
    EXPECT_FALSE(m_picture.isNoneSuccess());
}

TEST_F(TablePictureTest, ASnapshotRestoresSetsDiscardsAndTheLastDiscarder)
{
    // With a lastCard the current player is also the last discarder. With 255 nothing lies
    // waiting, and the discarder is the seat before the current one: place 0 gives 3, place 3
    // gives 2.
    struct Row {
        const char* name;
        uint32_t current;
        uint8_t lastCard;
        uint8_t lastDiscarder;
    } rows[] = {
        {"our turn, nothing discarded", kOwn, 255, 3},
        {"we just discarded", kOwn, 14, 0},
        {"the left player to discard", kLeft, 255, 2},
        {"the right player just discarded", kRight, 14, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh picture per row keeps one restored snapshot from hiding faults in the next.
        CuMJTablePicture picture;
        picture.setContext(&m_context);
        CmRetrieveCurrMJSetInfoOp snapshot;
        const uint32_t seats[4] = {kOwn, kRight, kFront, kLeft};
        std::copy(seats, seats + 4, snapshot.m_header.m_seatUserIds);
        // Ten tiles and one set worth three make the usual thirteen; 255 marks an empty slot.
        const uint8_t hand[14] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 255, 255, 255, 255};
        std::copy(hand, hand + 14, snapshot.m_cards);
        // Each seat has four pairs of kind and tile, so the right player's begin at index 8. Kind
        // 3 means no set.
        std::fill(std::begin(snapshot.m_sets), std::end(snapshot.m_sets), 3);
        snapshot.m_sets[0] = 0; // our peng of 20
        snapshot.m_sets[1] = 20;
        snapshot.m_sets[8] = 2; // the right player's concealed kong of 31
        snapshot.m_sets[9] = 31;
        snapshot.m_discards[1] = {5, 6};
        snapshot.m_currentPlayerId = r.current;
        snapshot.m_lastCard = r.lastCard;
        // One bit per place: 0x2 is bit 1, the right player.
        snapshot.m_failToSuccessFlags = 0x2; // the right player's failed win claim
        picture.setAllCardsAndSigh(snapshot);
        EXPECT_EQ(picture.hand().heldCount(), 10);
        EXPECT_EQ(picture.hand().melds()[0], 20);
        const CuMJCardsInRival& right = picture.rival(MjRival::Right);
        EXPECT_EQ(right.melds()[0], CuMJCardsInHand::kFaceDown);
        EXPECT_EQ(right.standingCount(), 10);
        EXPECT_TRUE(right.failed());
        // The two listed discards grow to three only when the right player's lastCard is added to
        // them.
        EXPECT_EQ(right.discardCount(), r.current == kRight && r.lastCard != 255 ? 3 : 2);
        EXPECT_EQ(picture.lastDiscarder(), r.lastDiscarder);
        EXPECT_EQ(picture.rival(MjRival::Left).hasDrawn(), r.current == kLeft);
    }
}

}

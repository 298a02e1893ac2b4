// Another player's tiles as the table shows them.
#include "pavilion/game/CuMJCardsInRival.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8_t X = CuMJCardsInRival::kNone;

TEST(RivalTiles, ATurnDrawsAndDiscards)
{
    CuMJCardsInRival rival(1);
    rival.takeTiles(13);
    rival.deliverOne();
    EXPECT_TRUE(rival.hasDrawn());
    EXPECT_TRUE(rival.turn());
    rival.playOut(7); // the drawn tile goes
    EXPECT_EQ(rival.standingCount(), 13);
    EXPECT_FALSE(rival.hasDrawn());
    EXPECT_FALSE(rival.turn());
    rival.playOut(8); // after a claim: a standing tile goes
    EXPECT_EQ(rival.standingCount(), 12);
    EXPECT_EQ(rival.discards()[1], 8);
    EXPECT_EQ(rival.discardCount(), 2);
    // The last discard claimed, the next fills its place.
    rival.cutDownOutOne();
    EXPECT_EQ(rival.discards()[1], X);
    rival.appendDiscard(20);
    EXPECT_EQ(rival.discards()[1], 20);
}

TEST(RivalTiles, KongsOnADiscardAndOnAnOwnPeng)
{
    CuMJCardsInRival rival(2);
    rival.takeTiles(13);
    rival.peng(4);
    EXPECT_EQ(rival.standingCount(), 11);
    rival.mingGang(4); // added to the peng: no standing tile moves
    EXPECT_EQ(rival.standingCount(), 11);
    EXPECT_EQ(rival.melds()[CuMJCardsInHand::kKongTile], 4);
    rival.mingGang(30); // on a discard: three from the hand
    EXPECT_EQ(rival.standingCount(), 8);
    EXPECT_EQ(rival.melds()[3], 30);
    EXPECT_EQ(rival.melds()[CuMJCardsInHand::kKongTile + 1], 30);
    rival.anGang(22);
    EXPECT_EQ(rival.standingCount(), 5);
    EXPECT_EQ(rival.melds()[6], CuMJCardsInHand::kFaceDown);
    EXPECT_EQ(rival.melds()[CuMJCardsInHand::kKongTile + 2], 22);

    CuMJCardsInRival few(3);
    few.takeTiles(2);
    few.anGang(22); // not enough tiles: logged, nothing changes
    EXPECT_EQ(few.standingCount(), 2);
    EXPECT_EQ(few.melds()[0], X);
}

TEST(RivalTiles, ReconnectAndTheHandLaidOpen)
{
    CuMJCardsInRival rival(1);
    const uint8_t melds[] = {0, 5, 2, 22, 3, 0, 0, 0};
    ASSERT_TRUE(rival.restoreMelds(melds, true));
    EXPECT_EQ(rival.standingCount(), 7);
    EXPECT_TRUE(rival.hasDrawn());
    const uint8_t discards[] = {1, 2, 3};
    ASSERT_TRUE(rival.setDiscards(discards, 3));
    EXPECT_EQ(rival.discardCount(), 3);
    EXPECT_FALSE(rival.setDiscards(discards, 25));

    const uint8_t open[] = {10, 11, 12, 30, 30, 31, 31, X};
    rival.showCards(open, 8);
    EXPECT_EQ(rival.melds()[6], 10);
    EXPECT_EQ(rival.melds()[10], 30);
    EXPECT_EQ(rival.melds()[16], 31);
    EXPECT_EQ(rival.melds()[17], 31);
    EXPECT_EQ(rival.standingCount(), 0);
    EXPECT_FALSE(rival.hasDrawn());
}

}

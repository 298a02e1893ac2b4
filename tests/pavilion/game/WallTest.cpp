// The wall: where it breaks for each dealer side and dice, the order draws
// and kong replacements take it, and the wildcard indicator.
#include "pavilion/game/CuMJCardsOnTable.h"

#include <gtest/gtest.h>

namespace {

// Dealer opposite, dice 7 and 5, the indicator two stacks behind the break.
CuMJCardsOnTable brokenWall()
{
    CuMJCardsOnTable wall;
    wall.setDealerSide(2);
    wall.setDice(7, 5);
    wall.setWildcard(5, 2);
    wall.format();
    return wall;
}

TEST(Wall, BreaksWhereTheDealerAndTheDiceSay)
{
    // Opposite +102, 7 mod 4 = 3 gives +68, 2 x (7 + 5) = 24 places: break at 58.
    const CuMJCardsOnTable wall = brokenWall();
    for (int place = 58; place <= 109; ++place)
        EXPECT_FALSE(wall.present(place)) << place;
    EXPECT_TRUE(wall.present(110)); // left for the first draw
    EXPECT_FALSE(wall.present(111));
    EXPECT_EQ(wall.presentCount(), 136 - 53);
    // The indicator: the upper tile of the second stack behind the break, face up.
    EXPECT_EQ(wall.wildPos(), 55);
    EXPECT_TRUE(wall.placement(55).faceUp);
    EXPECT_FALSE(wall.placement(56).faceUp);
}

TEST(Wall, BreakPlaceForEveryDealerSideAndFirstDie)
{
    struct Row {
        uint32_t dealer;
        uint8_t throw1, throw2;
        int firstDealt;
    } rows[] = {
        {0, 2, 2, (34 + 34 + 8) % 136},  // own side, 2 mod 4 = 2: +34
        {1, 5, 3, (0 + 0 + 16) % 136},   // right side, 5 mod 4 = 1: +0
        {3, 4, 6, (68 - 34 + 20) % 136}, // left side, 4 mod 4 = 0: -34
        {0, 12, 12, (34 - 34 + 48) % 136},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.firstDealt);
        CuMJCardsOnTable wall;
        wall.setDealerSide(r.dealer);
        wall.setDice(r.throw1, r.throw2);
        wall.setWildcard(30, 6);
        wall.format();
        EXPECT_TRUE(wall.present(CuMJCardsOnTable::advance(r.firstDealt, -1)));
        EXPECT_FALSE(wall.present(r.firstDealt));
        EXPECT_FALSE(wall.present(CuMJCardsOnTable::advance(r.firstDealt, 51)));
        EXPECT_TRUE(wall.present(CuMJCardsOnTable::advance(r.firstDealt, 52)));
    }
}

TEST(Wall, IncompleteDiceOrWildcardLeaveTheWallWhole)
{
    struct Row {
        uint8_t throw2, wildcard;
    } rows[] = {{13, 5}, {5, 19}, {1, 5}, {5, 255}};
    for (const Row& r : rows) {
        CuMJCardsOnTable wall;
        wall.setDealerSide(2);
        wall.setDice(7, r.throw2);
        wall.setWildcard(r.wildcard, 2);
        wall.format();
        EXPECT_EQ(wall.presentCount(), 136);
    }
    CuMJCardsOnTable noDealer;
    noDealer.setDice(7, 5);
    noDealer.setWildcard(5, 2);
    noDealer.format();
    EXPECT_EQ(noDealer.presentCount(), 136);
}

TEST(Wall, DrawsTakeUpperThenLowerFromTheSkippedPlaceOn)
{
    CuMJCardsOnTable wall = brokenWall();
    const int expected[] = {110, 113, 112, 115, 114};
    for (int place : expected) {
        ASSERT_TRUE(wall.present(place));
        wall.takeOne();
        EXPECT_FALSE(wall.present(place)) << place;
    }
}

TEST(Wall, KongReplacementsComeFromTheEndAndDropTheIndicator)
{
    CuMJCardsOnTable wall = brokenWall();
    const float raised = wall.placement(55).y;
    wall.takeOneForGang(); // 57
    wall.takeOneForGang(); // 56, then past the indicator to 54
    EXPECT_FALSE(wall.present(57));
    EXPECT_FALSE(wall.present(56));
    EXPECT_TRUE(wall.present(55));
    EXPECT_FALSE(wall.wildcardDropped());
    wall.takeOneForGang(); // the tile under the indicator
    EXPECT_FALSE(wall.present(54));
    EXPECT_TRUE(wall.wildcardDropped());
    EXPECT_FLOAT_EQ(wall.placement(55).y, raised - CuMJCardsOnTable::kTileDepth);
}

// Draws from the start and replacements from the end meet: no draw takes a
// place twice, and the indicator is never drawn.
TEST(Wall, DrawsSkipPlacesTakenFromTheEnd)
{
    CuMJCardsOnTable wall = brokenWall();
    wall.takeForGang(6);
    int draws = 0;
    while (wall.isThereHaveCardToDeliver() && draws < 200) {
        const int before = wall.presentCount();
        wall.takeOne();
        ASSERT_EQ(wall.presentCount(), before - 1) << "draw " << draws;
        ++draws;
    }
    EXPECT_LT(draws, 200);
    EXPECT_TRUE(wall.present(wall.wildPos()));
    EXPECT_LE(wall.presentCount(), 3);
}

}

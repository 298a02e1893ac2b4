// The wall's places: the break, the deal, draws from the start, replacements
// from the end and where the wall runs out.
#include "pavilion/rules/CgMjWall.h"

#include <gtest/gtest.h>

#include <set>

using pavilion::CgMjWall;

namespace {

CgMjWall formatted(uint32_t side, uint8_t t1, uint8_t t2, uint8_t t3)
{
    CgMjWall wall;
    wall.setDealerSide(side);
    wall.setDice(t1, t2);
    wall.setWildcard(5, t3);
    EXPECT_TRUE(wall.format());
    return wall;
}

}

TEST(MjWall, BreakDealAndFirstDrawFollowTheDealerAndTheDice)
{
    // Dealer opposite, throws 7 and 5: the break is at place 58, the deal takes
    // 58 to 109 and 111, and the first draw takes 110.
    CgMjWall wall = formatted(2, 7, 5, 4);
    const auto& dealt = wall.dealtPlaces();
    for (uint8_t i = 0; i < 52; ++i)
        EXPECT_EQ(dealt[i], 58 + i);
    EXPECT_EQ(dealt[52], 111);
    EXPECT_TRUE(wall.present(110));
    EXPECT_FALSE(wall.present(111));
    EXPECT_EQ(wall.takeOne(), 110);
    // Then the upper tile of a stack before its lower one: 56th, 55th, 58th, 57th from the break.
    for (int expected : {58 + 55, 58 + 54, 58 + 57, 58 + 56})
        EXPECT_EQ(wall.takeOne(), expected);
}

TEST(MjWall, TheThirdThrowPlacesTheIndicatorBehindTheBreak)
{
    CgMjWall wall = formatted(2, 7, 5, 2);
    EXPECT_EQ(wall.wildPos(), 58 - 3);
    CgMjWall wide = formatted(2, 7, 5, 6);
    EXPECT_EQ(wide.wildPos(), 58 - 11);
}

TEST(MjWall, IncompleteDiceOrWildcardLeaveTheWallWhole)
{
    struct Case {
        const char* name;
        uint8_t t2, wildcard;
    } cases[] = {{"throw of 13", 13, 5}, {"wildcard 19", 5, 19}, {"wildcard none", 5, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CgMjWall wall;
        wall.setDealerSide(0);
        wall.setDice(7, c.t2);
        wall.setWildcard(c.wildcard, 3);
        EXPECT_FALSE(wall.format());
        EXPECT_FALSE(wall.isThereHaveCardToDeliver());
        EXPECT_EQ(wall.takeOne(), CgMjWall::kNoPlace);
    }
}

TEST(MjWall, DrawsRunToTheStackBeforeTheIndicator)
{
    // Without kongs the start delivers every place but the deal, the indicator's
    // stack and the 2 x throw3 - 2 places between the indicator and the break.
    for (uint8_t t3 = 2; t3 <= 12; ++t3) {
        SCOPED_TRACE(int(t3));
        CgMjWall wall = formatted(1, 3, 4, t3);
        std::set<uint8_t> taken(wall.dealtPlaces().begin(), wall.dealtPlaces().end());
        int draws = 0;
        while (wall.isThereHaveCardToDeliver()) {
            uint8_t place = wall.takeOne();
            ASSERT_NE(place, CgMjWall::kNoPlace);
            EXPECT_TRUE(taken.insert(place).second);
            ++draws;
        }
        EXPECT_EQ(draws, 136 - 53 - 2 - (2 * t3 - 2));
        EXPECT_TRUE(wall.present(wall.wildPos()));
        EXPECT_TRUE(wall.present(CgMjWall::advance(wall.wildPos(), -1)));
    }
}

TEST(MjWall, ReplacementsComeFromTheEndAndSkipTheIndicator)
{
    CgMjWall wall = formatted(2, 7, 5, 2); // break 58, indicator 55
    EXPECT_EQ(wall.takeOneForGang(), 57);
    EXPECT_EQ(wall.takeOneForGang(), 56);
    EXPECT_EQ(wall.takeOneForGang(), 54);
    EXPECT_TRUE(wall.present(55));
    // A snapshot reader takes one less from the end once more than
    // 2 x throw3 - 1 = 3 are reported: three replacements are reported as four.
    EXPECT_EQ(wall.replacements(), 3u);
    EXPECT_EQ(wall.takenFromEnd(), 4u);
}

TEST(MjWall, ReportedEndCountsReadBackAsTheReplacementsMade)
{
    for (uint8_t t3 = 2; t3 <= 6; ++t3) {
        CgMjWall wall = formatted(0, 4, 4, t3);
        for (uint32_t r = 1; r <= 14; ++r) {
            ASSERT_NE(wall.takeOneForGang(), CgMjWall::kNoPlace);
            uint32_t n = wall.takenFromEnd();
            uint32_t readBack = n > 2u * t3 - 1 ? n - 1 : n;
            EXPECT_EQ(readBack, r) << "throw3 " << int(t3);
        }
    }
}

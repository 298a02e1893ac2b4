/*
 * Checks how tile codes map to suits and numbers, and how a card list files the tiles of a hand or
 * meld. A card has its own code and, when a wildcard stands in for that tile, the wildcard's code
 * as well. The list is given the hand's wild codes at construction, and each added card goes by
 * its code into the naturals or the wildcards, both kept sorted. Counting works on either code, so
 * a substituted wildcard can still be recognised inside a meld.
 */
#include "pavilion/rules/CgMjCardList.h"

#include "pavilion/rules/CgMjTile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pavilion {
namespace {

// A suited tile's number is its code less the suit's base, plus one: 14 - 10 + 1 = 5. The unused
// codes 9, 19 and 29 separate the suits. Honours are valid but have number 0 and base 255.
TEST(MjTile, codesAndNames)
{
    struct Row {
        const char* name;
        uint8_t code;
        bool valid;
        MjSuit suit;
        uint8_t number;
        uint8_t base;
        std::u16string display;
    };
    const Row rows[] = {
        {"first dot", 0, true, MjSuit::Dots, 1, 0, u"一筒"},
        {"nine dots", 8, true, MjSuit::Dots, 9, 0, u"九筒"},
        {"gap after dots", 9, false, MjSuit::None, 0, 255, u""},
        {"five characters", 14, true, MjSuit::Characters, 5, 10, u"五万"},
        {"gap after characters", 19, false, MjSuit::None, 0, 255, u""},
        {"one bamboo", 20, true, MjSuit::Bamboo, 1, 20, u"幺鸡"},
        {"gap after bamboo", 29, false, MjSuit::None, 0, 255, u""},
        {"east", 30, true, MjSuit::Honour, 0, 255, u"东"},
        {"white dragon", 36, true, MjSuit::Honour, 0, 255, u"白"},
        {"past the honours", 37, false, MjSuit::None, 0, 255, u""},
        {"none", 255, false, MjSuit::None, 0, 255, u""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CgMjTile::isValid(r.code), r.valid);
        EXPECT_EQ(CgMjTile::suit(r.code), r.suit);
        EXPECT_EQ(CgMjTile::number(r.code), r.number);
        EXPECT_EQ(CgMjTile::suitBase(r.code), r.base);
        EXPECT_EQ(std::u16string(CgMjTile::displayName(r.code)), r.display);
    }
}

std::vector<uint8_t> codesOf(const CgMjCardList::Cards& cards)
{
    std::vector<uint8_t> out;
    for (const CgMjCard& c : cards)
        out.push_back(c.code);
    return out;
}

TEST(MjCardList, splitsNaturalsAndWildcardsInOrder)
{
    // The codes are passed in falling order to show that the wildcards are sorted by code, not by
    // their place in this array.
    const uint8_t wild[2] = {25, 5};
    CgMjCardList list(wild, 2);
    const uint8_t tiles[] = {30, 5, 3, 25, 1, 3, 5};
    EXPECT_TRUE(list.addTiles(tiles, 7));
    EXPECT_EQ(codesOf(list.naturals()), (std::vector<uint8_t>{1, 3, 3, 30}));
    EXPECT_EQ(codesOf(list.wildcards()), (std::vector<uint8_t>{5, 5, 25}));
    EXPECT_EQ(list.cardCount(), 7u);
    EXPECT_TRUE(list.isWildCode(CgMjCard(25)));
    EXPECT_FALSE(list.isWildCode(CgMjCard(3)));
}

TEST(MjCardList, equalCodesKeepTheOrderAdded)
{
    CgMjCardList list;
    // Tile 7 played by wildcard 20 sorts as a 7, next to the real one. Since equal codes keep
    // their order, findCard() returns this card, the first one added.
    list.add(CgMjCard(7, 20));
    list.add(CgMjCard(7));
    list.add(CgMjCard(2));
    ASSERT_EQ(list.naturals().size(), 3u);
    EXPECT_EQ(list.naturals()[1], CgMjCard(7, 20));
    EXPECT_EQ(list.naturals()[2], CgMjCard(7));
    CgMjCard found;
    ASSERT_TRUE(list.findCard(7, found));
    EXPECT_EQ(found, CgMjCard(7, 20));
    EXPECT_FALSE(list.findCard(8, found));
}

TEST(MjCardList, countsByCodeAndWildness)
{
    const uint8_t wild[2] = {20, 21};
    CgMjWildCodes codes(wild, 2);
    CgMjCardList meld;
    // Wildcards 20 and 21 stand in for 13 and 15 around a real 14. Their own codes appear only as
    // wildCode.
    meld.add(CgMjCard(13, 20));
    meld.add(CgMjCard(14));
    meld.add(CgMjCard(15, 21));
    EXPECT_EQ(meld.countCode(14), 1u);
    EXPECT_EQ(meld.countCode(20), 1u); // counted by its wildCode
    EXPECT_EQ(meld.countWild(codes), 2u);
}

TEST(MjCardList, refusesNonTilesAndOverflow)
{
    CgMjCardList list;
    // The gaps between the suits, the first code past the honours, and the mark for no tile.
    const uint8_t bad[] = {9, 19, 29, 37, 255};
    for (uint8_t code : bad) {
        SCOPED_TRACE(int(code));
        EXPECT_FALSE(list.add(CgMjCard(code)));
    }
    EXPECT_TRUE(list.empty());
    // Fourteen is the limit; i % 9 keeps every code a valid dot. The fifteenth card is refused and
    // the count stays.
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(list.add(CgMjCard(uint8_t(i % 9))));
    EXPECT_FALSE(list.add(CgMjCard(3)));
    EXPECT_EQ(list.cardCount(), 14u);
}

TEST(MjCardList, missingWildcardCodeMatchesNothing)
{
    // The server may leave the second wildcard at 255: a natural card's
    // wildCode is 255 too, and must not count as wild.
    const uint8_t wild[2] = {6, 255};
    CgMjWildCodes codes(wild, 2);
    CgMjCardList list(wild, 2);
    list.add(CgMjCard(3));
    list.add(CgMjCard(6));
    // The 255 still counts towards the size, so only the matching has to pass over it.
    EXPECT_EQ(codes.size(), 2u);
    EXPECT_FALSE(codes.isWild(CgMjCard(3)));
    EXPECT_FALSE(codes.isWild(CgMjCard()));
    // Wild through its wildCode 6, though its own code 3 is natural.
    EXPECT_TRUE(codes.isWild(CgMjCard(3, 6)));
    EXPECT_EQ(list.naturals().size(), 1u);
    EXPECT_EQ(list.wildcards().size(), 1u);
    // The 6 lies among the wildcards but stands in for nothing, so countWild() is not the size of
    // that list.
    EXPECT_EQ(list.countWild(codes), 0u);
}

}
}

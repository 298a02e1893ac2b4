// The own hand's tiles: sorting with wildcards, draws, discards, claims,
// kongs and the hand laid open at the end.
#include "pavilion/game/CuMJCardsInHand.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint8_t X = CuMJCardsInHand::kNone;

struct HeardEvents : IuMJHandEvents {
    std::vector<uint8_t> voices;
    std::vector<uint8_t> spoken;
    bool turn = false;
    void setTurn(bool mine) override { turn = mine; }
    void speakCard(uint8_t code) override { spoken.push_back(code); }
    void speakVoice(uint8_t voice) override { voices.push_back(voice); }
};

std::vector<uint8_t> held(const CuMJCardsInHand& hand)
{
    std::vector<uint8_t> out;
    for (uint8_t c : hand.cards())
        if (c != X)
            out.push_back(c);
    return out;
}

// Deals the tiles as the server does (13, or 14 for the dealer).
void deal(CuMJCardsInHand& hand, std::vector<uint8_t> tiles)
{
    hand.appendDeal(tiles.data(), static_cast<uint8_t>(tiles.size()));
    hand.flushDeal();
}

TEST(CardsInHand, WildcardsSortFirstThenTheRestAscending)
{
    CuMJCardsInHand hand;
    hand.setWildcards(5, 25);
    const uint8_t tiles[] = {1, 25, 3, 5, 30};
    hand.addToHand(tiles, 5);
    EXPECT_EQ(held(hand), (std::vector<uint8_t>{5, 25, 1, 3, 30}));
    // The tile the clock plays when time runs out: the last that is no wildcard.
    EXPECT_EQ(hand.lastPlainIndex(), 4);
}

TEST(CardsInHand, ADrawnTileWaitsInItsSlotUntilTheNextSort)
{
    CuMJCardsInHand hand;
    deal(hand, {2, 4, 6, 10, 12, 14, 20, 22, 24, 30, 31, 32, 33});
    ASSERT_TRUE(hand.addToHand(0));
    EXPECT_EQ(hand.drawnIndex(), 13);
    EXPECT_EQ(hand.cards()[13], 0); // not sorted in before the others
    EXPECT_EQ(hand.lastTileIfComplete(), 0);
    EXPECT_FALSE(hand.addToHand(9));  // no tile
    EXPECT_FALSE(hand.addToHand(37)); // no tile
}

TEST(CardsInHand, APlayedTileWaitsForTheServerAndComesBackWhenRefused)
{
    HeardEvents heard;
    CuMJCardsInHand hand(&heard);
    deal(hand, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15});
    hand.playOut(13);
    EXPECT_EQ(hand.pendingDiscard(), 15);
    EXPECT_EQ(heard.spoken, std::vector<uint8_t>{15});
    EXPECT_FALSE(heard.turn);
    EXPECT_EQ(held(hand).size(), 13u);
    ASSERT_TRUE(hand.restorePending());
    EXPECT_EQ(held(hand).size(), 14u);
    EXPECT_EQ(hand.pendingDiscard(), X);
    EXPECT_EQ(hand.drawnIndex(), X);
    EXPECT_FALSE(hand.restorePending());

    // Confirmed: the tile becomes the first discard and the first turn ends.
    hand.playOut(0);
    hand.played(1);
    EXPECT_EQ(hand.discards()[0], 1);
    EXPECT_EQ(hand.discardCount(), 1);
    EXPECT_EQ(hand.firstTurn(), 0);
}

TEST(CardsInHand, AClaimedDiscardLeavesAGapTheNextDiscardFills)
{
    CuMJCardsInHand hand;
    const uint8_t discards[] = {1, 2, 3};
    ASSERT_TRUE(hand.setDiscards(discards, 3));
    hand.cutDownOneOfOut();
    EXPECT_EQ(hand.discards()[2], X);
    EXPECT_EQ(hand.discardCount(), 3);
    // Confirmed with no tile pending: the hand gives it up itself.
    deal(hand, {4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17});
    hand.played(4);
    EXPECT_EQ(hand.discards()[2], 4);
    EXPECT_EQ(hand.discardCount(), 3);
    EXPECT_EQ(held(hand).size(), 12u);
    EXPECT_FALSE(hand.setDiscards(discards, 25));
}

TEST(CardsInHand, PengLaysTwoTilesBesideTheClaimedOne)
{
    HeardEvents heard;
    CuMJCardsInHand hand(&heard);
    deal(hand, {3, 3, 5, 7, 10, 11, 12, 20, 21, 22, 30, 31, 32});
    EXPECT_FALSE(hand.peng(5)); // only one held
    ASSERT_TRUE(hand.peng(3));
    EXPECT_EQ(hand.melds()[0], 3);
    EXPECT_EQ(hand.melds()[2], 3);
    EXPECT_EQ(held(hand).size(), 11u);
    EXPECT_EQ(heard.voices, std::vector<uint8_t>{60});
    EXPECT_TRUE(heard.turn);
}

TEST(CardsInHand, KongsByTheNumberOfTilesHeld)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> tiles; // dealt
        int draw;                   // drawn after the deal, -1 for none
        uint8_t code;
        bool made;
        uint8_t kongKind;
        uint8_t voice;
    } rows[] = {
        {"13 held, three of the discard: exposed kong", {6, 6, 6, 1, 2, 3, 10, 11, 12, 20, 21, 22, 30}, -1, 6, true, 1,
         61},
        {"13 held, only two of the discard", {6, 6, 7, 1, 2, 3, 10, 11, 12, 20, 21, 22, 30}, -1, 6, false, 0, 0},
        {"14 held, the fourth is the unsorted drawn tile", {6, 6, 6, 1, 2, 3, 10, 11, 12, 20, 21, 22, 30}, 6, 6, true, 2,
         66},
        {"14 held, four in a row", {6, 6, 6, 6, 2, 3, 10, 11, 12, 20, 21, 22, 30}, 31, 6, true, 2, 66},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HeardEvents heard;
        CuMJCardsInHand hand(&heard);
        deal(hand, r.tiles);
        if (r.draw >= 0)
            hand.addToHand(static_cast<uint8_t>(r.draw));
        if (r.kongKind == 2) {
            EXPECT_EQ(hand.findAnGangCards(50), 1);
        }
        EXPECT_EQ(hand.gang(r.code), r.made);
        EXPECT_EQ(hand.kongKind(), r.kongKind);
        if (!r.made)
            continue;
        EXPECT_EQ(heard.voices.back(), r.voice);
        // The set shows three tiles (face down for a concealed kong) and the kong tile.
        EXPECT_EQ(hand.melds()[0], r.kongKind == 2 ? CuMJCardsInHand::kFaceDown : r.code);
        EXPECT_EQ(hand.melds()[CuMJCardsInHand::kKongTile], r.code);
        EXPECT_EQ(std::count(hand.cards().begin(), hand.cards().end(), r.code), 0);
    }
}

TEST(CardsInHand, AnAddedKongJoinsTheOwnPeng)
{
    CuMJCardsInHand hand;
    deal(hand, {3, 3, 5, 7, 10, 11, 12, 20, 21, 22, 30, 31, 32});
    ASSERT_TRUE(hand.peng(3));
    hand.playOut(0);
    hand.played(5);
    hand.addToHand(3);
    EXPECT_EQ(hand.findPengGangCards(50), 1);
    EXPECT_EQ(hand.pengGangCards()[0], 3);
    EXPECT_EQ(hand.findPengGangCards(1), 0); // the wall is nearly empty: no kong offered
    ASSERT_TRUE(hand.gang(3));
    EXPECT_EQ(hand.melds()[CuMJCardsInHand::kKongTile], 3);
    EXPECT_EQ(hand.kongKind(), 1);
}

TEST(CardsInHand, ShowAllCardLaysTheHandAfterTheSets)
{
    CuMJCardsInHand hand;
    const uint8_t melds[] = {0, 1, 2, 2, 3, 0, 3, 0};
    ASSERT_TRUE(hand.restoreMelds(melds));
    EXPECT_EQ(hand.melds()[3], CuMJCardsInHand::kFaceDown);
    EXPECT_EQ(hand.melds()[CuMJCardsInHand::kKongTile + 1], 2);
    EXPECT_EQ(hand.melds()[6], X); // kind 3 ends the list
    const uint8_t tiles[] = {10, 11, 12, 20, 21, 22, 30, 30, X};
    ASSERT_TRUE(hand.resetInfoAddToHand(tiles));
    EXPECT_EQ(hand.drawnIndex(), 7); // 8 tiles: not a complete count
    hand.showAllCard();
    EXPECT_EQ(std::vector<uint8_t>(hand.melds().begin() + 6, hand.melds().begin() + 12),
              (std::vector<uint8_t>{10, 11, 12, 20, 21, 22}));
    EXPECT_EQ(hand.melds()[16], 30);
    EXPECT_EQ(hand.melds()[17], 30);
    EXPECT_TRUE(held(hand).empty());
    const uint8_t empty[] = {X};
    EXPECT_FALSE(hand.resetInfoAddToHand(empty));
}

TEST(CardsInHand, TheWinCheckFiresOnACompleteHand)
{
    CuMJCardsInHand hand;
    // Four sequences and a pair of east winds, won on a drawn tile after the first turn.
    deal(hand, {0, 1, 2, 3, 4, 5, 10, 11, 12, 20, 21, 22, 30});
    uint32_t everyRule[19];
    for (uint32_t i = 0; i < 19; ++i)
        everyRule[i] = i;
    hand.setAllowedRules(everyRule, 19);
    hand.setFirstTurn(0);
    EXPECT_FALSE(hand.isHuPai(1, 2)); // 13 tiles held: nothing to win with
    hand.addToHand(30);
    EXPECT_TRUE(hand.isHuPai(1, 2));
    hand.disableWinCheck();
    EXPECT_FALSE(hand.isHuPai(1, 2));
}

}

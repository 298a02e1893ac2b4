// The pig table's card sprites and small-card piles, headless.
#include "pig/client/CardPileTable.h"
#include "pig/client/PigHandRows.h"

#include <gtest/gtest.h>

namespace {

using pig::CCard;
using pig::CardList;

// Each suit has a block of 13 textures, in the order hearts, spades, clubs, diamonds, with values
// 2 to 14 inside it. The rows check both ends of each block: hearts run from 72 to 72 + 12 = 84,
// so spades begin at 85. The hidden card's 71 lies just below the first block.
TEST(PigCards, FaceTexturesFollowTheSuitOffsets)
{
    struct Row {
        CCard card;
        uint32_t texture;
    } rows[] = {{{2, pig::kHearts}, 72},   {{14, pig::kHearts}, 84}, {{2, pig::kSpades}, 85},
                {{14, pig::kSpades}, 97},  {{2, pig::kClubs}, 98},   {{14, pig::kClubs}, 110},
                {{2, pig::kDiamonds}, 111}, {{14, pig::kDiamonds}, 123}, {pig::kHiddenCard, 71}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.card.value << "/" << r.card.suit);
        EXPECT_EQ(pig::cardTextureId(r.card), r.texture);
    }
}

TEST(PigCards, SmallCardsNameTheirValues)
{
    // Here 15 also reads as 2, and 16, one past the last named value, gives empty text.
    struct Row {
        uint32_t value;
        const char16_t* text;
    } rows[] = {{0, u"0"}, {10, u"10"}, {11, u"J"}, {12, u"Q"}, {13, u"K"}, {14, u"A"}, {15, u"2"}, {16, u""}};
    for (const Row& r : rows)
        EXPECT_EQ(pig::CCardPile::valueText(r.value), r.text) << r.value;
    // The small suit pictures run spades, clubs, diamonds, hearts, which is not the order of the
    // card faces.
    EXPECT_EQ(pig::CCardPile::suitTexture(pig::kSpades), 63u);
    EXPECT_EQ(pig::CCardPile::suitTexture(pig::kHearts), 66u);
    EXPECT_EQ(pig::CCardPile::suitTexture(pig::kDiamonds), 65u);
    EXPECT_EQ(pig::CCardPile::suitTexture(pig::kClubs), 64u);
}

TEST(PigCards, PilesShareThePoolAndLayOutThirteenPixelsApart)
{
    pig::CardPileTable table;
    table.init(nullptr);
    // Taken after init and before any pile is shown, this is the full pool that the later counts
    // are measured against.
    const size_t pool = table.poolSize();
    pig::CCardPile& pile = table.pile(1);
    pile.setPosition(100, 200);
    CardList five{{10, pig::kClubs}, {14, pig::kHearts}, {12, pig::kSpades}, {5, pig::kHearts}, {6, pig::kHearts}};
    pile.show(five);
    ASSERT_EQ(pile.sprites().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        // The step equals the sprite width, so cards touch without overlapping; the fifth starts
        // at 100 + 52 = 152.
        EXPECT_EQ(pile.sprites()[i].face.x, 100u + 13u * i);
        EXPECT_EQ(pile.sprites()[i].face.y, 200u);
        EXPECT_EQ(pile.sprites()[i].face.width, 13u);
        EXPECT_EQ(pile.sprites()[i].face.height, 22u);
    }
    EXPECT_EQ(table.poolSize(), pool - 5);
    // Cleared and shown again: the same picture, the pool whole in between.
    pile.clear();
    EXPECT_EQ(table.poolSize(), pool);
    pile.show(five);
    EXPECT_EQ(pile.cards(), five);
    // The two-deck game's 32 scoring cards fit in the pool.
    CardList many;
    // Values wrap after 14, so card 13 is a second 2 and the pile holds duplicates. Pile 1 still
    // shows its five, so the pool serves 37 sprites at once.
    for (int i = 0; i < 32; ++i)
        many.add(CCard(2 + i % 13, pig::kHearts));
    table.pile(0).show(many);
    EXPECT_EQ(table.pile(0).cards().count(), 32u);
}

TEST(PigCards, HiddenHandsGiveUpOneHiddenCardPerPlay)
{
    pig::SeatHand seat;
    for (int i = 0; i < 3; ++i)
        seat.addCard(pig::kHiddenCard);
    CardList played{pig::kPig};
    seat.revealPlayed(played);
    EXPECT_TRUE(seat.removeCards(played) == false);
    // Three hidden cards and one play leave two, although the hand never showed the pig.
    EXPECT_EQ(seat.hand.count(), 2u);
    // A hand that shows the card gives that card, not a hidden one.
    pig::SeatHand own;
    own.addCard(pig::kPig);
    own.addCard(CCard(3, pig::kSpades));
    own.revealPlayed(played);
    // Revealing a card the hand already shows leaves the count alone; removeCards then takes that
    // very card.
    EXPECT_EQ(own.hand.count(), 2u);
    own.removeCards(played);
    EXPECT_EQ(own.hand, CardList{CCard(3, pig::kSpades)});
}

}

/*
 * Checks the fixed-size byte image of a running hand, for the one-deck and the two-deck engine.
 * midHand() builds a state with known values, image() turns it into bytes and read() fills an
 * engine from them. The tests look up single words by offset, compare a hand with its copy, and
 * spoil one place at a time to see whether the reader refuses the image.
 */
#include "pig/commands/PigImageCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace pig {
namespace {

using Bytes = std::vector<uint8_t>;

// The engine type picks the format at compile time. image<CGameAL>(g) views a two-deck engine as
// its base class and so writes the one-deck image.
template <class Engine>
Bytes image(const Engine& g)
{
    NzFoundation::CzByteStream s;
    if constexpr (std::is_same_v<Engine, CGameAL2>)
        PigImageCodec::writeTwoDeck(s, g);
    else
        PigImageCodec::writeOneDeck(s, g);
    return Bytes(s.data(), s.data() + s.size());
}

template <class Engine>
bool read(const Bytes& bytes, Engine& g)
{
    NzFoundation::CzByteStream s;
    s.writeBytes(bytes.data(), bytes.size());
    if constexpr (std::is_same_v<Engine, CGameAL2>)
        return PigImageCodec::readTwoDeck(s, g);
    else
        return PigImageCodec::readOneDeck(s, g);
}

uint32_t u32At(const Bytes& b, size_t at)
{
    // Copied because an offset into the vector need not be aligned for a uint32_t.
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void putU32(Bytes& b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// A hand in the middle of play, every field set to something recognisable.
CGameAL2 midHand()
{
    CGameAL2 g;
    std::mt19937 rng(5);
    g.resetForDeal();
    g.setSeats(101, 102, 103, 104);
    g.deal(rng);
    // Built after the deal, so the stored decks have a known order; the qualified call runs the
    // base class's version for the one-deck array.
    g.buildDeck();
    g.CGameAL::buildDeck();
    g.recordShow(102, CardList {kPig});
    g.setLeader(103);
    // User 103 leads from seat 2, so the card must come from that hand.
    CardList first {g.seats[2].hand[0]};
    g.play(103, first);
    // Assigned after play(), which therefore cannot overwrite these values.
    g.seats[1].won = CardList {kSheep, CCard(5, kHearts)};
    g.pigHolderAtDeal = 102;
    g.clubTwoHolderAtDeal = 104;
    g.gamesWithSameSeating = 3;
    g.tricksPlayed = 7;
    g.lastPigHolder = 101;
    g.lastTrickWinner = 104;
    g.seats[3].flag = 1;
    return g;
}

// A list is 120 cards of 8 bytes and a count: 964. A seat is a user id, three lists (hand, won,
// shown) and a padded flag: 4 + 3 * 964 + 4 = 2900.
constexpr size_t kSeat = 2900, kList = 964;
// One word and four seats come first: 4 + 4 * 2900 = 11604. Five words later the lead list starts,
// and 964 bytes after it the trick list.
constexpr size_t kPigHolderAt = 11604, kLeadAt = 11624, kTrickAt = 12588, kDeckAt = 13568;
constexpr size_t kKindShownAt = 13988, kPhaseAt = 13996;

TEST(PigImage, LayoutOffsets)
{
    CGameAL2 g = midHand();
    Bytes one = image<CGameAL>(g);
    Bytes two = image(g);
    ASSERT_EQ(one.size(), PigImageCodec::kOneDeckSize);
    ASSERT_EQ(two.size(), PigImageCodec::kTwoDeckSize);
    EXPECT_EQ(Bytes(two.begin(), two.begin() + one.size()), one);

    EXPECT_EQ(u32At(one, 0), 0u);
    EXPECT_EQ(u32At(one, 4 + kSeat), 102u);
    EXPECT_EQ(u32At(one, 4 + 4 + 120 * 8), 26u);                        // seat 0's hand count
    EXPECT_EQ(u32At(one, 4 + kSeat + 4 + kList + 120 * 8), 2u);         // seat 1's won count
    EXPECT_EQ(u32At(one, 4 + kSeat + 4 + kList), kJack);                // its first won card's value
    EXPECT_EQ(u32At(one, 4 + kSeat + 4 + 2 * kList), kQueen);           // its shown pig
    EXPECT_EQ(one[4 + 3 * kSeat + 2896], 1);                            // seat 3's flag
    EXPECT_EQ(u32At(one, kPigHolderAt), 102u);
    EXPECT_EQ(u32At(one, kPigHolderAt + 16), 103u);                     // leader
    EXPECT_EQ(u32At(one, kLeadAt + 120 * 8), 1u);
    EXPECT_EQ(u32At(one, kTrickAt + 120 * 8), 1u);
    EXPECT_EQ(u32At(one, kTrickAt + 120 * 8 + 4), 101u);               // last pig holder
    EXPECT_EQ(u32At(one, kDeckAt), 2u);                                 // the deck starts at the 2 of spades
    EXPECT_EQ(u32At(one, kDeckAt + 4), 1u);
    EXPECT_EQ(one[kKindShownAt], 1);
    EXPECT_EQ(u32At(one, kPhaseAt), CGameAL::kPlaying);
}

TEST(PigImage, RoundTrip)
{
    CGameAL2 g = midHand();
    CGameAL2 back;
    ASSERT_TRUE(read(image(g), back));
    EXPECT_EQ(image(back), image(g));
    EXPECT_EQ(back.deck2, g.deck2);
    EXPECT_EQ(back.seats[1].won, g.seats[1].won);

    // The one-deck image into a two-deck engine keeps the engine's own deck.
    CGameAL2 target;
    // No real card has suit 9, so finding this one again proves that deck2 was left alone.
    target.deck2.fill(CCard(9, 9));
    ASSERT_TRUE(read<CGameAL>(image<CGameAL>(g), target));
    EXPECT_EQ(target.seats[0].hand, g.seats[0].hand);
    EXPECT_EQ(target.deck2[0], CCard(9, 9));
}

TEST(PigImage, HostileImages)
{
    const Bytes good = image(midHand());
    // Within a seat's list, + 960 is the count. Values 1 and 15 and suit 5 lie just outside the
    // valid ranges, and index 103 is the last card of the two decks.
    struct Row {
        const char* name;
        void (*spoil)(Bytes&);
        bool accepted;
    } rows[] = {
        {"table word set", [](Bytes& b) { putU32(b, 0, 0xDEADBEEF); }, true},
        {"padding set", [](Bytes& b) { b[4 + 2897] = 0xFF; }, true},
        {"hand count at the capacity", [](Bytes& b) { putU32(b, 4 + 4 + 960, 120); }, true},
        {"won count 121", [](Bytes& b) { putU32(b, 4 + kSeat + 4 + kList + 960, 121); }, false},
        {"trick count huge", [](Bytes& b) { putU32(b, kTrickAt + 960, 0xFFFFFFFF); }, false},
        {"counted card out of range", [](Bytes& b) { putU32(b, 4 + 4, 15); }, false},
        {"empty card within the count", [](Bytes& b) { putU32(b, 4 + 4, 0), putU32(b, 4 + 8, 0); }, true},
        {"stale card behind the count", [](Bytes& b) { putU32(b, 4 + 4 + 8 * 100, 77); }, true},
        {"deck card out of range", [](Bytes& b) { putU32(b, kDeckAt + 4, 5); }, false},
        {"two-deck card out of range", [](Bytes& b) { putU32(b, 14004 + 8 * 103, 1); }, false},
        {"one byte short", [](Bytes& b) { b.pop_back(); }, false},
        {"cut inside a list", [](Bytes& b) { b.resize(4 + 100); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes bytes = good;
        row.spoil(bytes);
        CGameAL2 g;
        // The image holds 101 here, so a surviving 42 shows that a refused read has not touched
        // this seat.
        g.seats[0].userId = 42;
        bool ok = read(bytes, g);
        EXPECT_EQ(ok, row.accepted);
        if (ok) {
            EXPECT_EQ(g.seats[0].userId, 101u);
        } else {
            EXPECT_EQ(g.seats[0].userId, 42u); // a refused image changes nothing
        }
    }
}

TEST(PigImage, StaleSlotsAreNotKept)
{
    Bytes bytes = image(midHand());
    // The hand counts 26 cards, so slot 100 is unused; the reader must leave it empty instead of
    // copying the 7.
    putU32(bytes, 4 + 4 + 8 * 100, 7); // slot 100 of seat 0's hand, behind its count
    CGameAL2 g;
    ASSERT_TRUE(read(bytes, g));
    EXPECT_EQ(g.seats[0].hand.count(), 26u);
    EXPECT_TRUE(g.seats[0].hand[100].isEmpty());
}

}
}

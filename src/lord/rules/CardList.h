#pragma once
// Landlord cards and card lists, the kinds of play, and the operations that
// classify, compare and search plays.
//
// Card values: 3..10 as printed, 11 jack, 12 queen, 13 king, 14 ace, 15 two,
// 16 small joker, 17 big joker; suits 1..4 (a joker carries a suit too).
// A card {0, 0} is an empty slot.
//
// Classification sorts a list of four or more cards ascending by value (stable)
// and records the ranking key of kinds that have one (tripleKey, fourKey); a key
// is meaningful only right after the list was classified as a kind that sets it.
// beats(), sameLordType() and classify() are const and leave both lists alone.
//
// Every search appends to an out list that the caller passes in empty; an empty
// result means the hand holds nothing that beats the last play. Each result of
// findBigger() against a non-empty last play is a play that beats() accepts.

#include "cardgame/cards/CardList.h"

#include <cstddef>
#include <cstdint>

namespace lord {

using CCard = cardgame::BasicCard<3, 1>;

namespace CardValue {
inline constexpr uint32_t kLowest = 3;
inline constexpr uint32_t kJack = 11;
inline constexpr uint32_t kQueen = 12;
inline constexpr uint32_t kKing = 13;
inline constexpr uint32_t kAce = 14;
inline constexpr uint32_t kTwo = 15;
inline constexpr uint32_t kSmallJoker = 16;
inline constexpr uint32_t kBigJoker = 17;
}

inline constexpr size_t kCardListCapacity = 60;
// A landlord hand holds at most 20 cards (17 dealt plus the 3 bottom cards),
// and so does a play.
inline constexpr uint32_t kMaxHandCards = 20;

// True for a card of the deck: value 3..17 and suit 1..4.
constexpr bool isRealCard(const CCard& c)
{
    return c.value >= CardValue::kLowest && c.value <= CardValue::kBigJoker && c.suit >= 1 && c.suit <= 4;
}

// A card the receiver may not see (another seat's hand, the bottom cards before
// the bidding ends): a slot in use with no value. The server sends one per
// hidden card so that counts stay right.
inline constexpr CCard kHiddenCard{0, 1};

// What a card slot on the wire may hold besides an empty slot.
constexpr bool isWireCard(const CCard& c)
{
    return isRealCard(c) || c == kHiddenCard;
}

enum class LordHandType : uint32_t {
    NoPlay = 0,
    Single = 1,
    Pair = 2,
    Triple = 3,
    TripleWithSingle = 4,
    TripleWithPair = 5,
    Straight = 6,
    PairChain = 7,
    TripleChain = 8,
    TripleChainWithSingles = 9,
    TripleChainWithPairs = 10,
    FourWithSingle = 11,
    FourWithTwoSingles = 12,
    FourWithPair = 13,
    FourWithTwoPairs = 14,
    Bomb = 15,
    Rocket = 16,
};

const char* lordHandTypeName(LordHandType type);

// The kind of a play and the values it is ranked by, without touching the list.
struct LordPlayShape {
    LordHandType type = LordHandType::NoPlay;
    uint32_t tripleKey = 0; // kinds 4, 5, 9, 10
    uint32_t fourKey = 0;   // kinds 11 to 14
    uint32_t lowest = 0;    // lowest card value (the rank of kinds 1 to 3, 6 to 8 and 15)
};

class CardList : public cardgame::BasicCardList<CCard, kCardListCapacity> {
public:
    using Base = cardgame::BasicCardList<CCard, kCardListCapacity>;

    uint32_t tripleKey = 0;
    uint32_t fourKey = 0;

    CardList() = default;

    // --- Sorting and copying -------------------------------------------------
    // Drops every {0, 0} card, then sorts ascending by value; equal values keep their order.
    void sortByValue();
    // Appends this list's cards to dest, drops dest's empty cards and sorts dest
    // descending by value (stable). For showing a hand highest first.
    void copySortedTo(CardList& dest) const;
    // dest = a copy of this list in which, when both jokers are held, the small
    // joker carries the value 17 (so the two jokers make a pair).
    void copyWithJokerPair(CardList& dest) const;
    void appendAll(const CardList& other);
    // Number of cards of the value.
    uint32_t countOfValue(uint32_t value) const;

    // --- Classification ------------------------------------------------------
    // Kind and keys computed from the cards alone; the list is not changed.
    LordPlayShape classify() const;
    // The kind of the play; sorts a list of four or more cards and sets the key
    // of the kind found.
    LordHandType getLordType();
    bool isValidPlay() { return getLordType() != LordHandType::NoPlay; }
    // True when this play (the new one) may be compared with last: the same kind,
    // four with two singles against four with a pair (either way), or a 12-card
    // triple chain against a 12-card triple chain with singles.
    bool sameLordType(const CardList& last) const;
    // Exactly four cards of one value.
    bool isFourOfAKind() const;

    // The single kind tests. The ones named "sorting" sort this list first; those
    // with a key set it when they hold.
    bool isSingle() const;
    bool isStraight();                // sorting
    bool isPairChain();               // sorting
    bool isTripleChain();             // sorting
    bool isTripleWithSingle();        // sorting, tripleKey
    bool isTripleWithPair();          // sorting, tripleKey; the jokers count as a pair
    bool isFourWithSingle();          // sorting, fourKey
    bool isFourWithTwoSingles();      // sorting, fourKey
    bool isFourWithPair();            // sorting, fourKey; the jokers count as a pair
    bool isFourWithTwoPairs();        // sorting, fourKey; the jokers count as a pair
    bool isTripleChainWithSingles();  // sorting, tripleKey (the highest triple of the chain)
    bool isTripleChainWithPairs();    // sorting, tripleKey; the jokers count as a pair

    // --- Comparison and search ----------------------------------------------
    // True when this play beats last. A rocket beats everything, a bomb every
    // non-bomb and every lower bomb; otherwise both must have the same number of
    // cards and a comparable kind, and this play the higher rank. Equal ranks never beat.
    bool beats(const CardList& last) const;
    bool cannotBeat(const CardList& last) const { return !beats(last); }

    // The suggestion of this hand against last (sorts this hand ascending). An
    // empty last: the hand's lowest card. Otherwise the lowest play of last's kind
    // that beats it, else the lowest bomb, else the rocket, else nothing.
    void findBigger(CardList last, CardList& out);
    // Lays this play (sorted ascending) out for display: the core ascending first,
    // the wings behind it. out receives exactly this play's cards.
    void arrangePlay(CardList& out);

    // Searches of one kind: this hand and last sorted ascending.
    void appendLowestBomb(CardList& out) const;
    void appendRocket(CardList& out) const;
    void findBiggerSingle(const CardList& last, CardList& out) const;
    void findBiggerPair(const CardList& last, CardList& out) const;
    void findBiggerTriple(const CardList& last, CardList& out) const;
    void findBiggerBomb(const CardList& last, CardList& out) const;
    void findBiggerStraight(const CardList& last, CardList& out) const;
    void findBiggerPairChain(const CardList& last, CardList& out) const;
    void findBiggerTripleChain(const CardList& last, CardList& out) const;
    void findBiggerTripleWithSingle(const CardList& last, CardList& out) const;
    void findBiggerTripleWithPair(const CardList& last, CardList& out) const;
    void findBiggerFourWithSingle(const CardList& last, CardList& out) const;
    void findBiggerFourWithPair(const CardList& last, CardList& out) const;
    void findBiggerFourWithTwoSingles(const CardList& last, CardList& out) const;
    void findBiggerFourWithTwoPairs(const CardList& last, CardList& out) const;
    void findBiggerTripleChainWithSingles(const CardList& last, CardList& out) const;
    void findBiggerTripleChainWithPairs(const CardList& last, CardList& out) const;

private:
    void layCoreFirst(CardList& out) const;
    // Kind-specific chain search shared by the pair and triple chain searches.
    void findBiggerChain(const CardList& last, uint32_t width, CardList& out) const;
    void findBiggerChainWithWings(const CardList& last, bool pairs, CardList& out) const;
    void appendFallback(CardList& out) const;
};

}

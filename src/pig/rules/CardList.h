#pragma once
// The pig card list: 120 slots, enough for a seat's won cards in the two-deck
// game, with the pig game's own queries, sorts and scores.

#include "cardgame/cards/CardList.h"
#include "pig/rules/CCard.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace pig {

class CardList : public cardgame::BasicCardList<CCard, 120> {
public:
    CardList() = default;
    CardList(std::initializer_list<CCard> cards);

    uint32_t countSuit(uint32_t suit) const;
    uint32_t countCard(const CCard& c) const;
    CardList cardsOfSuit(uint32_t suit) const;
    // Hearts, pig, sheep and transformer, in list order.
    CardList scoringCards() const;
    CardList nonScoringCards() const;

    // On a hand: the played card follows the led card's suit, or the hand
    // holds none of that suit.
    bool followsSuit(const CCard& led, const CCard& played) const;
    // Index of the highest card of the first card's suit (earliest of equals); -1 when empty.
    int indexOfHighestLed() const;

    // Each sort drops empty slots first and keeps equal cards in their order.
    void sortBySuit();          // suit, then value ascending
    void sortBySuitValueDesc(); // suit, then value descending
    void sortByValue();         // value ascending
    void sortForDisplay();      // hearts, spades, diamonds, clubs; highest first
    static bool displayOrderBefore(const CCard& a, const CCard& b);

    // Score of a one-deck won pile; kindShown is indexed by kind - 1.
    int64_t seatScore(const std::array<uint8_t, 4>& kindShown) const;
    // Score of a two-deck won pile.
    int64_t twoDeckScore() const;
    // On a hand: whether play answers lead in the two-deck game.
    bool canFollowTwoDeck(const CardList& lead, const CardList& play) const;
    // On a complete two-deck trick: the index of the winning play (0 = the leader's).
    int twoDeckWinnerIndex() const;

    // Equal counts and equal cards in the counted slots.
    friend bool operator==(const CardList& a, const CardList& b)
    {
        return a.count() == b.count() && std::equal(a.begin(), a.end(), b.begin());
    }

};

}

#pragma once
// The sevens card list: 120 slots, with the row neighbours, the penalty sum
// and the automatic player's choice.

#include "cardgame/cards/CardList.h"
#include "ladder/rules/CCard.h"

#include <algorithm>
#include <initializer_list>

namespace ladder {

class CardList : public cardgame::BasicCardList<CCard, 120> {
public:
    CardList() = default;
    CardList(std::initializer_list<CCard> cards);

    // Both drop empty slots first and keep equal cards in their order.
    void sortBySuit(); // suit, then value ascending
    void sortByValue();

    uint32_t valueSum() const;
    // For a row: the card one below its lowest (or above its highest) card;
    // the empty card for an empty row or one that reached the ace (king).
    CCard belowLowest() const;
    CCard aboveHighest() const;
    // The lowest value, preferring spades, hearts, diamonds, clubs among equals;
    // the default card for an empty list.
    CCard chooseLowestCard() const;

    friend bool operator==(const CardList& a, const CardList& b)
    {
        return a.count() == b.count() && std::equal(a.begin(), a.end(), b.begin());
    }

};

}

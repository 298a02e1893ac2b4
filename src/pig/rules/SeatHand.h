#pragma once
// One seat of a pig hand: who sits there, the cards in hand, the scoring cards
// taken and the cards shown.

#include "pig/rules/CardList.h"

#include <cstdint>

namespace pig {

struct SeatHand {
    uint32_t userId = 0;
    CardList hand;
    CardList won;   // scoring cards only
    CardList shown;
    uint8_t flag = 0;

    void addCard(const CCard& c) { hand.add(c); }
    // One copy of each played card leaves the hand; true when the hand is then empty.
    bool removeCards(const CardList& played);
    // Another seat's hand holds hidden cards: each played card the hand does
    // not show takes the place of one hidden card, so removeCards then keeps
    // the count right.
    void revealPlayed(const CardList& played);
    // Keeps the scoring cards of a trick.
    void addWonCards(const CardList& trick);
    // Empties the lists and the flag; the user stays.
    void clear();
};

}

#pragma once
// One seat of a landlord hand: the player, the cards held, the bid and flags.

#include "lord/rules/CardList.h"

#include <cstdint>

namespace lord {

struct SeatHand {
    uint32_t userId = 0; // 0: nobody
    CardList hand;       // at most 20 cards
    uint32_t bid = 0;    // 0 to 3; 0 after a pass
    uint8_t passedBid = 0;
    uint8_t entrusted = 0; // the server plays this seat (take-over)

    void clearHand() { hand.clear(); }
    // False (nothing added) when the hand already holds 20 cards.
    bool addCard(const CCard& card);
    // For each card of the play, removes the first equal card of the hand (a card
    // not held is skipped). True when the hand is then empty.
    bool removeCards(const CardList& play);
    // following false: the first card of the hand as stored (the seat leads on
    // its own play); true: CardList::findBigger against last (sorts the hand).
    void suggestPlay(const CardList& last, CardList& out, bool following);
};

}

/*
 * Changes one seat's hand card by card and finds its hint, leaving turn and rule checks to the
 * caller.
 */
#include "lord/rules/SeatHand.h"

namespace lord {

bool SeatHand::addCard(const CCard& card)
{
    if (hand.count() >= kMaxHandCards)
        return false;
    return hand.add(card);
}

bool SeatHand::removeCards(const CardList& play)
{
    for (const CCard& c : play)
        hand.remove(c);
    return hand.empty();
}

void SeatHand::suggestPlay(const CardList& last, CardList& out, bool following)
{
    if (!following) {
        // With an empty hand there is no hand[0] to read, so out stays as passed.
        if (!hand.empty())
            out.add(hand[0]);
        return;
    }
    hand.findBigger(last, out);
}

}

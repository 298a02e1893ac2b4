/*
 * Updates one seat's flags and hand and picks its hint; turn, places and the standing play stay
 * with the caller.
 */
#include "crest/rules/SeatHand.h"

namespace crest {

void SeatHand::clearFlags()
{
    passedCall = 0;
    entrusted = 0;
    call = kCallNone;
    castOffStrength = 0;
    kickDecided = 0;
    kicked = 0;
    place = 0;
}

bool SeatHand::removeCards(const CardList& cards)
{
    hand.removeAll(cards);
    return hand.empty();
}

void SeatHand::uncoverCards(const CardList& cards)
{
    // Two hidden cards and a listed ace become one hidden card and the ace; with no hidden card
    // left, nothing is added.
    for (const CCard& c : cards)
        if (!hand.contains(c) && hand.remove(kHiddenCard.value, kHiddenCard.suit))
            hand.add(c);
}

void SeatHand::suggestPlay(const CardList& lastPlay, bool mustBeat, CardList& dest)
{
    if (!mustBeat) {
        if (!hand.empty())
            dest.add(hand.at(0));
        return;
    }
    hand.findBeatingPlay(lastPlay, dest);
}

}

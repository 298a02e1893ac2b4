/*
 * Keeps one seat's lists in step as cards are played and won; for a hidden hand, revealPlayed has
 * to run before removeCards.
 */
#include "pig/rules/SeatHand.h"

namespace pig {

bool SeatHand::removeCards(const CardList& played)
{
    hand.removeAll(played);
    return hand.empty();
}

void SeatHand::revealPlayed(const CardList& played)
{
    // Matching against a copy uses up each visible card once, so a second identical card replaces
    // a hidden one.
    CardList held = hand;
    for (const CCard& c : played) {
        if (held.remove(c))
            continue;
        if (hand.remove(kHiddenCard))
            hand.add(c);
    }
}

void SeatHand::addWonCards(const CardList& trick)
{
    for (const CCard& c : trick.scoringCards())
        won.add(c);
}

void SeatHand::clear()
{
    hand.clear();
    won.clear();
    shown.clear();
    flag = 0;
}

}

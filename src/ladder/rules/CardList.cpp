/*
 * Sorts, sums and searches a card list for the rules. The row neighbours are found by scanning
 * without reordering, and the automatic choice sorts a copy, so only the two sort methods change
 * the list.
 */
#include "ladder/rules/CardList.h"

namespace ladder {

namespace {

bool suitThenValue(const CCard& a, const CCard& b)
{
    return a.suit != b.suit ? a.suit < b.suit : a.value < b.value;
}

int preferRank(uint32_t suit)
{
    // Diamonds rank before clubs here, so the suit numbers cannot serve as the order.
    switch (suit) {
    case kSpades: return 0;
    case kHearts: return 1;
    case kDiamonds: return 2;
    case kClubs: return 3;
    default: return 4;
    }
}

}

CardList::CardList(std::initializer_list<CCard> cards)
{
    for (const CCard& c : cards)
        add(c);
}

void CardList::sortBySuit()
{
    compactAndSort(suitThenValue);
}

void CardList::sortByValue()
{
    compactAndSort([](const CCard& a, const CCard& b) { return a.value < b.value; });
}

uint32_t CardList::valueSum() const
{
    uint32_t sum = 0;
    for (const CCard& c : *this)
        sum += c.value;
    return sum;
}

// The row is not reordered: the lowest and highest cards in suit-and-value
// order are what its sorted form would show first and last.
CCard CardList::belowLowest() const
{
    const CCard* low = nullptr;
    for (const CCard& c : *this)
        if (!c.isEmpty() && (!low || suitThenValue(c, *low)))
            low = &c;
    if (!low || low->value <= kAce)
        return CCard::empty();
    // A hearts row from 5 to 9 gives the 4 of hearts.
    return CCard(low->value - 1, low->suit);
}

CCard CardList::aboveHighest() const
{
    const CCard* high = nullptr;
    for (const CCard& c : *this)
        if (!c.isEmpty() && (!high || !suitThenValue(c, *high)))
            high = &c;
    if (!high || high->value >= kKing)
        return CCard::empty();
    return CCard(high->value + 1, high->suit);
}

CCard CardList::chooseLowestCard() const
{
    if (empty())
        return CCard();
    CardList sorted = *this;
    sorted.sortByValue();
    // Sorting drops empty slots, so a list that held nothing else is empty only now.
    if (sorted.empty())
        return CCard();
    CCard pick = sorted[0];
    // Among a 3 of clubs and a 3 of hearts, hearts wins whatever their order.
    for (const CCard& c : sorted)
        if (c.value == pick.value && preferRank(c.suit) < preferRank(pick.suit))
            pick = c;
    return pick;
}

}

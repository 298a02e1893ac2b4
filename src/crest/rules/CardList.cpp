/*
 * Classifies and compares short card lists and searches a hand for the lowest play that beats
 * another. A list's kind follows from its count and equal values, and two plays of one kind are
 * compared by their first card alone. The hint search sorts the hand and a copy of the standing
 * play ascending, then hands over to the finder for that play's kind. The finders rely on this
 * order and append to dest without clearing it.
 */
#include "crest/rules/CardList.h"

#include <algorithm>
#include <cstddef>

namespace crest {

namespace {

// A value with its top bit set turns negative and ranks below every real card; for 3 to 17 the
// result equals the unsigned comparison.
bool signedGreater(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a) > static_cast<int32_t>(b);
}

}

void CardList::sortByValue()
{
    compactAndSort([](const CCard& a, const CCard& b) { return a.value < b.value; });
}

void CardList::copySortedTo(CardList& dest) const
{
    for (const CCard& c : *this)
        dest.add(c);
    dest.compactAndSort([](const CCard& a, const CCard& b) { return a.value > b.value; });
}

uint32_t CardList::countOfValue(uint32_t value) const
{
    for (const CardGroupEntry& g : groupByValue())
        if (g.value == value)
            return g.count;
    return 0;
}

bool CardList::firstHigher(uint32_t value) const
{
    return signedGreater(at(0).value, value);
}

bool CardList::isSingle() const
{
    if (count() != 1)
        return false;
    // The hidden card, value 0, fails the range test and so never counts as a single.
    CCard c = at(0);
    return c.value >= 3 && c.value <= kBigJoker && c.suit >= 1 && c.suit <= 4;
}

PlayKind CardList::playKind() const
{
    const CardList& l = *this;
    switch (count()) {
    case 1:
        return isSingle() ? PlayKind::Single : PlayKind::None;
    case 2:
        // Jokers pair by rank, not by equal value: 16 with 17 is a pair although the values
        // differ.
        if (l[0].value >= kSmallJoker && l[1].value >= kSmallJoker)
            return PlayKind::Pair;
        return l[0].value == l[1].value ? PlayKind::Pair : PlayKind::None;
    case 3:
        return l[0].value == l[1].value && l[1].value == l[2].value ? PlayKind::Triple : PlayKind::None;
    case 4:
        return l[0].value == l[1].value && l[1].value == l[2].value && l[2].value == l[3].value
            ? PlayKind::Four
            : PlayKind::None;
    default:
        return PlayKind::None;
    }
}

bool CardList::outranks(const CardList& other) const
{
    if (count() != other.count() || playKind() != other.playKind())
        return false;
    return signedGreater(at(0).value, other.at(0).value);
}

bool CardList::hasBigJoker() const
{
    for (size_t i = 0; i < kCapacity; ++i)
        if ((*this)[i].value == kBigJoker)
            return true;
    return false;
}

uint32_t CardList::callStrength() const
{
    // Integer division drops an odd two: both jokers and three twos give 1 + 1 + 3 / 2 = 3.
    return countOfValue(kBigJoker) + countOfValue(kSmallJoker) + countOfValue(kTwo) / 2;
}

bool CardList::isCastOffSet() const
{
    uint32_t big = 0, small = 0, twos = 0;
    for (const CCard& c : *this) {
        big += c.value == kBigJoker;
        small += c.value == kSmallJoker;
        twos += c.value == kTwo;
    }
    // Tying the tallies to the exact count shuts out extra cards: both jokers and one two make
    // three cards and fall to the default.
    switch (count()) {
    case 1:
        return big == 1;
    case 2:
        return big == 1 && small == 1;
    case 4:
        return big == 1 && small == 1 && twos == 2;
    default:
        return false;
    }
}

void CardList::appendRun(uint32_t value, uint32_t n, CardList& dest) const
{
    for (uint32_t i = 0; i < count(); ++i) {
        if ((*this)[i].value != value)
            continue;
        // Takes the n cards from position i without looking at their values, so callers must pass
        // a sorted list and a group of at least n.
        for (uint32_t j = i; j < i + n && j < count(); ++j)
            dest.add((*this)[j]);
        return;
    }
}

void CardList::findBeatingPlay(const CardList& other, CardList& dest)
{
    sortByValue();
    // Sorting the copy puts the small joker first in a joker pair, which is how findBeatingPair
    // recognises it.
    CardList beat = other;
    beat.sortByValue();
    if (empty())
        return;
    if (other.empty()) {
        dest.add(at(0));
        return;
    }
    switch (beat.playKind()) {
    case PlayKind::Single:
        return findBeatingSingle(beat, dest);
    case PlayKind::Pair:
        return findBeatingPair(beat, dest);
    case PlayKind::Triple:
        return findBeatingTriple(beat, dest);
    case PlayKind::Four:
        return findBeatingFour(beat, dest);
    case PlayKind::None:
        return;
    }
}

void CardList::findBeatingSingle(const CardList& other, CardList& dest) const
{
    uint32_t low = other.at(0).value;
    // In ascending order the first higher card is also the lowest: 12, 14, 15 against 13 gives 14,
    // even if that splits a pair.
    for (const CCard& c : *this)
        if (signedGreater(c.value, low)) {
            dest.add(c);
            return;
        }
}

void CardList::findBeatingPair(const CardList& other, CardList& dest) const
{
    // A pair that starts with 16 is the joker pair, which nothing beats.
    uint32_t low = other.at(0).value;
    if (count() < 2 || low == kSmallJoker)
        return;
    for (const CardGroupEntry& g : groupByValue())
        if (g.value > low && g.count >= 2)
            return appendRun(g.value, 2, dest);
    // No ordinary pair beats it: the joker pair does, when this hand ends with it.
    if ((*this)[count() - 2].value == kSmallJoker) {
        dest.add((*this)[count() - 2]);
        dest.add((*this)[count() - 1]);
    }
}

void CardList::findBeatingTriple(const CardList& other, CardList& dest) const
{
    uint32_t low = other.at(0).value;
    for (const CardGroupEntry& g : groupByValue())
        if (g.value > low && g.count >= 3)
            return appendRun(g.value, 3, dest);
}

void CardList::findBeatingFour(const CardList& other, CardList& dest) const
{
    uint32_t low = other.at(0).value;
    for (const CardGroupEntry& g : groupByValue()) {
        if (g.count == 4 && g.value > low) {
            for (const CCard& c : *this)
                if (c.value == g.value)
                    dest.add(c);
            return;
        }
    }
}

}

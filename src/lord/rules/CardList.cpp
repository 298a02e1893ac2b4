/*
 * Decides which kind of play a list of cards makes, and sorts and copies such lists. The
 * multi-card tests work on ValueCounts, the number of cards held of each value, so the order of
 * the cards does not matter to them. classify() tries the kinds in a fixed order, the first match
 * wins, and the list stays as it is; getLordType() builds on it, sorting longer lists and storing
 * the ranking key. The separate tests for one kind skip that order, so they can accept a play that
 * classify() reports as another kind.
 */
#include "lord/rules/CardList.h"

#include "lord/rules/ValueCounts.h"

#include <iterator>

namespace lord {

using detail::ValueCounts;

// The names are string literals, so the caller has nothing to free. A number outside the enum ends
// at the question mark.
const char* lordHandTypeName(LordHandType type)
{
    switch (type) {
    case LordHandType::NoPlay: return "NoPlay";
    case LordHandType::Single: return "Single";
    case LordHandType::Pair: return "Pair";
    case LordHandType::Triple: return "Triple";
    case LordHandType::TripleWithSingle: return "TripleWithSingle";
    case LordHandType::TripleWithPair: return "TripleWithPair";
    case LordHandType::Straight: return "Straight";
    case LordHandType::PairChain: return "PairChain";
    case LordHandType::TripleChain: return "TripleChain";
    case LordHandType::TripleChainWithSingles: return "TripleChainWithSingles";
    case LordHandType::TripleChainWithPairs: return "TripleChainWithPairs";
    case LordHandType::FourWithSingle: return "FourWithSingle";
    case LordHandType::FourWithTwoSingles: return "FourWithTwoSingles";
    case LordHandType::FourWithPair: return "FourWithPair";
    case LordHandType::FourWithTwoPairs: return "FourWithTwoPairs";
    case LordHandType::Bomb: return "Bomb";
    case LordHandType::Rocket: return "Rocket";
    }
    return "?";
}

// ---------------------------------------------------------------------------
// Kind tests on value counts. Each returns true when the counts make the kind;
// those with a key store it in key.
namespace {

// Every held value held exactly `width` times, the values consecutive, the
// highest below the two.
bool isRun(const ValueCounts& c, uint32_t width)
{
    uint32_t lo = c.lowest(), hi = c.highest();
    // Twos and jokers cannot be part of a run, so 10, 11, 12, 13, 14 passes and 11, 12, 13, 14, 15
    // does not.
    if (hi >= CardValue::kTwo)
        return false;
    // A gap shows up as a count of 0, which differs from width, so this one comparison also proves
    // that the values are consecutive.
    for (uint32_t v = lo; v <= hi; ++v)
        if (c.n[v] != width)
            return false;
    return true;
}

// The minimum totals ask for five singles, three pairs or two triples, and they keep an empty list
// away from isRun().
bool testStraight(const ValueCounts& c) { return c.total >= 5 && isRun(c, 1); }
bool testPairChain(const ValueCounts& c) { return c.total >= 6 && c.total % 2 == 0 && isRun(c, 2); }
bool testTripleChain(const ValueCounts& c) { return c.total >= 6 && c.total % 3 == 0 && isRun(c, 3); }

bool testTripleWithSingle(const ValueCounts& c, uint32_t& key)
{
    if (c.total != 4 || c.groups() != 2 || c.groupsOf(3) != 1 || c.groupsOf(1) != 1)
        return false;
    key = c.valueWith(3);
    return true;
}

bool testTripleWithPair(const ValueCounts& plain, uint32_t& key)
{
    // Two different jokers are two groups of one card; joined under one value they can be the
    // pair, as in 3, 3, 3 with both jokers.
    ValueCounts c = plain.withJokerPair();
    if (c.total != 5 || c.groups() != 2 || c.groupsOf(3) != 1 || c.groupsOf(2) != 1)
        return false;
    key = c.valueWith(3);
    return true;
}

bool testFourWithSingle(const ValueCounts& c, uint32_t& key)
{
    if (c.total != 5 || c.groups() != 2 || c.groupsOf(4) != 1 || c.groupsOf(1) != 1)
        return false;
    key = c.valueWith(4);
    return true;
}

bool testFourWithTwoSingles(const ValueCounts& c, uint32_t& key)
{
    // The counts are used unjoined here, so both jokers beside a four are two singles.
    if (c.total != 6 || c.groups() != 3 || c.groupsOf(4) != 1 || c.groupsOf(1) != 2)
        return false;
    key = c.valueWith(4);
    return true;
}

bool testFourWithPair(const ValueCounts& plain, uint32_t& key)
{
    ValueCounts c = plain.withJokerPair();
    if (c.total != 6 || c.groups() != 2 || c.groupsOf(4) != 1 || c.groupsOf(2) != 1)
        return false;
    key = c.valueWith(4);
    return true;
}

bool testFourWithTwoPairs(const ValueCounts& plain, uint32_t& key)
{
    // Three groups are required, so 5, 5, 5, 5 with 6, 6, 6, 6 is not a four with two pairs;
    // testTripleChainWithSingles() takes those eight cards.
    ValueCounts c = plain.withJokerPair();
    if (c.total != 8 || c.groups() != 3 || c.groupsOf(4) != 1 || c.groupsOf(2) != 2)
        return false;
    key = c.valueWith(4);
    return true;
}

// m triples of consecutive values (a four serves as a triple) plus m further
// cards. With one triple more than m, the chain is the upper m when they run,
// else the lower m (the other triple is then the wings).
bool testTripleChainWithSingles(const ValueCounts& c, uint32_t& key)
{
    if (c.total < 8 || c.total % 4 != 0)
        return false;
    // Each triple brings one further card, so four cards make one unit: 3, 3, 3, 4, 4, 4, 8, 9
    // gives m = 2, t = {3, 4} and key 4.
    const uint32_t m = c.total / 4;
    uint32_t t[CardValue::kBigJoker + 1];
    uint32_t size = 0;
    for (uint32_t v = 0; v < c.n.size(); ++v)
        if (c.n[v] >= 3)
            t[size++] = v;
    // The entries of t are distinct and ascending, so m of them are consecutive exactly when first
    // and last span m values. size has to be checked before the call, as entries past it are not
    // set.
    auto runs = [&](uint32_t from) {
        return t[from + m - 1] - t[from] + 1 == m && t[from + m - 1] < CardValue::kTwo;
    };
    if (size == m && runs(0)) {
        key = t[m - 1];
        return true;
    }
    // With at most 20 cards there cannot be more than m + 1 triples. For triples of 3, 4, 5 and 8,
    // m is 3: the upper three do not run, the lower three do, and the key is 5.
    if (size == m + 1) {
        // The upper chain is tried first because it gives the higher key: triples of 3, 4, 5 and 6
        // rank as 6, not 5.
        if (runs(1)) {
            key = t[m];
            return true;
        }
        if (runs(0)) {
            key = t[m - 1];
            return true;
        }
    }
    return false;
}

// m triples of consecutive values plus m pairs (a four serves as two pairs, the
// jokers as one).
bool testTripleChainWithPairs(const ValueCounts& plain, uint32_t& key)
{
    if (plain.total < 10 || plain.total % 5 != 0)
        return false;
    ValueCounts c = plain.withJokerPair();
    const uint32_t m = c.total / 5;
    uint32_t lo = 0, hi = 0, size = 0;
    for (uint32_t v = 0; v < c.n.size(); ++v) {
        uint8_t k = c.n[v];
        if (k == 0)
            continue;
        // A lone card cannot be part of any pair, so one odd card rules out the kind. Counts of 2
        // and 4 are wings; only a count of exactly 3 goes into the chain.
        if (k < 2 || k > 4)
            return false;
        if (k == 3) {
            if (size++ == 0)
                lo = v;
            hi = v;
        }
    }
    // The triples found lie between lo and hi, so a span of m values holding at least m triples
    // has exactly m, without a gap. In 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, m is 2 and the key is 4.
    if (size < m || hi >= CardValue::kTwo || hi - lo != m - 1)
        return false;
    key = hi;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Sorting and copying

void CardList::sortByValue()
{
    // Compact away empty slots, then a stable insertion sort (lists are short).
    uint32_t n = 0;
    for (uint32_t i = 0; i < count(); ++i)
        if (!(*this)[i].isEmpty())
            (*this)[n++] = (*this)[i];
    for (uint32_t i = n; i < count(); ++i)
        (*this)[i] = CCard::empty();
    setCount(n);
    // Values of the deck: a stable counting sort, one pass to count and one to place.
    uint8_t at[CardValue::kBigJoker + 2] = {};
    // The counting sort needs every value to index at[] and every card to fit sorted[]; anything
    // else goes to the insertion sort at the end.
    bool small = n <= kMaxHandCards;
    for (uint32_t i = 0; i < n && small; ++i) {
        const uint32_t v = (*this)[i].value;
        small = v <= CardValue::kBigJoker;
        if (small)
            ++at[v + 1];
    }
    if (small) {
        // The counts were stored one place up, so after summing, at[v] is the number of cards
        // below v, the first position for v. For 5, 3, 5, at[3] is 0 and at[5] is 1.
        for (uint32_t v = 1; v < std::size(at); ++v)
            at[v] = static_cast<uint8_t>(at[v] + at[v - 1]);
        CCard sorted[kMaxHandCards];
        // Cards are placed in list order and each moves its start position on by one, which keeps
        // equal values in their order.
        for (uint32_t i = 0; i < n; ++i)
            sorted[at[(*this)[i].value]++] = (*this)[i];
        for (uint32_t i = 0; i < n; ++i)
            (*this)[i] = sorted[i];
        return;
    }
    // Reached with more than 20 cards or a value above 17. Only strictly greater cards are
    // shifted, so equal values do not change places.
    for (uint32_t i = 1; i < n; ++i) {
        CCard c = (*this)[i];
        uint32_t j = i;
        for (; j > 0 && (*this)[j - 1].value > c.value; --j)
            (*this)[j] = (*this)[j - 1];
        (*this)[j] = c;
    }
}

void CardList::copySortedTo(CardList& dest) const
{
    // Cards already in dest stay and are sorted in with the new ones. The keys of dest are not
    // touched.
    dest.appendAll(*this);
    uint32_t n = 0;
    for (uint32_t i = 0; i < dest.count(); ++i)
        if (!dest[i].isEmpty())
            dest[n++] = dest[i];
    for (uint32_t i = n; i < dest.count(); ++i)
        dest[i] = CCard::empty();
    dest.setCount(n);
    for (uint32_t i = 1; i < n; ++i) {
        CCard c = dest[i];
        uint32_t j = i;
        for (; j > 0 && dest[j - 1].value < c.value; --j)
            dest[j] = dest[j - 1];
        dest[j] = c;
    }
}

void CardList::copyWithJokerPair(CardList& dest) const
{
    // The keys are members of this class beside the cards, and are copied on their own.
    dest.assign(*this);
    dest.tripleKey = tripleKey;
    dest.fourKey = fourKey;
    int big = -1, small = -1;
    for (uint32_t i = 0; i < dest.count(); ++i) {
        if (big < 0 && dest[i].value == CardValue::kBigJoker)
            big = static_cast<int>(i);
        if (small < 0 && dest[i].value == CardValue::kSmallJoker)
            small = static_cast<int>(i);
    }
    // Only the value changes, not the suit or the position. With a single joker the copy is left
    // as it is.
    if (big >= 0 && small >= 0)
        dest[static_cast<size_t>(small)].value = CardValue::kBigJoker;
}

void CardList::appendAll(const CardList& other)
{
    for (const CCard& c : other)
        add(c);
}

uint32_t CardList::countOfValue(uint32_t value) const
{
    uint32_t n = 0;
    for (const CCard& c : *this)
        n += c.value == value;
    return n;
}

// ---------------------------------------------------------------------------
// Classification

LordPlayShape CardList::classify() const
{
    LordPlayShape s;
    const ValueCounts c(*this);
    const uint32_t n = count();
    // The shape returned here is still the default one: NoPlay, with keys and lowest at 0.
    if (n == 0 || !c.valid)
        return s;
    s.lowest = c.lowest();
    auto is = [&s](LordHandType t) {
        s.type = t;
        return s;
    };
    switch (n) {
    case 1:
        return isSingle() ? is(LordHandType::Single) : s;
    case 2:
        // Has to come before the pair test, which would turn the two jokers down as two different
        // values.
        if (c.n[CardValue::kSmallJoker] + c.n[CardValue::kBigJoker] == 2)
            return is(LordHandType::Rocket);
        return c.groups() == 1 ? is(LordHandType::Pair) : s;
    case 3:
        return c.groups() == 1 ? is(LordHandType::Triple) : s;
    case 4:
        if (c.groups() == 1)
            return is(LordHandType::Bomb);
        // A failed test does not write its key, so a NoPlay result carries keys of 0. Two pairs
        // end up here as NoPlay.
        return testTripleWithSingle(c, s.tripleKey) ? is(LordHandType::TripleWithSingle) : s;
    default:
        break;
    }
    if (testStraight(c))
        return is(LordHandType::Straight);
    if (testTripleWithPair(c, s.tripleKey))
        return is(LordHandType::TripleWithPair);
    if (testPairChain(c))
        return is(LordHandType::PairChain);
    // Stands before the chain with singles because twelve cards such as the triples of 3, 4, 5 and
    // 6 satisfy both tests; they are reported as TripleChain.
    if (testTripleChain(c))
        return is(LordHandType::TripleChain);
    // Twenty cards can also fit both chains with wings: triples of 3 to 6 with fours of 7 and 8
    // are five triples with singles, key 8, or four triples with pairs, key 6. This order settles
    // on the first.
    if (testTripleChainWithSingles(c, s.tripleKey))
        return is(LordHandType::TripleChainWithSingles);
    if (testTripleChainWithPairs(c, s.tripleKey))
        return is(LordHandType::TripleChainWithPairs);
    if (testFourWithSingle(c, s.fourKey))
        return is(LordHandType::FourWithSingle);
    // A four with both jokers would pass this test and the next one, and is reported as two
    // singles.
    if (testFourWithTwoSingles(c, s.fourKey))
        return is(LordHandType::FourWithTwoSingles);
    if (testFourWithPair(c, s.fourKey))
        return is(LordHandType::FourWithPair);
    if (testFourWithTwoPairs(c, s.fourKey))
        return is(LordHandType::FourWithTwoPairs);
    return s;
}

LordHandType CardList::getLordType()
{
    LordPlayShape s = classify();
    // NoPlay can also mean real cards that form no kind; such a list is still sorted below if it
    // has four or more cards.
    if (s.type == LordHandType::NoPlay && !ValueCounts(*this).valid)
        return s.type; // cards that are no cards: leave the list as it came
    if (count() >= 4)
        sortByValue();
    // Only the key of the kind found is written, so the other one may still hold a value from an
    // earlier call.
    switch (s.type) {
    case LordHandType::TripleWithSingle:
    case LordHandType::TripleWithPair:
    case LordHandType::TripleChainWithSingles:
    case LordHandType::TripleChainWithPairs:
        tripleKey = s.tripleKey;
        break;
    case LordHandType::FourWithSingle:
    case LordHandType::FourWithTwoSingles:
    case LordHandType::FourWithPair:
    case LordHandType::FourWithTwoPairs:
        fourKey = s.fourKey;
        break;
    default:
        break;
    }
    return s.type;
}

bool CardList::sameLordType(const CardList& last) const
{
    // Both lists are classified afresh, so keys stored in them earlier have no influence.
    return detail::comparableKinds(classify(), count(), last.classify(), last.count());
}

bool CardList::isFourOfAKind() const
{
    if (count() != 4)
        return false;
    const uint32_t v = (*this)[0].value;
    return (*this)[1].value == v && (*this)[2].value == v && (*this)[3].value == v;
}

bool CardList::isSingle() const
{
    return count() == 1 && isRealCard((*this)[0]);
}

bool CardList::isStraight()
{
    // A list that is too short returns before the sort and keeps its order. Empty slots still
    // count here, which is why testStraight() checks the total again after sorting has dropped
    // them.
    if (count() < 5)
        return false;
    sortByValue();
    ValueCounts c(*this);
    return c.valid && testStraight(c);
}

bool CardList::isPairChain()
{
    if (count() < 6 || count() % 2 != 0)
        return false;
    sortByValue();
    ValueCounts c(*this);
    return c.valid && testPairChain(c);
}

bool CardList::isTripleChain()
{
    if (count() < 6 || count() % 3 != 0)
        return false;
    sortByValue();
    ValueCounts c(*this);
    return c.valid && testTripleChain(c);
}

namespace {
// Runs one kind test for the methods below. The list ends up sorted whatever the result, but the
// member behind key changes only when the test holds.
template <class Test>
bool keyedTest(CardList& list, uint32_t& key, Test test)
{
    list.sortByValue();
    ValueCounts c(list);
    uint32_t k = 0;
    if (!c.valid || !test(c, k))
        return false;
    key = k;
    return true;
}
}

bool CardList::isTripleWithSingle() { return keyedTest(*this, tripleKey, testTripleWithSingle); }
bool CardList::isTripleWithPair() { return keyedTest(*this, tripleKey, testTripleWithPair); }
bool CardList::isFourWithSingle() { return keyedTest(*this, fourKey, testFourWithSingle); }
bool CardList::isFourWithTwoSingles() { return keyedTest(*this, fourKey, testFourWithTwoSingles); }
bool CardList::isFourWithPair() { return keyedTest(*this, fourKey, testFourWithPair); }
bool CardList::isFourWithTwoPairs() { return keyedTest(*this, fourKey, testFourWithTwoPairs); }
// Also true for four consecutive triples, with the highest as key, although classify() calls them
// a TripleChain.
bool CardList::isTripleChainWithSingles() { return keyedTest(*this, tripleKey, testTripleChainWithSingles); }
bool CardList::isTripleChainWithPairs() { return keyedTest(*this, tripleKey, testTripleChainWithPairs); }

}

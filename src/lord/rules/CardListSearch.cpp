// Comparison of plays and the search of a hand for a play that beats the last
// one (hints, automatic play and the server-side players).
#include "lord/rules/CardList.h"

#include "lord/rules/ValueCounts.h"

namespace lord {

using detail::ValueCounts;

namespace {

// Where each value starts in a hand sorted ascending, and how many it holds.
struct HandIndex {
    ValueCounts counts;
    std::array<uint8_t, CardValue::kBigJoker + 1> start{};

    explicit HandIndex(const CardList& hand) : counts(hand)
    {
        uint8_t at = 0;
        for (uint32_t v = 0; v < start.size(); ++v) {
            start[v] = at;
            at = static_cast<uint8_t>(at + counts.n[v]);
        }
    }
    uint32_t of(uint32_t v) const { return counts.n[v]; }
};

// The first k cards of value v, in hand order.
void appendValue(const CardList& hand, const HandIndex& ix, uint32_t v, uint32_t k, CardList& out)
{
    for (uint32_t i = 0; i < k; ++i)
        out.add(hand[ix.start[v] + i]);
}

bool isRankedByLowest(LordHandType t)
{
    switch (t) {
    case LordHandType::Single:
    case LordHandType::Pair:
    case LordHandType::Triple:
    case LordHandType::Straight:
    case LordHandType::PairChain:
    case LordHandType::TripleChain:
        return true;
    default:
        return false;
    }
}

bool isRankedByTriple(LordHandType t)
{
    return t == LordHandType::TripleWithSingle || t == LordHandType::TripleWithPair ||
           t == LordHandType::TripleChainWithSingles || t == LordHandType::TripleChainWithPairs;
}

// The lowest window of m consecutive values above low held at least `width`
// times each, below the two; its first value, or 0 when there is none.
uint32_t chainStart(const HandIndex& ix, uint32_t low, uint32_t m, uint32_t width)
{
    if (m == 0)
        return 0;
    uint32_t run = 0;
    for (uint32_t v = low + 1; v < CardValue::kTwo; ++v) {
        run = ix.of(v) >= width ? run + 1 : 0;
        if (run == m)
            return v - m + 1;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Comparison

bool CardList::beats(const CardList& last) const
{
    const LordPlayShape a = classify();
    if (a.type == LordHandType::NoPlay)
        return false;
    if (a.type == LordHandType::Rocket)
        return true;
    const LordPlayShape b = last.classify();
    if (b.type == LordHandType::Rocket)
        return false;
    if (a.type == LordHandType::Bomb)
        return b.type != LordHandType::Bomb || a.lowest > b.lowest;
    if (b.type == LordHandType::Bomb)
        return false;
    if (count() != last.count() || !detail::comparableKinds(a, count(), b, last.count()))
        return false;
    if (isRankedByLowest(a.type))
        return a.lowest > b.lowest;
    if (isRankedByTriple(a.type))
        return a.tripleKey > b.tripleKey;
    return a.fourKey > b.fourKey;
}

// ---------------------------------------------------------------------------
// Search

void CardList::findBigger(CardList last, CardList& out)
{
    sortByValue();
    last.sortByValue();
    if (empty())
        return;
    if (last.empty()) {
        out.add((*this)[0]);
        return;
    }
    switch (last.getLordType()) {
    case LordHandType::Single: findBiggerSingle(last, out); break;
    case LordHandType::Pair: findBiggerPair(last, out); break;
    case LordHandType::Triple: findBiggerTriple(last, out); break;
    case LordHandType::TripleWithSingle: findBiggerTripleWithSingle(last, out); break;
    case LordHandType::TripleWithPair: findBiggerTripleWithPair(last, out); break;
    case LordHandType::Straight: findBiggerStraight(last, out); break;
    case LordHandType::PairChain: findBiggerPairChain(last, out); break;
    case LordHandType::TripleChain: findBiggerTripleChain(last, out); break;
    case LordHandType::TripleChainWithSingles: findBiggerTripleChainWithSingles(last, out); break;
    case LordHandType::TripleChainWithPairs: findBiggerTripleChainWithPairs(last, out); break;
    case LordHandType::FourWithSingle: findBiggerFourWithSingle(last, out); break;
    case LordHandType::FourWithTwoSingles: findBiggerFourWithTwoSingles(last, out); break;
    case LordHandType::FourWithPair: findBiggerFourWithPair(last, out); break;
    case LordHandType::FourWithTwoPairs: findBiggerFourWithTwoPairs(last, out); break;
    case LordHandType::Bomb: findBiggerBomb(last, out); break;
    case LordHandType::Rocket:
    case LordHandType::NoPlay:
        break;
    }
}

void CardList::arrangePlay(CardList& out)
{
    sortByValue();
    // The jokers laid out as a pair: the small one carries 17 during the search.
    int smallJoker = -1;
    if (countOfValue(CardValue::kBigJoker) > 0) {
        for (uint32_t i = 0; i < count(); ++i)
            if ((*this)[i].value == CardValue::kSmallJoker) {
                smallJoker = static_cast<int>(i);
                (*this)[i].value = CardValue::kBigJoker;
                break;
            }
    }
    CardList lowered;
    for (const CCard& c : *this)
        lowered.add(c.value - 1, c.suit);
    CardList laid;
    findBigger(lowered, laid);
    if (smallJoker >= 0) {
        (*this)[static_cast<size_t>(smallJoker)].value = CardValue::kSmallJoker;
        for (CCard& c : laid)
            if (c.value == CardValue::kBigJoker) {
                c.value = CardValue::kSmallJoker;
                break;
            }
    }
    // The search misses a play whose wings come from a four below its chain
    // (3333 444 555 lowered reads as a chain from 2); its kind still names the core.
    if (laid.count() != count() || !laid.containsAll(*this)) {
        laid.clear();
        layCoreFirst(laid);
    }
    out.appendAll(laid);
}

// The core of a keyed kind (its triples or its four) ascending, then the rest in
// hand order; a play without such a core (a single, a rocket) keeps its order.
void CardList::layCoreFirst(CardList& out) const
{
    const LordPlayShape shape = classify();
    uint32_t from = 0, to = 0, width = 0;
    switch (shape.type) {
    case LordHandType::TripleWithSingle:
    case LordHandType::TripleWithPair:
    case LordHandType::TripleChainWithSingles:
    case LordHandType::TripleChainWithPairs: {
        uint32_t m = 1;
        if (shape.type == LordHandType::TripleChainWithSingles)
            m = count() / 4;
        else if (shape.type == LordHandType::TripleChainWithPairs)
            m = count() / 5;
        from = shape.tripleKey + 1 - m;
        to = shape.tripleKey;
        width = 3;
        break;
    }
    case LordHandType::FourWithSingle:
    case LordHandType::FourWithTwoSingles:
    case LordHandType::FourWithPair:
    case LordHandType::FourWithTwoPairs:
        from = to = shape.fourKey;
        width = 4;
        break;
    default:
        out.appendAll(*this);
        return;
    }
    CardList rest = *this;
    for (uint32_t v = from; v <= to; ++v) {
        uint32_t taken = 0;
        for (uint32_t i = 0; i < rest.count() && taken < width;)
            if (rest[i].value == v) {
                out.add(rest[i]);
                rest.remove(rest[i]);
                ++taken;
            } else {
                ++i;
            }
    }
    out.appendAll(rest);
}

void CardList::appendLowestBomb(CardList& out) const
{
    HandIndex ix(*this);
    for (uint32_t v = 0; v <= CardValue::kBigJoker; ++v)
        if (ix.of(v) == 4) {
            appendValue(*this, ix, v, 4, out);
            return;
        }
}

void CardList::appendRocket(CardList& out) const
{
    const uint32_t n = count();
    if (n >= 2 && (*this)[n - 1].value == CardValue::kBigJoker && (*this)[n - 2].value == CardValue::kSmallJoker) {
        out.add((*this)[n - 1]);
        out.add((*this)[n - 2]);
    }
}

void CardList::appendFallback(CardList& out) const
{
    if (out.empty())
        appendLowestBomb(out);
    if (out.empty())
        appendRocket(out);
}

void CardList::findBiggerSingle(const CardList& last, CardList& out) const
{
    const uint32_t low = last.at(0).value;
    for (const CCard& c : *this)
        if (c.value > low) {
            out.add(c);
            break;
        }
    appendFallback(out);
}

void CardList::findBiggerPair(const CardList& last, CardList& out) const
{
    HandIndex ix(*this);
    for (uint32_t v = last.at(0).value + 1; v <= CardValue::kBigJoker; ++v)
        if (ix.of(v) >= 2) {
            appendValue(*this, ix, v, 2, out);
            break;
        }
    appendFallback(out);
}

void CardList::findBiggerTriple(const CardList& last, CardList& out) const
{
    HandIndex ix(*this);
    for (uint32_t v = last.at(0).value + 1; v <= CardValue::kBigJoker; ++v)
        if (ix.of(v) >= 3) {
            appendValue(*this, ix, v, 3, out);
            break;
        }
    appendFallback(out);
}

void CardList::findBiggerBomb(const CardList& last, CardList& out) const
{
    HandIndex ix(*this);
    for (uint32_t v = last.at(0).value + 1; v <= CardValue::kBigJoker; ++v)
        if (ix.of(v) == 4) {
            appendValue(*this, ix, v, 4, out);
            return;
        }
    appendRocket(out);
}

void CardList::findBiggerStraight(const CardList& last, CardList& out) const
{
    findBiggerChain(last, 1, out);
}

void CardList::findBiggerPairChain(const CardList& last, CardList& out) const
{
    findBiggerChain(last, 2, out);
}

void CardList::findBiggerTripleChain(const CardList& last, CardList& out) const
{
    findBiggerChain(last, 3, out);
}

// A chain of the same length as last, `width` cards of each value: the lowest
// run that starts above last's lowest value and stays below the two.
void CardList::findBiggerChain(const CardList& last, uint32_t width, CardList& out) const
{
    HandIndex ix(*this);
    const uint32_t m = last.count() / width;
    if (uint32_t start = chainStart(ix, last.at(0).value, m, width))
        for (uint32_t v = start; v < start + m; ++v)
            appendValue(*this, ix, v, width, out);
    appendFallback(out);
}

namespace {

// Cores ascending, wings ascending: the first candidate that beats last.
// coreWidth 3 takes cores held three times or more, 4 only fours; wingWidth is
// the number of cards of each wing value.
void findCoreWithWing(const CardList& hand, const CardList& last, uint32_t coreWidth, uint32_t wingWidth,
                      CardList& out)
{
    HandIndex ix(hand);
    const LordPlayShape shape = last.classify();
    const uint32_t key = coreWidth == 3 ? shape.tripleKey : shape.fourKey;
    for (uint32_t core = key + 1; core <= CardValue::kBigJoker; ++core) {
        if (coreWidth == 3 ? ix.of(core) < 3 : ix.of(core) != 4)
            continue;
        for (uint32_t wing = 0; wing <= CardValue::kBigJoker; ++wing) {
            if (wing == core || ix.of(wing) < wingWidth)
                continue;
            CardList candidate;
            appendValue(hand, ix, core, coreWidth, candidate);
            appendValue(hand, ix, wing, wingWidth, candidate);
            if (candidate.beats(last)) {
                out.appendAll(candidate);
                return;
            }
        }
    }
}

} // namespace

void CardList::findBiggerTripleWithSingle(const CardList& last, CardList& out) const
{
    findCoreWithWing(*this, last, 3, 1, out);
    appendFallback(out);
}

void CardList::findBiggerTripleWithPair(const CardList& last, CardList& out) const
{
    findCoreWithWing(*this, last, 3, 2, out);
    appendFallback(out);
}

void CardList::findBiggerFourWithSingle(const CardList& last, CardList& out) const
{
    findCoreWithWing(*this, last, 4, 1, out);
    appendFallback(out);
}

void CardList::findBiggerFourWithPair(const CardList& last, CardList& out) const
{
    findCoreWithWing(*this, last, 4, 2, out);
    appendFallback(out);
}

void CardList::findBiggerFourWithTwoSingles(const CardList& last, CardList& out) const
{
    HandIndex ix(*this);
    const uint32_t key = last.classify().fourKey;
    for (uint32_t core = key + 1; core <= CardValue::kBigJoker && out.empty(); ++core) {
        if (ix.of(core) != 4)
            continue;
        // The other cards in hand order, two at a time.
        CardList others;
        for (const CCard& c : *this)
            if (c.value != core)
                others.add(c);
        for (uint32_t i = 0; i + 1 < others.count(); i += 2) {
            CardList candidate;
            appendValue(*this, ix, core, 4, candidate);
            candidate.add(others[i]);
            candidate.add(others[i + 1]);
            if (candidate.beats(last)) {
                out.appendAll(candidate);
                break;
            }
        }
    }
    appendFallback(out);
}

void CardList::findBiggerFourWithTwoPairs(const CardList& last, CardList& out) const
{
    HandIndex ix(*this);
    const uint32_t key = last.classify().fourKey;
    for (uint32_t core = key + 1; core <= CardValue::kBigJoker && out.empty(); ++core) {
        if (ix.of(core) != 4)
            continue;
        // The other values held twice or more, two at a time.
        uint32_t wings[CardValue::kBigJoker + 1];
        uint32_t n = 0;
        for (uint32_t v = 0; v <= CardValue::kBigJoker; ++v)
            if (v != core && ix.of(v) >= 2)
                wings[n++] = v;
        for (uint32_t i = 0; i + 1 < n; i += 2) {
            CardList candidate;
            appendValue(*this, ix, core, 4, candidate);
            appendValue(*this, ix, wings[i], 2, candidate);
            appendValue(*this, ix, wings[i + 1], 2, candidate);
            if (candidate.beats(last)) {
                out.appendAll(candidate);
                break;
            }
        }
    }
    appendFallback(out);
}

void CardList::findBiggerTripleChainWithSingles(const CardList& last, CardList& out) const
{
    findBiggerChainWithWings(last, false, out);
}

void CardList::findBiggerTripleChainWithPairs(const CardList& last, CardList& out) const
{
    findBiggerChainWithWings(last, true, out);
}

namespace {

// The chain of m triples from value start and its wings from the rest of the
// hand; false when the rest holds too few pairs.
bool chainWithWings(const CardList& hand, const HandIndex& ix, uint32_t start, uint32_t m, bool pairs, CardList& play)
{
    for (uint32_t v = start; v < start + m; ++v)
        appendValue(hand, ix, v, 3, play);
    // The hand without the chain: it took the first three cards of each of its
    // values (where the index holds, that is, every card is of the deck).
    CardList rest;
    if (ix.counts.valid) {
        for (uint32_t i = 0; i < hand.count(); ++i) {
            const uint32_t v = hand[i].value;
            if (v < start || v >= start + m || i >= ix.start[v] + 3u)
                rest.add(hand[i]);
        }
    } else {
        rest = hand;
        rest.removeAll(play);
    }
    if (!pairs) {
        for (uint32_t i = 0; i < m; ++i)
            play.add(rest[i]);
        return true;
    }
    HandIndex restIx(rest);
    uint32_t wings[2 * (CardValue::kBigJoker + 1)];
    uint32_t n = 0;
    for (uint32_t v = 0; v <= CardValue::kBigJoker; ++v) {
        const uint32_t k = restIx.of(v);
        if (k == 4)
            wings[n++] = v;
        if (k >= 2)
            wings[n++] = v;
    }
    if (n < m)
        return false;
    // Each wing takes the first two cards of its value still left.
    if (!restIx.counts.valid) {
        for (uint32_t i = 0; i < m; ++i) {
            for (uint32_t j = 0; j + 1 < rest.count(); ++j)
                if (rest[j].value == wings[i]) {
                    const CCard first = rest[j], second = rest[j + 1];
                    play.add(first);
                    play.add(second);
                    rest.remove(first);
                    rest.remove(second);
                    break;
                }
        }
        return true;
    }
    uint8_t taken[CardValue::kBigJoker + 1] = {};
    for (uint32_t i = 0; i < m; ++i) {
        const uint32_t w = wings[i];
        const uint32_t at = restIx.start[w] + taken[w];
        play.add(rest[at]);
        play.add(rest[at + 1]);
        taken[w] = static_cast<uint8_t>(taken[w] + 2);
    }
    return true;
}

} // namespace

// A triple chain above the last play's first triple, then the wings from the
// cards left: the m lowest cards, or the m lowest pairs (a four gives two). The
// search starts at the first triple of last, since a plain chain answering a
// chain with wings is compared by lowest cards (666 777 888 999 beats
// 333 10-10-10 JJJ QQQ). When that candidate does not beat last (last's wings
// may be a triple below its chain, 333 555 666 777), the chain is placed above
// last's ranking key instead.
void CardList::findBiggerChainWithWings(const CardList& last, bool pairs, CardList& out) const
{
    const uint32_t m = last.count() / (pairs ? 5 : 4);
    const HandIndex lastIx(last);
    uint32_t base = 0;
    while (base <= CardValue::kBigJoker && lastIx.of(base) < 3)
        ++base;
    HandIndex ix(*this);
    uint32_t start = chainStart(ix, base, m, 3);
    CardList play;
    if (start != 0 && count() >= last.count() && chainWithWings(*this, ix, start, m, pairs, play)) {
        if (!play.beats(last)) {
            const uint32_t key = last.classify().tripleKey;
            start = chainStart(ix, key + 1 >= m ? key + 1 - m : 0, m, 3);
            play = CardList();
            if (start == 0 || !chainWithWings(*this, ix, start, m, pairs, play) || !play.beats(last))
                play = CardList();
        }
        if (!play.empty()) {
            out.appendAll(play);
            return;
        }
    }
    appendFallback(out);
}

}

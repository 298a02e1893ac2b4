#include "pavilion/rules/CgMjSplitSearch.h"

#include <algorithm>

namespace pavilion {

namespace {

constexpr unsigned kHonour = CgMjTile::kFirstHonour;

bool isRunEnd(unsigned code)
{
    return code == 10 || code == 20;
}

unsigned lowest(uint64_t bits)
{
    return unsigned(__builtin_ctzll(bits));
}

// Melds in five bits of a kind mask.
constexpr uint8_t kMeldCount[32] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,
                                    1, 2, 2, 3, 2, 3, 3, 4, 2, 3, 3, 4, 3, 4, 4, 5};

}

CgMjSplitSearch::CgMjSplitSearch(const CgMjCardList& tiles, bool gapAllowed)
    : m_naturals(tiles.naturals().begin()),
      m_wildcards(tiles.wildcards().begin()),
      m_gapAllowed(gapAllowed),
      m_wildEnd(unsigned(tiles.wildcards().size()))
{
    // The list holds only tile codes (below kCodeLimit), naturals ascending.
    const auto& naturals = tiles.naturals();
    for (size_t i = 0; i < naturals.size(); ++i) {
        const uint8_t code = naturals[i].code;
        ++m_left[code];
        m_end[code] = uint8_t(i + 1);
        m_present |= uint64_t(1) << code;
    }
    m_naturalsLeft = unsigned(naturals.size());
    if (m_wildEnd >= kWildcardsToReuse)
        m_rests.fill(Rest{0, 0, 0});
}

CgMjCard CgMjSplitSearch::take(uint8_t code)
{
    // Without branches: whether a code runs out is as good as random.
    const unsigned index = m_end[code] - m_left[code];
    const CgMjCard card = m_naturals[index];
    m_taken |= 1u << index;
    const unsigned left = --m_left[code];
    m_present &= ~(uint64_t(left == 0) << code);
    --m_naturalsLeft;
    return card;
}

void CgMjSplitSearch::giveBack(uint8_t code)
{
    ++m_left[code];
    m_present |= uint64_t(1) << code;
    ++m_naturalsLeft;
}

uint64_t& CgMjSplitSearch::open(Kind kind)
{
    uint64_t& meld = m_path[m_depth];
    meld = uint64_t(kind == Kind::kPair ? 2 : 3) << CgMjMeld::kCountShift;
    m_pathKinds[m_depth] = kind;
    m_takenBefore[m_depth] = m_taken;
    ++m_depth;
    return meld;
}

void CgMjSplitSearch::run(std::vector<CgMjDecomposition>& out)
{
    m_out = &out;
    // Every decomposition is a pair and melds of three.
    if ((m_naturalsLeft + wildLeft()) % 3 != 2)
        return;
    const unsigned wild = wildLeft();
    if (wild >= 2) {
        uint64_t& s = open(Kind::kPair);
        put(s, 0, atFace());
        put(s, 1, atFace());
        descend();
        m_wildNext -= 2;
        close();
    }
    for (uint64_t codes = m_present; codes != 0; codes &= codes - 1) {
        const uint8_t c = uint8_t(lowest(codes));
        if (wild >= 1) {
            uint64_t& s = open(Kind::kPair);
            put(s, 0, take(c));
            put(s, 1, standIn(c));
            descend();
            giveBack(c);
            --m_wildNext;
            close();
        }
        if (m_left[c] >= 2) {
            uint64_t& s = open(Kind::kPair);
            put(s, 0, take(c));
            put(s, 1, take(c));
            descend();
            giveBack(c);
            giveBack(c);
            close();
        }
    }
}

bool CgMjSplitSearch::shortOfWildcards() const
{
    // A code with no tile of its suit within two steps can be melded only as
    // triplets of its own code, with wildcards standing in for what is
    // missing (a run of stand-ins around it would need even more). Every meld
    // the search forms is a triplet or a run, so when these codes alone need
    // more wildcards than are left, no split of the rest exists and the
    // branch is dropped without changing what the search reports.
    constexpr uint64_t kSuitTiles = 0x1FFull | (0x1FFull << 10) | (0x1FFull << 20);
    constexpr uint64_t kNotTen = ~((uint64_t(1) << 10) | (uint64_t(1) << 20));
    constexpr uint64_t kNotEight = ~((uint64_t(1) << 8) | (uint64_t(1) << 18) | (uint64_t(1) << 28));
    const uint64_t p = m_present;
    const uint64_t near = ((p << 1) | (p >> 1) | ((p << 2) & kNotTen) | ((p >> 2) & kNotEight)) & kSuitTiles;
    // Wildcards a code of 0 ... 14 tiles needs to fill its last triplet.
    static constexpr uint8_t kFill[15] = {0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1};
    unsigned need = 0;
    for (uint64_t alone = p & ~near; alone != 0; alone &= alone - 1)
        need += kFill[m_left[lowest(alone)]];
    return need > wildLeft();
}

void CgMjSplitSearch::descend()
{
    if (restEmpty())
        emit();
    else if (m_naturalsLeft + wildLeft() == 3)
        lastMeld();
    else if (shortOfWildcards())
        return;
    // Each pair leaves a rest of its own, and with few wildcards a rest is
    // seldom reached twice: not worth the look-up.
    else if (m_depth > 1 && m_wildEnd >= kWildcardsToReuse)
        splitRest();
    else
        split();
}

void CgMjSplitSearch::splitRest()
{
    // The same rest reached again by other shapes (a wildcard standing for
    // other cards, the same melds formed in another order) splits the same
    // ways: what its first search added is reused.
    const uint32_t key = m_taken | uint32_t(m_wildNext) << 16;
    Rest& r = m_rests[(key * 0x9E3779B1u) >> (32 - kRestBits)];
    if (r.key == key) {
        if (r.first != r.end)
            reuse(r.first, r.end);
        return;
    }
    const uint32_t first = uint32_t(m_out->size());
    split();
    r = {key, first, uint32_t(m_out->size())};
}

void CgMjSplitSearch::lastMeld()
{
    // The shapes split() would try on three tiles, in its order, each
    // ending the path: the cards are read where they lie instead of being
    // taken and given back, and nothing is pruned (there is nothing left to
    // fail but the meld itself).
    if (m_naturalsLeft == 0) {
        uint64_t meld = 0;
        for (unsigned i = 0; i < 3; ++i)
            put(meld, i, m_wildcards[m_wildNext + i]);
        emitWith(Kind::kSequence, meld);
        return;
    }
    const unsigned f = lowest(m_present);
    if (m_naturalsLeft == 3)
        lastOfNaturals(f);
    else if (m_naturalsLeft == 2)
        lastWithWildcard(f);
    else
        lastWithTwoWildcards(f);
}

void CgMjSplitSearch::lastOfNaturals(unsigned f)
{
    uint64_t meld = 0;
    if (f + 2u < kHonour && !isRunEnd(f + 2u) && has(f + 1u) && has(f + 2u)) {
        put(meld, 0, next(f));
        put(meld, 1, next(f + 1u));
        put(meld, 2, next(f + 2u));
        emitWith(Kind::kSequence, meld);
    } else if (m_left[f] == 3) {
        for (unsigned i = 0; i < 3; ++i)
            put(meld, i, next(f, i));
        emitWith(Kind::kTriplet, meld);
    }
}

void CgMjSplitSearch::lastWithWildcard(unsigned f)
{
    const uint8_t w = m_wildcards[m_wildNext].code;
    const bool suitTile = f < kHonour;
    if (suitTile && has(f + 1u)) {
        // The wildcard completes the run of 1-2-3, 4-5-6 or 7-8-9 when it can.
        uint64_t meld = 0;
        const uint8_t number = f % 10;
        if (number == 1 || number == 4 || number == 7) {
            put(meld, 0, CgMjCard(uint8_t(f - 1), w));
            put(meld, 1, next(f));
            put(meld, 2, next(f + 1u));
        } else {
            put(meld, 0, next(f));
            put(meld, 1, next(f + 1u));
            put(meld, 2, CgMjCard(uint8_t(f + 2), w));
        }
        emitWith(Kind::kSequence, meld);
    }
    // Across the gap when f+1 is missing; once more as the gap shape, when
    // that is allowed.
    if (suitTile && f + 2u < kHonour && !isRunEnd(f + 2u) && has(f + 2u)) {
        uint64_t meld = 0;
        put(meld, 0, next(f));
        put(meld, 1, CgMjCard(uint8_t(f + 1), w));
        put(meld, 2, next(f + 2u));
        if (!has(f + 1u))
            emitWith(Kind::kSequence, meld);
        if (m_gapAllowed)
            emitWith(Kind::kSequence, meld);
    }
    if (m_left[f] == 2) {
        uint64_t meld = 0;
        put(meld, 0, next(f));
        put(meld, 1, next(f, 1));
        put(meld, 2, CgMjCard(uint8_t(f), w));
        emitWith(Kind::kTriplet, meld);
    }
}

void CgMjSplitSearch::lastWithTwoWildcards(unsigned f)
{
    // The run around f, then its triplet.
    const uint8_t w0 = m_wildcards[m_wildNext].code;
    const uint8_t w1 = m_wildcards[m_wildNext + 1].code;
    const CgMjCard natural = next(f);
    if (f < kHonour) {
        uint64_t meld = 0;
        switch (f % 10) {
        case 0: case 3: case 6:
            put(meld, 0, natural);
            put(meld, 1, CgMjCard(uint8_t(f + 1), w0));
            put(meld, 2, CgMjCard(uint8_t(f + 2), w1));
            break;
        case 1: case 4: case 7:
            put(meld, 0, CgMjCard(uint8_t(f - 1), w0));
            put(meld, 1, natural);
            put(meld, 2, CgMjCard(uint8_t(f + 1), w1));
            break;
        default:
            put(meld, 0, CgMjCard(uint8_t(f - 2), w0));
            put(meld, 1, CgMjCard(uint8_t(f - 1), w1));
            put(meld, 2, natural);
            break;
        }
        emitWith(Kind::kSequence, meld);
    }
    uint64_t meld = 0;
    put(meld, 0, natural);
    put(meld, 1, CgMjCard(uint8_t(f), w0));
    put(meld, 2, CgMjCard(uint8_t(f), w1));
    emitWith(Kind::kTriplet, meld);
}

void CgMjSplitSearch::emitWith(Kind kind, uint64_t meld)
{
    open(kind) |= meld;
    emit();
    close();
}

void CgMjSplitSearch::split()
{
    // Every try starts from the same rest: each takes its cards, goes on with
    // what is left and gives the cards back.
    const unsigned n = m_naturalsLeft;
    const unsigned wild = wildLeft();
    // A word, not a byte: as a byte it was kept on the stack and read back
    // wider than it was written, which stalled every split.
    const unsigned f = n ? lowest(m_present) : CgMjTile::kNone;
    const bool suitTile = n && f < kHonour;
    const bool gap = suitTile && f + 2u < kHonour && !isRunEnd(f + 2u) && has(f + 2u);

    // Sequence of three naturals; three wildcards at their faces when no natural is left.
    if (n >= 3) {
        if (f + 2u < kHonour && !isRunEnd(f + 2u) && has(f + 1u) && has(f + 2u)) {
            uint64_t& s = open(Kind::kSequence);
            put(s, 0, take(f));
            put(s, 1, take(uint8_t(f + 1)));
            put(s, 2, take(uint8_t(f + 2)));
            descend();
            giveBack(f);
            giveBack(uint8_t(f + 1));
            giveBack(uint8_t(f + 2));
            close();
        }
    } else if (n == 0 && wild >= 3) {
        uint64_t& s = open(Kind::kSequence);
        for (unsigned i = 0; i < 3; ++i)
            put(s, i, atFace());
        descend();
        m_wildNext -= 3;
        close();
    }
    // Two naturals and a wildcard: beside f+1 when it is held, else across the
    // gap to f+2. The gap shape below takes those same cards again: it
    // repeats what this one added (gapRun).
    size_t gapRunFirst = 0;
    size_t gapRunEnd = 0;
    bool gapRun = false;
    if (n >= 2 && wild >= 1 && suitTile) {
        if (has(f + 1u)) {
            // The wildcard completes the run of 1-2-3, 4-5-6 or 7-8-9 when it can.
            const uint8_t number = f % 10;
            uint64_t& s = open(Kind::kSequence);
            if (number == 1 || number == 4 || number == 7) {
                put(s, 0, standIn(uint8_t(f - 1)));
                put(s, 1, take(f));
                put(s, 2, take(uint8_t(f + 1)));
            } else {
                put(s, 0, take(f));
                put(s, 1, take(uint8_t(f + 1)));
                put(s, 2, standIn(uint8_t(f + 2)));
            }
            descend();
            giveBack(f);
            giveBack(uint8_t(f + 1));
            --m_wildNext;
            close();
        } else if (gap) {
            gapRun = true;
            gapRunFirst = m_out->size();
            uint64_t& s = open(Kind::kSequence);
            put(s, 0, take(f));
            put(s, 1, standIn(uint8_t(f + 1)));
            put(s, 2, take(uint8_t(f + 2)));
            descend();
            gapRunEnd = m_out->size();
            giveBack(f);
            giveBack(uint8_t(f + 2));
            --m_wildNext;
            close();
        }
    }
    // One natural and two wildcards in its run of 1-2-3, 4-5-6 or 7-8-9.
    // The triplet of f and two wildcards below leaves the same rest, so it
    // reuses what this shape's search added (wildRun).
    size_t wildRunFirst = 0;
    size_t wildRunEnd = 0;
    bool wildRun = false;
    if (n >= 1 && wild >= 2 && suitTile) {
        wildRun = true;
        wildRunFirst = m_out->size();
        uint64_t& s = open(Kind::kSequence);
        switch (f % 10) {
        case 0: case 3: case 6:
            put(s, 0, take(f));
            put(s, 1, standIn(uint8_t(f + 1)));
            put(s, 2, standIn(uint8_t(f + 2)));
            break;
        case 1: case 4: case 7:
            put(s, 0, standIn(uint8_t(f - 1)));
            put(s, 1, take(f));
            put(s, 2, standIn(uint8_t(f + 1)));
            break;
        default:
            put(s, 0, standIn(uint8_t(f - 2)));
            put(s, 1, standIn(uint8_t(f - 1)));
            put(s, 2, take(f));
            break;
        }
        descend();
        wildRunEnd = m_out->size();
        giveBack(f);
        m_wildNext -= 2;
        close();
    }
    // The gap shape, even when f+1 is held.
    if (m_gapAllowed && gapRun) {
        m_out->reserve(m_out->size() + (gapRunEnd - gapRunFirst));
        for (size_t i = gapRunFirst; i < gapRunEnd; ++i)
            m_out->push_back((*m_out)[i]);
    } else if (m_gapAllowed && n >= 2 && wild >= 1 && gap) {
        uint64_t& s = open(Kind::kSequence);
        put(s, 0, take(f));
        put(s, 1, standIn(uint8_t(f + 1)));
        put(s, 2, take(uint8_t(f + 2)));
        descend();
        giveBack(f);
        giveBack(uint8_t(f + 2));
        --m_wildNext;
        close();
    }
    if (n == 0)
        return;
    // Triplets of f: three naturals, two and a wildcard, one and two wildcards.
    if (m_left[f] >= 3) {
        uint64_t& s = open(Kind::kTriplet);
        for (unsigned i = 0; i < 3; ++i)
            put(s, i, take(f));
        descend();
        for (int i = 0; i < 3; ++i)
            giveBack(f);
        close();
    }
    if (m_left[f] >= 2 && wild >= 1) {
        uint64_t& s = open(Kind::kTriplet);
        put(s, 0, take(f));
        put(s, 1, take(f));
        put(s, 2, standIn(f));
        descend();
        giveBack(f);
        giveBack(f);
        --m_wildNext;
        close();
    }
    if (wild >= 2) {
        uint64_t& s = open(Kind::kTriplet);
        put(s, 0, take(f));
        put(s, 1, standIn(f));
        put(s, 2, standIn(f));
        if (!wildRun)
            descend();
        else if (restEmpty())
            emit();
        else
            reuseWildRun(wildRunFirst, wildRunEnd);
        giveBack(f);
        m_wildNext -= 2;
        close();
    }
}

void CgMjSplitSearch::reuseWildRun(size_t first, size_t end)
{
    // Those decompositions hold this path with the run of f and two wildcards
    // where the path now ends in their triplet, and the melds formed below it
    // after: a copy with the triplet in the run's place is the new one.
    const unsigned at = m_depth - 1;
    for (size_t i = first; i < end; ++i) {
        grow(); // no move below: the copy is taken from its place
        m_out->push_back((*m_out)[i]);
        CgMjDecomposition& d = m_out->back();
        d.m_melds[at] = m_path[at];
        d.m_kinds[Kind::kSequence] &= uint8_t(~(1u << at));
        d.m_kinds[Kind::kTriplet] |= uint8_t(1u << at);
        --d.m_counts[Kind::kSequence];
        ++d.m_counts[Kind::kTriplet];
        d.m_straightKept = false;
    }
}

void CgMjSplitSearch::reuse(size_t first, size_t end)
{
    // Those decompositions reached this rest by another path of the same
    // depth: the melds formed below it stay, the path's own take the place
    // of theirs.
    const unsigned depth = m_depth;
    const uint8_t own = uint8_t((1u << depth) - 1);
    uint8_t kinds[3] = {};
    for (unsigned j = 0; j < depth; ++j)
        kinds[m_pathKinds[j]] |= uint8_t(1u << j);
    for (size_t i = first; i < end; ++i) {
        grow(); // no move below: the copy is taken from its place
        m_out->push_back((*m_out)[i]);
        CgMjDecomposition& d = m_out->back();
        std::copy(m_path.begin(), m_path.begin() + depth, d.m_melds.begin());
        for (unsigned k = 0; k < 3; ++k) {
            d.m_kinds[k] = uint8_t((d.m_kinds[k] & ~own) | kinds[k]);
            d.m_counts[k] = kMeldCount[d.m_kinds[k] & 31];
        }
    }
}

void CgMjSplitSearch::emit()
{
    grow();
    finish(m_out->emplace_back());
}

void CgMjSplitSearch::grow()
{
    // A hand that outgrows the first block (see decomposeHand) has many
    // splits: grow three times over, so that it moves once, not twice.
    if (m_out->size() == m_out->capacity())
        m_out->reserve(m_out->size() * 3);
}

void CgMjSplitSearch::finish(CgMjDecomposition& d)
{
    // All five words, whatever the depth: the kinds say which hold melds.
    std::copy(m_path.begin(), m_path.end(), d.m_melds.begin());
    // Bit j of byte k set when meld j is of kind k; the pair is meld 0.
    uint32_t kinds = 1u << (8 * Kind::kPair);
    for (unsigned j = 1; j < m_path.size(); ++j)
        kinds |= (j < m_depth ? 1u : 0u) << (8 * m_pathKinds[j] + j);
    for (unsigned k = 0; k < 3; ++k) {
        d.m_kinds[k] = uint8_t(kinds >> (8 * k));
        d.m_counts[k] = kMeldCount[(kinds >> (8 * k)) & 31];
    }
    d.m_size = uint8_t(m_depth);
    d.m_straightKept = false;
}

}

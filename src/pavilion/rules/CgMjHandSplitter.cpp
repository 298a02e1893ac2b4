#include "pavilion/rules/CgMjHandSplitter.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pavilion {

namespace {

// The first wildcard tile of r, now counting as code.
CgMjCard standIn(CgMjCardList& r, uint8_t code)
{
    CgMjCard w = r.removeFirstWildcard();
    return CgMjCard(code, w.code);
}

// Index of the first natural of that code, or -1.
int findNatural(const CgMjCardList& r, uint8_t code)
{
    const auto& a = r.naturals();
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].code == code)
            return static_cast<int>(i);
        if (a[i].code > code)
            break;
    }
    return -1;
}

bool isRunEnd(uint8_t code)
{
    return code == 10 || code == 20;
}

using Counts = std::array<uint8_t, CgMjTile::kCodeLimit>;

// Whether counted naturals and `jokers` wildcards split into melds at all.
// Every meld the search forms is a triplet or a run of one suit, so a rest
// that fails here has no split, and the search may skip it without changing
// what it reports.
bool meldable(Counts& c, int jokers, int from = 0)
{
    int i = from;
    while (i < CgMjTile::kCodeLimit && c[i] == 0)
        ++i;
    if (i == CgMjTile::kCodeLimit)
        return jokers % 3 == 0;
    for (int k = std::min<int>(c[i], 3); k >= 1; --k) {
        if (3 - k > jokers)
            continue;
        c[i] = uint8_t(c[i] - k);
        bool ok = meldable(c, jokers - (3 - k), i);
        c[i] = uint8_t(c[i] + k);
        if (ok)
            return true;
    }
    if (!CgMjTile::isSuit(uint8_t(i)))
        return false;
    // Runs holding i, the smallest natural left; each other member is a held
    // tile or a wildcard (a wildcard may stand in even for a held tile, which
    // then stays for another meld).
    int number = i % 10;
    for (int start = std::max(0, number - 2); start <= std::min(number, 6); ++start) {
        int others[2];
        int n = 0;
        for (int m = 0; m < 3; ++m)
            if (start + m != number)
                others[n++] = i - number + start + m;
        for (int wild0 = 0; wild0 < 2; ++wild0) {
            for (int wild1 = 0; wild1 < 2; ++wild1) {
                if ((!wild0 && c[others[0]] == 0) || (!wild1 && c[others[1]] == 0) || wild0 + wild1 > jokers)
                    continue;
                --c[i];
                c[others[0]] = uint8_t(c[others[0]] - (1 - wild0));
                c[others[1]] = uint8_t(c[others[1]] - (1 - wild1));
                bool ok = meldable(c, jokers - wild0 - wild1, i);
                ++c[i];
                c[others[0]] = uint8_t(c[others[0]] + (1 - wild0));
                c[others[1]] = uint8_t(c[others[1]] + (1 - wild1));
                if (ok)
                    return true;
            }
        }
    }
    return false;
}

bool meldable(const CgMjCardList& r)
{
    Counts c{};
    for (const CgMjCard& card : r.naturals())
        ++c[card.code];
    return meldable(c, int(r.wildcards().size()));
}

}

bool CgMjHandSplitter::takePair(CgMjCardList& r, size_t index, CgMjMeld& out)
{
    const auto& a = r.naturals();
    const auto& b = r.wildcards();
    size_t candidate = 0;
    if (b.size() >= 2) {
        if (candidate == index) {
            out.add(r.removeFirstWildcard());
            out.add(r.removeFirstWildcard());
            return true;
        }
        ++candidate;
    }
    for (size_t i = 0; i < a.size();) {
        uint8_t c = a[i].code;
        bool second = i + 1 < a.size() && a[i + 1].code == c;
        if (!b.empty()) {
            if (candidate == index) {
                out.add(r.removeNatural(i));
                out.add(standIn(r, c));
                return true;
            }
            ++candidate;
        }
        if (second) {
            if (candidate == index) {
                out.add(r.removeNatural(i));
                out.add(r.removeNatural(i));
                return true;
            }
            ++candidate;
        }
        while (i < a.size() && a[i].code == c)
            ++i;
    }
    return false;
}

bool CgMjHandSplitter::takeTriplet(CgMjCardList& r, int k, CgMjMeld& out)
{
    const auto& a = r.naturals();
    const auto& b = r.wildcards();
    if (a.empty())
        return false;
    uint8_t f = a[0].code;
    switch (k) {
    case 0:
        if (a.size() < 3 || a[1].code != f || a[2].code != f)
            return false;
        for (int i = 0; i < 3; ++i)
            out.add(r.removeNatural(0));
        return true;
    case 1:
        if (a.size() < 2 || b.empty() || a[1].code != f)
            return false;
        out.add(r.removeNatural(0));
        out.add(r.removeNatural(0));
        out.add(standIn(r, f));
        return true;
    case 2:
        if (b.size() < 2)
            return false;
        out.add(r.removeNatural(0));
        out.add(standIn(r, f));
        out.add(standIn(r, f));
        return true;
    default:
        return false;
    }
}

bool CgMjHandSplitter::takeSequence(CgMjCardList& r, int k, CgMjMeld& out)
{
    const auto& a = r.naturals();
    const auto& b = r.wildcards();
    if (k == 0) {
        if (a.size() < 3) {
            if (!a.empty() || b.size() < 3)
                return false;
            for (int i = 0; i < 3; ++i)
                out.add(r.removeFirstWildcard());
            return true;
        }
        uint8_t f = a[0].code;
        if (f >= CgMjTile::kFirstHonour || f + 2 >= CgMjTile::kFirstHonour || isRunEnd(uint8_t(f + 2)))
            return false;
        int i1 = findNatural(r, uint8_t(f + 1));
        int i2 = findNatural(r, uint8_t(f + 2));
        if (i1 < 0 || i2 < 0)
            return false;
        CgMjCard x2 = r.removeNatural(size_t(i2)); // i2 > i1 > 0: remove from the back
        CgMjCard x1 = r.removeNatural(size_t(i1));
        out.add(r.removeNatural(0));
        out.add(x1);
        out.add(x2);
        return true;
    }
    if (k == 1 || k == 10) {
        if (a.size() < 2 || b.empty())
            return false;
        uint8_t f = a[0].code;
        if (f >= CgMjTile::kFirstHonour)
            return false;
        for (size_t i = 1; i < a.size(); ++i) {
            uint8_t x = a[i].code;
            if (x >= CgMjTile::kFirstHonour)
                continue;
            if (x == f + 1 && k == 1) {
                // The wildcard completes the run of 1-2-3, 4-5-6 or 7-8-9 when it can.
                uint8_t n = f % 10;
                uint8_t c = (n == 1 || n == 4 || n == 7) ? uint8_t(f - 1) : uint8_t(f + 2);
                CgMjCard cx = r.removeNatural(i);
                out.add(r.removeNatural(0));
                out.add(cx);
                out.add(standIn(r, c));
                return true;
            }
            if (x == f + 2 && !isRunEnd(x)) {
                CgMjCard cx = r.removeNatural(i);
                out.add(r.removeNatural(0));
                out.add(standIn(r, uint8_t(f + 1)));
                out.add(cx);
                return true;
            }
        }
        return false;
    }
    if (k == 2) {
        if (a.empty() || b.size() < 2)
            return false;
        uint8_t f = a[0].code;
        if (f >= CgMjTile::kFirstHonour)
            return false;
        CgMjCard nat = r.removeNatural(0);
        switch (f % 10) {
        case 0: case 3: case 6:
            out.add(standIn(r, uint8_t(f + 1)));
            out.add(standIn(r, uint8_t(f + 2)));
            break;
        case 1: case 4: case 7:
            out.add(standIn(r, uint8_t(f - 1)));
            out.add(standIn(r, uint8_t(f + 1)));
            break;
        default:
            out.add(standIn(r, uint8_t(f - 2)));
            out.add(standIn(r, uint8_t(f - 1)));
            break;
        }
        out.add(nat);
        return true;
    }
    return false;
}

bool CgMjHandSplitter::tryShape(CgMjCardList& rest, const CgMjDecomposition& d, const CgMjMeld& pair, Shape shape, int k)
{
    CgMjMeld meld;
    bool found = shape == Shape::Sequence ? takeSequence(rest, k, meld) : takeTriplet(rest, k, meld);
    if (!found)
        return false; // the shapes leave the list untouched when they fail
    CgMjDecomposition next = d;
    if (shape == Shape::Sequence)
        next.addSequence(meld);
    else
        next.addTriplet(meld);
    if (rest.empty()) {
        next.addPair(pair);
        m_result.decompositions.push_back(next);
    } else {
        split(rest, next, pair);
    }
    return true;
}

void CgMjHandSplitter::split(const CgMjCardList& r, const CgMjDecomposition& d, const CgMjMeld& pair)
{
    struct Try {
        Shape shape;
        int k;
    };
    static constexpr Try kTries[] = {{Shape::Sequence, 0}, {Shape::Sequence, 1}, {Shape::Sequence, 2}, {Shape::Sequence, 10},
                                     {Shape::Triplet, 0},  {Shape::Triplet, 1},  {Shape::Triplet, 2}};
    // Each try works on a copy of r; the copy is made again only after a try used it.
    CgMjCardList rest = r;
    for (const Try& t : kTries) {
        if (t.k == 10 && !m_gapAllowed)
            continue;
        if (tryShape(rest, d, pair, t.shape, t.k))
            rest = r;
    }
}

CgMjHandAnalysis CgMjHandSplitter::decomposeHand()
{
    m_result = CgMjHandAnalysis();
    m_result.decompositions.reserve(16);
    m_gapAllowed = m_winTile.code == CgMjTile::kCatchFive || m_tiles.isWildCode(m_winTile);
    for (size_t i = 0;; ++i) {
        CgMjCardList rest = m_tiles;
        CgMjMeld pair;
        if (!takePair(rest, i, pair))
            break;
        if (rest.empty()) {
            CgMjDecomposition only;
            only.addPair(pair);
            m_result.decompositions.push_back(only);
        } else if (meldable(rest)) {
            split(rest, CgMjDecomposition(), pair);
        }
    }
    m_result.winTile = m_winTile;
    m_result.wildcardCodes = m_tiles.wildcardCodes();
    m_result.wildcardsHeld = m_tiles.wildcards();
    return std::move(m_result);
}

}

#pragma once
// The hand search behind CgMjHandSplitter::decomposeHand, run on counts: the
// working tiles are a count per natural tile code (cards of one code always
// leave in the order they were added, so the count says which card is next)
// and a position in the sorted wildcard tiles. Each shape is taken and given
// back in place instead of copying lists and decompositions at every level,
// and a decomposition is built only when it is complete. The shapes, their
// order and the decompositions reported are those of the shape functions of
// CgMjHandSplitter.

#include "pavilion/rules/CgMjCardList.h"
#include "pavilion/rules/CgMjDecomposition.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pavilion {

class CgMjSplitSearch {
public:
    // gapAllowed: whether the gap-only sequence shape is tried.
    CgMjSplitSearch(const CgMjCardList& tiles, bool gapAllowed);

    // Appends every decomposition of the tiles to out, in the search's order.
    void run(std::vector<CgMjDecomposition>& out);

private:
    using Kind = CgMjDecomposition::Kind;
    // Card i of the pair or meld being formed, packed as the decomposition
    // keeps it (CgMjMeld::pack). The shapes give its cards in the order the
    // meld keeps them (ascending codes, cards of one code in the order taken),
    // so they are placed without sorting.
    static void put(uint64_t& meld, unsigned i, const CgMjCard& card) { meld |= CgMjMeld::packCard(card) << (16 * i); }

    bool has(unsigned code) const { return (m_present >> code) & 1u; }
    unsigned wildLeft() const { return unsigned(m_wildEnd - m_wildNext); }
    bool restEmpty() const { return m_naturalsLeft == 0 && m_wildNext == m_wildEnd; }

    // Card i of those left of code, without taking it.
    CgMjCard next(unsigned code, unsigned i = 0) const { return m_naturals[m_end[code] - m_left[code] + i]; }
    CgMjCard take(uint8_t code);
    void giveBack(uint8_t code);
    CgMjCard standIn(uint8_t code) { return CgMjCard(code, m_wildcards[m_wildNext++].code); }
    CgMjCard atFace() { return m_wildcards[m_wildNext++]; }

    uint64_t& open(Kind kind);
    // Ends the meld the path ends with; its cards must be given back. The
    // taken bits come back whole: cheaper than clearing them card by card.
    void close() { m_taken = m_takenBefore[--m_depth]; }
    bool shortOfWildcards() const;
    void descend();
    void split();
    // Splits the rest, or reuses what an earlier search of the same rest added.
    void splitRest();
    // The decompositions m_out[first ... end - 1], found below another path
    // to this rest, with this path in place of theirs.
    void reuse(size_t first, size_t end);
    // Three tiles left: each meld they make ends a decomposition. By the
    // naturals among them (f the lowest): three, two and a wildcard, one
    // and two wildcards.
    void lastMeld();
    void lastOfNaturals(unsigned f);
    void lastWithWildcard(unsigned f);
    void lastWithTwoWildcards(unsigned f);
    // Emits the path with meld (packed cards) as its last.
    void emitWith(Kind kind, uint64_t meld);
    void emit();
    // Room for the next decomposition.
    void grow();
    // For the triplet of f and two wildcards that ends the path: the
    // decompositions the run of f and two wildcards at the same point added
    // (m_out indices first ... end - 1), with the triplet in its place.
    void reuseWildRun(size_t first, size_t end);
    // The path's pair and melds, in the order formed, make d.
    void finish(CgMjDecomposition& d);

    const CgMjCard* m_naturals;
    const CgMjCard* m_wildcards;
    // Cards of each code not taken yet, and the index past that code's last card.
    std::array<uint8_t, CgMjTile::kCodeLimit> m_left{};
    std::array<uint8_t, CgMjTile::kCodeLimit> m_end{};
    // Bit c set while m_left[c] > 0.
    uint64_t m_present = 0;
    // The counters a shape changes together stand apart, in words: side by
    // side, the compiler merged their updates into one wide load that then
    // waited on the narrower stores before it.
    unsigned m_naturalsLeft = 0;
    bool m_gapAllowed;
    unsigned m_wildEnd = 0;
    // The path: the pair, then up to four melds in the order formed, and
    // the kind of each.
    std::array<uint64_t, 5> m_path{};
    std::array<Kind, 5> m_pathKinds{};
    unsigned m_depth = 0;
    // Between the two counters, which also must stand apart (see above).
    std::vector<CgMjDecomposition>* m_out = nullptr;
    unsigned m_wildNext = 0;
    // Bit i set while natural i is taken: with m_wildNext, it names the rest.
    uint32_t m_taken = 0;
    // m_taken before each meld of the path was opened.
    std::array<uint32_t, 5> m_takenBefore{};
    // Rests searched, one a slot by a hash of their name (a later one takes
    // the slot), and the decompositions their search added.
    // Cleared only when used (see the constructor): most hands hold too few
    // wildcards.
    struct Rest {
        uint32_t key; // 0 is no rest: the pair is always taken
        uint32_t first;
        uint32_t end;
    };
    static constexpr unsigned kRestBits = 5;
    static constexpr unsigned kWildcardsToReuse = 3;
    std::array<Rest, 1u << kRestBits> m_rests;
};

}

#pragma once
// One way of splitting the concealed tiles: pairs, triplets and sequences.
// Each meld is inserted at the front of its list, so the meld formed last
// stands at index 0. A decomposition the search reports holds exactly one pair;
// a run of three wildcard tiles at their own faces counts as a sequence.

#include "pavilion/rules/CgFixedList.h"
#include "pavilion/rules/CgMjMeld.h"
#include "pavilion/rules/CgMjWildCodes.h"

#include <array>

namespace pavilion {

class CgMjDecomposition {
public:
    // Fourteen tiles make at most seven pairs or four melds.
    using Pairs = CgFixedList<CgMjMeld, 7>;
    using Melds = CgFixedList<CgMjMeld, 4>;

    // What the dragon search found in this decomposition (CgMjStraightInfo).
    struct Straight {
        bool found = false;
        uint8_t suit = CgMjTile::kNone;
        std::array<uint8_t, 3> runIndex{CgMjTile::kNone, CgMjTile::kNone, CgMjTile::kNone};
    };

    size_t pairCount() const { return m_pairs.size(); }
    size_t tripletCount() const { return m_triplets.size(); }
    size_t sequenceCount() const { return m_sequences.size(); }
    size_t meldCount() const { return m_triplets.size() + m_sequences.size(); }

    // An empty meld for an index out of range.
    const CgMjMeld& pair(size_t i) const { return i < m_pairs.size() ? m_pairs[i] : emptyMeld(); }
    const CgMjMeld& triplet(size_t i) const { return i < m_triplets.size() ? m_triplets[i] : emptyMeld(); }
    const CgMjMeld& sequence(size_t i) const { return i < m_sequences.size() ? m_sequences[i] : emptyMeld(); }
    const Pairs& pairs() const { return m_pairs; }
    const Melds& triplets() const { return m_triplets; }
    const Melds& sequences() const { return m_sequences; }

    // Insert at the front; false when that list is full.
    bool addPair(const CgMjMeld& m) { return changed(m_pairs.insert(0, m)); }
    bool addTriplet(const CgMjMeld& m) { return changed(m_triplets.insert(0, m)); }
    bool addSequence(const CgMjMeld& m) { return changed(m_sequences.insert(0, m)); }
    void clear();

    // The hand search stores the dragon search's result with each decomposition
    // it reports, so that the straight rules do not search again one by one.
    // It holds only for the wildcard codes it was found with, and any change to
    // the melds drops it.
    void keepStraight(const CgMjWildCodes& codes, const Straight& s)
    {
        m_straightCodes.clear();
        for (uint8_t c : codes)
            m_straightCodes.pushBack(c);
        m_straight = s;
        m_straightKept = true;
    }
    const Straight* keptStraight(const CgMjWildCodes& codes) const
    {
        if (!m_straightKept || m_straightCodes.size() != codes.size())
            return nullptr;
        for (size_t i = 0; i < codes.size(); ++i)
            if (m_straightCodes[i] != codes[i])
                return nullptr;
        return &m_straight;
    }

private:
    // The hand search appends the melds of a complete decomposition in their
    // final order instead of inserting each at the front.
    friend class CgMjSplitSearch;

    static const CgMjMeld& emptyMeld();
    bool changed(bool done)
    {
        m_straightKept = false;
        return done;
    }

    Pairs m_pairs;
    Melds m_triplets;
    Melds m_sequences;
    Straight m_straight;
    // The codes alone, without CgMjWildCodes's mask: a smaller decomposition
    // is quicker to list.
    CgFixedList<uint8_t, CgMjWildCodes::kCapacity> m_straightCodes;
    bool m_straightKept = false;
};

}

#pragma once
// One way of splitting the concealed tiles: pairs, triplets and sequences.
// Each meld is inserted at the front of its list, so the meld formed last
// stands at index 0. A decomposition the search reports holds exactly one pair;
// a run of three wildcard tiles at their own faces counts as a sequence.

#include "pavilion/rules/CgFixedList.h"
#include "pavilion/rules/CgMjMeld.h"

namespace pavilion {

class CgMjDecomposition {
public:
    // Fourteen tiles make at most seven pairs or four melds.
    using Pairs = CgFixedList<CgMjMeld, 7>;
    using Melds = CgFixedList<CgMjMeld, 4>;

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
    bool addPair(const CgMjMeld& m) { return m_pairs.insert(0, m); }
    bool addTriplet(const CgMjMeld& m) { return m_triplets.insert(0, m); }
    bool addSequence(const CgMjMeld& m) { return m_sequences.insert(0, m); }
    void clear();

private:
    static const CgMjMeld& emptyMeld();

    Pairs m_pairs;
    Melds m_triplets;
    Melds m_sequences;
};

}

#pragma once
// One way of splitting the concealed tiles: pairs, triplets and sequences.
// Each meld is inserted at the front of its list, so the meld formed last
// stands at index 0. A decomposition the search reports holds exactly one pair;
// a run of three wildcard tiles at their own faces counts as a sequence.
//
// The hand search lists many decompositions and the rules read few of their
// cards, so each meld is kept packed in one word (CgMjMeld::pack) and its
// cards are unpacked only when asked for.

#include "pavilion/rules/CgFixedList.h"
#include "pavilion/rules/CgMjMeld.h"
#include "pavilion/rules/CgMjWildCodes.h"

#include <array>

namespace pavilion {

class CgMjDecomposition {
public:
    // Fourteen tiles make at most seven pairs, or a pair and four melds.
    static constexpr size_t kCapacity = 7;
    static constexpr size_t kMaxMelds = 4;

    // One list of the decomposition, the meld added last first; its melds
    // are unpacked one by one.
    class MeldList {
    public:
        class Iterator {
        public:
            Iterator(const uint64_t* melds, unsigned mask) : m_melds(melds), m_mask(mask) {}
            CgMjMeld operator*() const { return CgMjMeld::unpack(m_melds[last(m_mask)]); }
            Iterator& operator++()
            {
                m_mask &= ~(1u << last(m_mask));
                return *this;
            }
            friend bool operator!=(const Iterator& a, const Iterator& b) { return a.m_mask != b.m_mask; }

        private:
            const uint64_t* m_melds;
            unsigned m_mask;
        };

        MeldList(const uint64_t* melds, unsigned mask, size_t size) : m_melds(melds), m_mask(mask), m_size(size) {}
        size_t size() const { return m_size; }
        bool empty() const { return m_mask == 0; }
        // An empty meld for an index out of range.
        CgMjMeld operator[](size_t i) const { return i < size() ? CgMjMeld::unpack(packed(i)) : CgMjMeld(); }
        // Meld i (below size()) as packed, for readers that need only a card or two.
        uint64_t packed(size_t i) const
        {
            unsigned mask = m_mask;
            for (; i > 0; --i)
                mask &= ~(1u << last(mask));
            return m_melds[last(mask)];
        }
        Iterator begin() const { return Iterator(m_melds, m_mask); }
        Iterator end() const { return Iterator(m_melds, 0); }

    private:
        const uint64_t* m_melds;
        // Bit j set when meld j belongs to this list.
        unsigned m_mask;
        size_t m_size;
    };

    // What the dragon search found in this decomposition (CgMjStraightInfo).
    struct Straight {
        bool found = false;
        uint8_t suit = CgMjTile::kNone;
        std::array<uint8_t, 3> runIndex{CgMjTile::kNone, CgMjTile::kNone, CgMjTile::kNone};
    };

    size_t pairCount() const { return m_counts[kPair]; }
    size_t tripletCount() const { return m_counts[kTriplet]; }
    size_t sequenceCount() const { return m_counts[kSequence]; }
    size_t meldCount() const { return tripletCount() + sequenceCount(); }

    // An empty meld for an index out of range.
    CgMjMeld pair(size_t i) const { return pairs()[i]; }
    CgMjMeld triplet(size_t i) const { return triplets()[i]; }
    CgMjMeld sequence(size_t i) const { return sequences()[i]; }
    MeldList pairs() const { return list(kPair); }
    MeldList triplets() const { return list(kTriplet); }
    MeldList sequences() const { return list(kSequence); }

    // Insert at the front; false when that list or the decomposition is full.
    bool addPair(const CgMjMeld& m) { return add(kPair, kCapacity, m); }
    bool addTriplet(const CgMjMeld& m) { return add(kTriplet, kMaxMelds, m); }
    bool addSequence(const CgMjMeld& m) { return add(kSequence, kMaxMelds, m); }
    void clear();

    // The dragon search's result, kept by the first rule that asks for it
    // (CgMjStraightInfo::search) so that the other straight rules do not
    // search again: few decompositions are ever asked, so the hand search
    // leaves it to them. It holds only for the wildcard codes it was found
    // with, and any change to the melds drops it. Keeping it changes a
    // const decomposition: an analysis is read by one thread at a time.
    void keepStraight(const CgMjWildCodes& codes, const Straight& s) const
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
    // The hand search writes the packed melds of a complete decomposition
    // in the order it formed them.
    friend class CgMjSplitSearch;

    enum Kind : uint8_t { kPair, kTriplet, kSequence };
    static unsigned last(unsigned mask) { return 31u - unsigned(__builtin_clz(mask)); }
    bool add(Kind kind, size_t capacity, const CgMjMeld& m);
    MeldList list(Kind kind) const { return MeldList(m_melds.data(), m_kinds[kind], m_counts[kind]); }

    // Every pair and meld in the order added: the front of a list is its
    // meld added last.
    std::array<uint64_t, kCapacity> m_melds{};
    // For each kind, bit j set when m_melds[j] is of that kind.
    std::array<uint8_t, 3> m_kinds{};
    std::array<uint8_t, 3> m_counts{};
    uint8_t m_size = 0;
    mutable bool m_straightKept = false;
    mutable Straight m_straight;
    // The codes alone, without CgMjWildCodes's mask: a smaller decomposition
    // is quicker to list.
    mutable CgFixedList<uint8_t, CgMjWildCodes::kCapacity> m_straightCodes;
};

}

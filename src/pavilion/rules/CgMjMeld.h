#pragma once
// A pair or a meld found by the hand search: up to three cards in ascending
// code order (cards of equal code in the order they were added), each keeping
// its wildCode.

#include "pavilion/rules/CgFixedList.h"
#include "pavilion/rules/CgMjCard.h"
#include "pavilion/rules/CgMjWildCodes.h"

namespace pavilion {

class CgMjMeld {
public:
    static constexpr size_t kCapacity = 3;

    // False when the meld is full.
    bool add(const CgMjCard& card)
    {
        size_t pos = 0;
        while (pos < m_cards.size() && m_cards[pos].code <= card.code)
            ++pos;
        return m_cards.insert(pos, card);
    }

    size_t size() const { return m_cards.size(); }
    bool empty() const { return m_cards.empty(); }
    const CgMjCard& operator[](size_t i) const { return m_cards[i]; }
    const CgMjCard* begin() const { return m_cards.begin(); }
    const CgMjCard* end() const { return m_cards.end(); }

    // Cards whose code or wildCode is x.
    uint32_t countCode(uint8_t x) const
    {
        uint32_t n = 0;
        for (const CgMjCard& c : m_cards)
            n += (c.code == x || c.wildCode == x) ? 1 : 0;
        return n;
    }
    // Cards that are wildcard tiles, at their face or standing in.
    uint32_t countWild(const CgMjWildCodes& codes) const
    {
        uint32_t n = 0;
        for (const CgMjCard& c : m_cards)
            n += codes.isWild(c) ? 1 : 0;
        return n;
    }
    // The first card counting as code.
    const CgMjCard* findCard(uint8_t code) const
    {
        for (const CgMjCard& c : m_cards)
            if (c.code == code)
                return &c;
        return nullptr;
    }

    // The meld as one word, as a decomposition keeps it: card i's code in
    // byte 2i and its wildCode in byte 2i + 1, the card count in byte 6.
    uint64_t pack() const
    {
        uint64_t w = uint64_t(m_cards.size()) << kCountShift;
        for (size_t i = 0; i < m_cards.size(); ++i)
            w |= packCard(m_cards[i]) << (16 * i);
        return w;
    }
    static uint64_t packCard(const CgMjCard& c) { return uint64_t(c.code) | uint64_t(c.wildCode) << 8; }
    // Card count and card i (below kCapacity) of a packed meld.
    static size_t packedSize(uint64_t w) { return size_t(w >> kCountShift) & 0xFF; }
    static CgMjCard packedCard(uint64_t w, size_t i) { return CgMjCard(uint8_t(w >> (16 * i)), uint8_t(w >> (16 * i + 8))); }
    // The cards of a packed meld.
    static CgMjMeld unpack(uint64_t w)
    {
        CgMjMeld m;
        m.m_cards = Cards({packedCard(w, 0), packedCard(w, 1), packedCard(w, 2)}, packedSize(w));
        return m;
    }
    static constexpr unsigned kCountShift = 48;

    friend bool operator==(const CgMjMeld& a, const CgMjMeld& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    }

private:
    using Cards = CgFixedList<CgMjCard, kCapacity>;
    Cards m_cards;
};

}

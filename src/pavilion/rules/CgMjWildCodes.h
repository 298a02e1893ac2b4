#pragma once
// The wildcard codes of a set, in the order the server named them. An entry
// that is no tile (the server may leave the second one at 255) is kept, so that
// "the first wildcard" keeps its meaning, but never matches a card: otherwise
// every natural card, whose wildCode is 255, would count as wild.

#include "pavilion/rules/CgFixedList.h"
#include "pavilion/rules/CgMjCard.h"

namespace pavilion {

class CgMjWildCodes {
public:
    static constexpr size_t kCapacity = 4;

    CgMjWildCodes() = default;
    // Codes past the capacity are dropped.
    CgMjWildCodes(const uint8_t* codes, uint32_t count)
    {
        for (uint32_t i = 0; codes && i < count && !m_codes.full(); ++i) {
            m_codes.pushBack(codes[i]);
            if (CgMjTile::isValid(codes[i]))
                m_mask |= uint64_t(1) << codes[i];
        }
    }

    size_t size() const { return m_codes.size(); }
    bool empty() const { return m_codes.empty(); }
    uint8_t operator[](size_t i) const { return m_codes[i]; }
    const uint8_t* begin() const { return m_codes.begin(); }
    const uint8_t* end() const { return m_codes.end(); }

    // True when code is a tile and one of the wildcard codes.
    // Without branches: the rules ask it of every card of every meld.
    bool matches(uint8_t code) const { return ((code < 64) & unsigned(m_mask >> (code & 63))) != 0; }
    // Bit c set for each code c that is a tile and one of the codes.
    uint64_t mask() const { return m_mask; }
    // A wildcard tile at its own face, or a wildcard standing for another tile.
    bool isWild(const CgMjCard& card) const { return matches(card.code) | matches(card.wildCode); }

    friend bool operator==(const CgMjWildCodes& a, const CgMjWildCodes& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

private:
    CgFixedList<uint8_t, kCapacity> m_codes;
    // Bit c set when c is a tile and one of the codes: the test of every card.
    uint64_t m_mask = 0;
};

}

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
        for (uint32_t i = 0; codes && i < count && !m_codes.full(); ++i)
            m_codes.pushBack(codes[i]);
    }

    size_t size() const { return m_codes.size(); }
    bool empty() const { return m_codes.empty(); }
    uint8_t operator[](size_t i) const { return m_codes[i]; }
    const uint8_t* begin() const { return m_codes.begin(); }
    const uint8_t* end() const { return m_codes.end(); }

    // True when code is a tile and one of the wildcard codes.
    bool matches(uint8_t code) const
    {
        if (!CgMjTile::isValid(code))
            return false;
        for (uint8_t c : m_codes)
            if (c == code)
                return true;
        return false;
    }
    // A wildcard tile at its own face, or a wildcard standing for another tile.
    bool isWild(const CgMjCard& card) const { return matches(card.code) || matches(card.wildCode); }

private:
    CgFixedList<uint8_t, kCapacity> m_codes;
};

}

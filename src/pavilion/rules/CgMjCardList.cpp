/*
 * Keeps a hand's concealed tiles in two sorted lists, natural and wildcard, sharing one limit of
 * 14 cards. Cards enter singly through add or in bulk through addTiles, which give the same order,
 * and the hand search takes them out again with the remove methods. Lookups and counts read the
 * natural list alone.
 */
#include "pavilion/rules/CgMjCardList.h"

namespace pavilion {

// Passing over equal codes puts the new card last among them: a 5 added to 3, 5, 5, 7 goes in at
// index 3.
bool CgMjCardList::insertSorted(Cards& cards, const CgMjCard& card)
{
    size_t pos = 0;
    while (pos < cards.size() && cards[pos].code <= card.code)
        ++pos;
    return cards.insert(pos, card);
}

bool CgMjCardList::add(const CgMjCard& card)
{
    if (!CgMjTile::isValid(card.code) || cardCount() >= kCapacity)
        return false;
    return insertSorted(isWildCode(card) ? m_wildcards : m_naturals, card);
}

// A refused code does not stop the rest or use up room. With 13 cards held, two valid codes add
// the first, refuse the second and return false. Null codes add nothing and return true.
bool CgMjCardList::addTiles(const uint8_t* codes, uint32_t count)
{
    // Counted per code and merged in once: the same lists as adding the cards
    // one by one through add, since the new cards of one code are alike and
    // go after the cards of that code already held.
    std::array<uint8_t, CgMjTile::kCodeLimit> added{};
    // One bit per code, so that the merge visits just the codes present, in ascending order.
    uint64_t addedCodes = 0;
    size_t room = kCapacity - cardCount();
    bool all = true;
    for (uint32_t i = 0; codes && i < count; ++i) {
        const uint8_t code = codes[i];
        if (!CgMjTile::isValid(code) || room == 0) {
            all = false;
            continue;
        }
        ++added[code];
        addedCodes |= uint64_t(1) << code;
        --room;
    }
    if (addedCodes != 0) {
        mergeAdded(m_naturals, added, addedCodes & ~m_wildcardCodes.mask());
        mergeAdded(m_wildcards, added, addedCodes & m_wildcardCodes.mask());
    }
    return all;
}

// Adding two 3s and one 5 to 2, 5, 8 gives 2, 3, 3, 5, 5, 8. The caller has already limited the
// total to the capacity, so no pushBack here is refused.
void CgMjCardList::mergeAdded(Cards& cards, const std::array<uint8_t, CgMjTile::kCodeLimit>& added, uint64_t codes)
{
    if (codes == 0)
        return;
    Cards merged;
    size_t next = 0;
    // Clears the lowest set bit after each pass; the loop test also keeps zero from
    // __builtin_ctzll, whose result is undefined for it.
    for (; codes != 0; codes &= codes - 1) {
        const uint8_t code = uint8_t(__builtin_ctzll(codes));
        while (next < cards.size() && cards[next].code <= code)
            merged.pushBack(cards[next++]);
        for (uint8_t n = 0; n < added[code]; ++n)
            merged.pushBack(CgMjCard(code));
    }
    while (next < cards.size())
        merged.pushBack(cards[next++]);
    cards = merged;
}

// A card standing in for another tile counts under both codes, but once if x matches both.
uint32_t CgMjCardList::countCode(uint8_t x) const
{
    uint32_t n = 0;
    for (const CgMjCard& c : m_naturals)
        n += (c.code == x || c.wildCode == x) ? 1 : 0;
    return n;
}

uint32_t CgMjCardList::countWild(const CgMjWildCodes& codes) const
{
    uint32_t n = 0;
    for (const CgMjCard& c : m_naturals)
        n += codes.isWild(c) ? 1 : 0;
    return n;
}

// Looks at code and not wildCode, so it may return a wildcard standing in for that tile. out is
// untouched when nothing is found.
bool CgMjCardList::findCard(uint8_t code, CgMjCard& out) const
{
    for (const CgMjCard& c : m_naturals) {
        if (c.code == code) {
            out = c;
            return true;
        }
    }
    return false;
}

// Later cards move down one place, so indexes past this one are stale afterwards. An index out of
// range gives a card with code kNone.
CgMjCard CgMjCardList::removeNatural(size_t index)
{
    if (index >= m_naturals.size())
        return CgMjCard();
    CgMjCard c = m_naturals[index];
    m_naturals.erase(index);
    return c;
}

// Takes the lowest code, and the earliest added among equals; kNone as the code means there was
// none.
CgMjCard CgMjCardList::removeFirstWildcard()
{
    if (m_wildcards.empty())
        return CgMjCard();
    CgMjCard c = m_wildcards[0];
    m_wildcards.erase(0);
    return c;
}

}

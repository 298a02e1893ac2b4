#include "pavilion/rules/CgMjCardList.h"

namespace pavilion {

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

bool CgMjCardList::addTiles(const uint8_t* codes, uint32_t count)
{
    bool all = true;
    for (uint32_t i = 0; codes && i < count; ++i)
        all = add(CgMjCard(codes[i])) && all;
    return all;
}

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

CgMjCard CgMjCardList::removeNatural(size_t index)
{
    if (index >= m_naturals.size())
        return CgMjCard();
    CgMjCard c = m_naturals[index];
    m_naturals.erase(index);
    return c;
}

CgMjCard CgMjCardList::removeFirstWildcard()
{
    if (m_wildcards.empty())
        return CgMjCard();
    CgMjCard c = m_wildcards[0];
    m_wildcards.erase(0);
    return c;
}

}

/*
 * Tracks which places of a ring of 136 still hold a tile. format needs the dice and wildcard that
 * reset wipes; it breaks the wall and marks the deal as taken. From then on takeOne moves m_start
 * up the ring and stops at the indicator m_wild, while takeOneForGang moves m_end down and steps
 * over it.
 */
#include "pavilion/rules/CgMjWall.h"

namespace pavilion {

namespace {
bool isThrow(uint8_t t)
{
    return t >= 2 && t <= 12;
}
}

uint8_t CgMjWall::advance(uint8_t pos, int n)
{
    int p = (static_cast<int>(pos) + n) % kPlaces;
    return static_cast<uint8_t>(p < 0 ? p + kPlaces : p);
}

void CgMjWall::reset()
{
    m_tiles.fill(CgMjTile::kNone);
    m_present.fill(true);
    m_dealt.fill(kNoPlace);
    m_throw1 = m_throw2 = m_throw3 = 0;
    m_wildcard = CgMjTile::kNone;
    m_step = -1;
    m_start = 0;
    m_end = m_wild = kNoPlace;
    m_takenFromStart = 0;
    m_replacements = 0;
}

bool CgMjWall::format()
{
    if (m_dealerSide >= kNoSide || !CgMjTile::isValid(m_wildcard) || !isThrow(m_throw1) || !isThrow(m_throw2) ||
        !isThrow(m_throw3))
        return false;
    // The first place of the side in front of the dealer.
    static constexpr int kSideStart[4] = {34, 0, 102, 68};
    // Indexed by the throw modulo 4: 5 and 9 stay on the side, 4 goes back 34. With dealer side 0
    // and throws 5 and 3 the break is 34 + 0 + 16 = 50, and m_end is 49.
    static constexpr int kByThrow[4] = {-34, 0, 34, 68};
    uint8_t start = advance(0, kSideStart[m_dealerSide]);
    start = advance(start, kByThrow[m_throw1 % 4]);
    start = advance(start, 2 * (m_throw1 + m_throw2));
    m_end = m_wild = advance(start, -1);

    // 52 places from the break, then one left standing and the next taken.
    for (uint8_t i = 0; i < 52; ++i) {
        m_dealt[i] = advance(start, i);
        m_present[m_dealt[i]] = false;
    }
    // With the break at 50 the deal takes 50 to 101, then 103; 102 is left for the first draw.
    m_start = advance(start, 53);
    m_dealt[52] = m_start;
    m_present[m_start] = false;
    m_takenFromStart = kDealt;
    m_step = -1;

    m_wild = advance(m_wild, -(2 * m_throw3 - 2));
    return true;
}

void CgMjWall::increaseStart()
{
    m_start = advance(m_start, m_step);
    // Alternating -1 and +3 takes both places of a stack before the next one: from 103 the draws
    // go 102, 105, 104, 107.
    m_step = m_step == -1 ? 3 : -1;
}

uint8_t CgMjWall::takeOne()
{
    if (m_start == kNoPlace || m_wild == kNoPlace || m_start == m_wild)
        return kNoPlace;
    increaseStart();
    if (m_start == m_wild)
        return kNoPlace;
    if (!m_present[m_start])
        increaseStart();
    if (m_start == m_wild || !m_present[m_start])
        return kNoPlace;
    m_present[m_start] = false;
    ++m_takenFromStart;
    return m_start;
}

uint8_t CgMjWall::takeOneForGang()
{
    if (!canReplace())
        return kNoPlace;
    uint8_t taken = m_end;
    m_present[taken] = false;
    ++m_replacements;
    m_end = advance(m_end, -1);
    if (m_end == m_wild)
        m_end = advance(m_end, -1);
    if (!m_present[m_end])
        m_end = advance(m_end, -1);
    return taken;
}

bool CgMjWall::canReplace() const
{
    return m_end != kNoPlace && m_end != m_wild && m_present[m_end];
}

bool CgMjWall::isThereHaveCardToDeliver() const
{
    if (m_start == kNoPlace || m_wild == kNoPlace)
        return false;
    // The indicator stands on an odd place and m_start is even exactly when the next step is +3,
    // so here the next draw would land on the indicator.
    if (m_wild == advance(m_start, 3))
        return false;
    return m_start != m_end;
}

bool CgMjWall::hasTwoTilesLeft() const
{
    uint32_t n = 0;
    for (bool p : m_present)
        if (p && ++n >= 2)
            return true;
    return false;
}

}

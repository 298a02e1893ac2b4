/*
 * Tracks the wall as a ring of 136 flags, an even place being the lower tile of a stack and the
 * odd one after it the upper. The setters store the dealer and the dice, from which format()
 * derives the last drawn place, the indicator's place and the kong end. From then on takeOne()
 * works up the ring and takeOneForGang() down it, both stepping round the indicator, while
 * placement() turns a place into coordinates.
 */
#include "pavilion/game/CuMJCardsOnTable.h"

#include "pavilion/rules/CgMjTile.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

#include <algorithm>
#include <numbers>

namespace {
constexpr NzFoundation::CzLogCategory kWallLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::TilesOnTable);
constexpr int kSide = 34;
constexpr float kStackStep = 2.047f;
constexpr float kLowerY = 0.73f;

bool isDiceSum(uint8_t sum) { return sum >= 2 && sum <= 12; }
}

CuMJCardsOnTable::CuMJCardsOnTable()
{
    reset();
}

// The dealer's side survives a reset. format() does not refill the flags, so this must run before
// the next hand is dealt.
void CuMJCardsOnTable::reset()
{
    m_present.fill(1);
    m_throw1 = m_throw2 = m_throw3 = 0;
    m_wildcard = 255;
    m_startPos = 0;
    m_wildPos = m_endPos = kNoPlace;
    m_step = -1;
    m_wildDropped = false;
    NZ_TRACE(kWallLog, "CuMJCardsOnTable::reset()-> Table reset. \n");
}

void CuMJCardsOnTable::setDice(uint8_t throw1, uint8_t throw2)
{
    m_throw1 = throw1;
    m_throw2 = throw2;
}

void CuMJCardsOnTable::setWildcard(uint8_t code, uint8_t throw3)
{
    m_wildcard = code;
    m_throw3 = throw3;
}

void CuMJCardsOnTable::format()
{
    if (m_dealerSide >= kNoSide || !pavilion::CgMjTile::isValid(m_wildcard) || !isDiceSum(m_throw1)
        || !isDiceSum(m_throw2) || !isDiceSum(m_throw3))
        return;
    // The first place of the side in front of the dealer (own, right, opposite, left)...
    static constexpr int kDealerSide[4] = {34, 0, 102, 68};
    // ...moved to the side the first die names, then past two places a pip.
    static constexpr int kByThrow[4] = {-34, 0, 34, 68};
    int start = advance(0, kDealerSide[m_dealerSide]);
    // A first throw of 5 leaves remainder 1 and stays on the dealer's side; 6 moves on 34 places,
    // 7 moves 68 and 8 goes back 34.
    start = advance(start, kByThrow[m_throw1 % 4]);
    // With the player as dealer and throws 5 and 6 this is 34 + 0 + 22 = 56: 56 to 107 and 109 are
    // taken and 55 is the kong end. Each term is even, so the deal starts on a lower tile.
    start = advance(start, 2 * (m_throw1 + m_throw2));
    m_endPos = m_wildPos = advance(start, -1);
    // The deal: 52 places, then the 53rd is left for the first draw and the 54th taken.
    for (int i = 0; i < 52; ++i)
        take(advance(start, i));
    m_startPos = advance(start, 53);
    take(m_startPos);
    // The third throw counts stacks back from the break: with 7 the indicator is the upper tile at
    // 55 - 12 = 43.
    m_wildPos = advance(m_wildPos, -(2 * m_throw3 - 2));
    NZ_TRACE(kWallLog, "CuMJCardsOnTable::formatPosOfWildCard()->m_WildCard[%d]\n", m_wildcard);
    NZ_TRACE(kWallLog, "CuMJCardsOnTable::format()->TableCard will be Delivered at once. \n");
}

void CuMJCardsOnTable::increasePStart()
{
    if (m_startPos == kNoPlace) {
        NZ_TRACE(kWallLog, "CuMJCardsOnTable::increasePStart()-> m_pStart==NULL! return.\n");
        return;
    }
    // Upper tile before lower: back one, then on three.
    m_startPos = advance(m_startPos, m_step);
    // From 109 the draws go to 108, 111, 110, so the step must flip on every move, even one that
    // only skips a tile.
    m_step = m_step == -1 ? 3 : -1;
}

void CuMJCardsOnTable::takeOne()
{
    if (m_startPos == kNoPlace) {
        NZ_TRACE(kWallLog, "CuMJCardsOnTable::takeOne()->m_pStart==NULL!return. \n");
        return;
    }
    if (m_startPos == m_wildPos)
        return;
    increasePStart();
    if (m_startPos == m_wildPos)
        return;
    if (!m_present[m_startPos])
        increasePStart(); // already taken from the other end
    if (m_startPos != m_wildPos)
        take(m_startPos);
}

void CuMJCardsOnTable::takeCards(int n)
{
    for (int i = 0; i < n; ++i)
        takeOne();
}

void CuMJCardsOnTable::takeOneForGang()
{
    if (m_endPos == kNoPlace) {
        NZ_TRACE(kWallLog, "CuMJCardsOnTable::takeOneForGang()->m_pEnd==NULL!return. \n");
        return;
    }
    take(m_endPos);
    m_endPos = advance(m_endPos, -1);
    // Passing the indicator at 43 leads to 42, the tile beneath it, which the next kong takes.
    if (m_endPos == m_wildPos)
        m_endPos = advance(m_endPos, -1);
    if (!m_present[m_endPos])
        m_endPos = advance(m_endPos, -1);
    if (m_wildPos != kNoPlace && !m_present[advance(m_wildPos, -1)])
        m_wildDropped = true;
    NZ_TRACE(kWallLog, "CuMJCardsOnTable::takeOneForGang()->SomeOne gang,take a card for gang. \n");
}

void CuMJCardsOnTable::takeForGang(int n)
{
    for (int i = 0; i < n; ++i)
        takeOneForGang();
}

bool CuMJCardsOnTable::isThereHaveCardToDeliver() const
{
    if (m_startPos == kNoPlace || m_wildPos == kNoPlace) {
        NZ_TRACE(kWallLog, "CuMJCardsOnTable::isThereHaveCardToDeliver()->m_pStart==NULL || m_pWildCard==NULL! "
                           "return false. \n");
        return false;
    }
    // Matches after a lower tile was drawn and the indicator tops the next stack: from 40 the next
    // draw would land on 43. From an upper tile the sum is even and cannot equal the odd
    // m_wildPos.
    if (advance(m_startPos, 3) == m_wildPos)
        return false;
    return m_startPos != m_endPos;
}

bool CuMJCardsOnTable::hasTwoTilesLeft() const
{
    // The indicator's place keeps its flag, so it counts as one of the two.
    return presentCount() >= 2;
}

int CuMJCardsOnTable::presentCount() const
{
    return static_cast<int>(std::count(m_present.begin(), m_present.end(), uint8_t(1)));
}

CuMJCardsOnTable::Placement CuMJCardsOnTable::placement(int place) const
{
    Placement p;
    const int side = place / kSide;
    // Both tiles of a stack share one k: place 43 is on side 1 with 43 % 34 = 9 and k = 4, so x is
    // 16.415 - 8.188 = 8.227.
    const float k = static_cast<float>(place % kSide / 2);
    p.y = place % 2 ? kLowerY + kTileDepth : kLowerY;
    switch (side) {
    case 0: // in front of the right-hand player
        p.x = 20.38f, p.z = 14.954f - kStackStep * k, p.rotationY = std::numbers::pi_v<float> / 2;
        break;
    case 1: // in front of the own player
        p.x = 16.415f - kStackStep * k, p.z = -20.931f;
        break;
    case 2: // in front of the left-hand player
        p.x = -20.283f, p.z = -17.806f + kStackStep * k, p.rotationY = -std::numbers::pi_v<float> / 2;
        break;
    default: // in front of the opposite player
        p.x = -16.345f + kStackStep * k, p.z = 17.316f;
        break;
    }
    if (place == m_wildPos && pavilion::CgMjTile::isValid(m_wildcard)) {
        p.faceUp = true;
        if (m_wildDropped)
            p.y -= kTileDepth;
    }
    return p;
}

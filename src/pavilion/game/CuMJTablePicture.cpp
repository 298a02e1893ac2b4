/*
 * Applies table commands to the own hand, the three rival hands and the wall, and tracks who
 * discarded last so that a claimed tile leaves the right row. format sets up a fresh deal, while
 * setDiceWildAndCardRemoveOnTable and setAllCardsAndSigh rebuild a hand already in play from tile
 * counts and a snapshot. Users are matched to seats through the context; without one the lookups
 * find nobody and the win check answers no.
 */
#include "pavilion/game/CuMJTablePicture.h"

#include "pavilion/game/CuMJGameContext.h"

#include "pavilion/commands/MjTableStateCommands.h"

#include <algorithm>

CuMJTablePicture::CuMJTablePicture()
{
    // Positions 1 to 3 are the MjRival values, so index 0 is Right; rival() relies on the same
    // shift by one.
    for (uint8_t p = 1; p <= 3; ++p)
        m_rivals[p - 1].setPosition(p);
}

void CuMJTablePicture::setHandEvents(IuMJHandEvents* events)
{
    m_hand.setEvents(events);
    for (CuMJCardsInRival& r : m_rivals)
        r.setEvents(events);
}

// The context, table state, back style and input block stay as they were.
void CuMJTablePicture::reset()
{
    m_wall.reset();
    m_hand.reset();
    for (CuMJCardsInRival& r : m_rivals)
        r.reset();
    m_lastDiscarder = kNoDiscarder;
}

// Unlike reset, this leaves the wall and the own hand alone, but it lifts the input block.
void CuMJTablePicture::resetWhenOneQuit()
{
    for (CuMJCardsInRival& r : m_rivals)
        r.clearIcons();
    m_lastDiscarder = kNoDiscarder;
    m_inputBlocked = false;
}

CuMJCardsInRival* CuMJTablePicture::rivalOfUser(uint32_t userId)
{
    if (!m_context)
        return nullptr;
    const auto r = m_context->rivalOf(userId);
    return r ? &rival(*r) : nullptr;
}

// Returns false and leaves the wall's side unchanged when the dealer is neither the player nor a
// seated rival. MjRival numbers match the side numbers, so a dealer at Front becomes side 2
// without conversion.
bool CuMJTablePicture::setDealerWallSide(uint32_t dealer)
{
    if (!m_context)
        return false;
    // The wall's sides: 0 own, 1 right, 2 opposite, 3 left.
    if (dealer == m_context->ownUserId)
        m_wall.setDealerSide(0);
    else if (auto r = m_context->rivalOf(dealer))
        m_wall.setDealerSide(static_cast<uint32_t>(*r));
    else
        return false;
    return true;
}

void CuMJTablePicture::format()
{
    m_hand.flushDeal();
    m_wall.format();
    // Thirteen tiles go to a rival here and the dealing rival gets a fourteenth below. When the
    // player deals, rivalOfUser gives null and no rival gets the extra one.
    for (CuMJCardsInRival& r : m_rivals)
        r.takeTiles(13);
    if (m_context)
        if (CuMJCardsInRival* dealer = rivalOfUser(m_context->dealerUserId))
            dealer->deliverOne();
}

// kNoDiscarder (4) fails both tests, so nothing is removed while no discarder is known.
void CuMJTablePicture::cutDownOneOfOut()
{
    if (m_lastDiscarder == 0)
        m_hand.cutDownOneOfOut();
    else if (m_lastDiscarder <= 3)
        rival(static_cast<MjRival>(m_lastDiscarder)).cutDownOutOne();
}

// The wall is asked first, so the win and kong searches are skipped while it still has a tile to
// deliver. The candidates are discarded; the counts alone decide.
bool CuMJTablePicture::isNoneSuccess()
{
    uint8_t candidates[4];
    return !m_wall.isThereHaveCardToDeliver() && !handIsHuPai() && handFindAnGangCards(candidates) == 0
           && handFindPengGangCards(candidates) == 0;
}

// dice holds four values, added in pairs: 3, 4, 6, 2 give throws of 7 and 8. The wall takes w1
// alone, the hand both wildcards.
void CuMJTablePicture::setDiceWildWhenDoubleWeight(const uint8_t* dice, uint8_t throw3, uint8_t w1, uint8_t w2)
{
    if (m_context)
        setDealerWallSide(m_context->dealerUserId);
    m_wall.setDice(static_cast<uint8_t>(dice[0] + dice[1]), static_cast<uint8_t>(dice[2] + dice[3]));
    m_wall.setWildcard(w1, throw3);
    m_hand.setWildcards(w1, w2);
}

void CuMJTablePicture::setDiceWildAndCardRemoveOnTable(const uint8_t* dice, uint8_t throw3, uint8_t w1, uint8_t w2,
                                                       uint8_t fromStart, uint8_t fromEnd)
{
    setDiceWildWhenDoubleWeight(dice, throw3, w1, w2);
    // Lays out the wall alone; the table's own format() would deal to the hands as well. A
    // fromStart of 60 then takes 60 - 53 = 7 more tiles, and one below 53 takes none.
    m_wall.format();
    // The deal took 53 from the start; the end's count includes the indicator's place.
    m_wall.takeCards(std::max(0, fromStart - 53));
    // With throw3 = 3 the limit is 2 * 3 - 1 = 5: a count of 5 is taken whole, while 6 is past the
    // limit and takes 5.
    m_wall.takeForGang(fromEnd > 2 * throw3 - 1 ? fromEnd - 1 : fromEnd);
}

// Without a context no seat can be matched to a hand, so the own tiles are restored and the rest
// is skipped.
void CuMJTablePicture::setAllCardsAndSigh(const CmRetrieveCurrMJSetInfoOp& s)
{
    m_hand.resetInfoAddToHand(s.m_cards);
    if (!m_context)
        return;
    for (int i = 0; i < 4; ++i) {
        const uint32_t user = s.m_header.m_seatUserIds[i];
        // Eight bytes a seat, as four (kind, tile) pairs: seat 2 starts at byte 16.
        const uint8_t* sets = &s.m_sets[8 * i];
        const std::vector<uint8_t>& discards = s.m_discards[i];
        // Limited to the row's size before narrowing to a byte, so a long list cannot wrap round
        // to a small count.
        const uint8_t count = static_cast<uint8_t>(std::min<size_t>(discards.size(), CuMJCardsInHand::kDiscardSlots));
        const bool failed = (s.m_failToSuccessFlags >> i) & 1;
        const bool current = user == s.m_currentPlayerId;
        if (user == m_context->ownUserId) {
            m_hand.restoreMelds(sets);
            m_hand.setDiscards(discards.data(), count);
            if (failed)
                m_hand.disableWinCheck();
            if (current) {
                // Nothing discarded yet: the player holds the turn after the left-hand player.
                if (s.m_lastCard == 255)
                    m_lastDiscarder = 3;
                else if (m_hand.addDiscard(s.m_lastCard))
                    m_lastDiscarder = 0;
            }
        } else if (auto r = m_context->rivalOf(user)) {
            CuMJCardsInRival& rv = rival(*r);
            const uint8_t position = static_cast<uint8_t>(*r);
            rv.restoreMelds(sets, current && s.m_lastCard == 255);
            rv.setDiscards(discards.data(), count);
            rv.setFailed(failed);
            // With no last card (255), a turn at Left gives 3 - 1 = 2 and a turn at Right gives 0,
            // the player. Otherwise the last card goes on after setDiscards has put down the
            // earlier ones.
            if (current) {
                // The seat before this one discarded last, or this one just did.
                if (s.m_lastCard == 255)
                    m_lastDiscarder = static_cast<uint8_t>(position == 1 ? 0 : position - 1);
                else if (rv.addDiscard(s.m_lastCard))
                    m_lastDiscarder = position;
            }
        }
    }
    m_hand.setFirstTurn(0);
}

// out must have room for the returned count, up to four. The hand keeps the candidates in its own
// list, which is copied right after the search.
uint8_t CuMJTablePicture::handFindAnGangCards(uint8_t* out)
{
    const uint8_t n = m_hand.findAnGangCards(static_cast<uint32_t>(m_wall.presentCount()));
    std::copy_n(m_hand.anGangCards().begin(), n, out);
    return n;
}

uint8_t CuMJTablePicture::handFindPengGangCards(uint8_t* out)
{
    const uint8_t n = m_hand.findPengGangCards(static_cast<uint32_t>(m_wall.presentCount()));
    std::copy_n(m_hand.pengGangCards().begin(), n, out);
    return n;
}

bool CuMJTablePicture::handIsHuPai()
{
    return m_context && m_hand.isHuPai(m_context->ownUserId, m_context->dealerUserId);
}

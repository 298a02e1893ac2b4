/*
 * Turns the sevens commands into stream fields and back, and registers their classes with the
 * class registry. Single cards and dealt hands go through one pair of card helpers, so each card
 * that is read passes the same check. The reconnect snapshot is handed to the image codec instead.
 * Each read takes its fields in the order the matching write put them, so the two must be changed
 * together.
 */
#include "ladder/commands/LadderCommands.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzClassRegistry.h"
#include "ladder/commands/LadderImageCodec.h"

namespace ladder {

using NzFoundation::CzByteStream;

namespace {

// Suit goes first here, although CCard's constructor takes the value first; readCard depends on
// this order.
void writeCard(CzByteStream& s, const CCard& c)
{
    s.writeVarint(c.suit).writeVarint(c.value);
}

// A pair with a suit must be a card or the hidden card; (0, suitless) pairs
// are no card.
bool readCard(CzByteStream& s, CCard& out)
{
    // Read into a local so that out changes only when the whole pair is accepted.
    CCard c;
    if (!s.readVarint(c.suit) || !s.readVarint(c.value))
        return false;
    // The hidden card (1, 0) passes, while (2, 0) and (5, 3) are refused.
    if (c.suit != 0 && !isHeldCard(c))
        return false;
    out = c;
    return true;
}

}

void UserCardLayout::writeFields(CzByteStream& s) const
{
    s.writeVarint(m_userId);
    writeCard(s, m_card);
}

bool UserCardLayout::readFields(CzByteStream& s)
{
    return s.readVarint(m_userId) && readCard(s, m_card);
}

CardList CmLadderStart::hand(int seat) const
{
    // Hidden cards have suit 1, so they are returned too; a seat outside 0 to 3 gives an empty
    // list.
    CardList out;
    if (seat < 0 || seat >= 4)
        return out;
    for (const CCard& c : m_hands[seat])
        if (c.suit != 0)
            out.add(c);
    return out;
}

bool CmLadderStart::setHand(int seat, const CardList& cards)
{
    if (seat < 0 || seat >= 4)
        return false;
    // Clears what an earlier, longer hand left: 5 cards set over 13 leave slots 5 to 12 empty.
    m_hands[seat].fill(CCard::empty());
    size_t n = std::min<size_t>(cards.count(), kHandSlots);
    for (size_t i = 0; i < n; ++i)
        m_hands[seat][i] = cards[i];
    return cards.count() <= kHandSlots;
}

void CmLadderStart::writeFields(CzByteStream& s) const
{
    // No counts are sent: 4 ids, then all 52 slots, empty ones included.
    s.writeVarintArray(m_userIds.data(), m_userIds.size());
    for (const auto& hand : m_hands)
        for (const CCard& c : hand)
            writeCard(s, c);
}

bool CmLadderStart::readFields(CzByteStream& s)
{
    if (!s.readVarintArray(m_userIds.data(), m_userIds.size()))
        return false;
    for (auto& hand : m_hands)
        for (CCard& c : hand)
            if (!readCard(s, c))
                return false;
    return true;
}

void CmCurGameInfo::writeFields(CzByteStream& s) const
{
    LadderImageCodec::write(s, m_state);
}

bool CmCurGameInfo::readFields(CzByteStream& s)
{
    return LadderImageCodec::read(s, m_state);
}

void CmArrangeInfo::writeFields(CzByteStream& s) const
{
    s.writeVarintArray(m_first.data(), m_first.size());
    s.writeVarintArray(m_second.data(), m_second.size());
}

bool CmArrangeInfo::readFields(CzByteStream& s)
{
    return s.readVarintArray(m_first.data(), m_first.size()) && s.readVarintArray(m_second.data(), m_second.size());
}

void registerLadderCommands()
{
    using NzFoundation::CzClassRegistry;
    CzClassRegistry::add<CmLadderStart>();
    CzClassRegistry::add<CmLadderFirstDiscard>();
    CzClassRegistry::add<CmLadderDiscard>();
    CzClassRegistry::add<CmLadderFaceDownCard>();
    CzClassRegistry::add<CmCurGameInfo>();
    CzClassRegistry::add<CmGameEntrust>();
    CzClassRegistry::add<CmArrangeInfo>();
    CzClassRegistry::add<::CmSlangMsgCmd>();
    CzClassRegistry::add<CmBaseMoney>();
}

}

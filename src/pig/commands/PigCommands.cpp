/*
 * Puts the pig commands' fields on the wire and takes them back. Each writeFields has a readFields
 * that must name the same fields in the same order, as nothing on the wire marks them. Cards are
 * delegated to CardArray and engine states to PigImageCodec.
 */
#include "pig/commands/PigCommands.h"

#include "foundation/core/CzClassRegistry.h"
#include "pig/commands/PigImageCodec.h"

namespace pig {

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;

void UserCardsLayout::writeFields(CzByteStream& s) const
{
    s.writeU32(m_userId);
    m_cards.write(s);
}

bool UserCardsLayout::readFields(CzReadCursor& s)
{
    return s.readU32(m_userId) && m_cards.read(s);
}

void CgGameStart::writeFields(CzByteStream& s) const
{
    s.writeU32(m_ruleMode);
    s.writeVarintArray(m_userIds.data(), m_userIds.size());
    for (const CardArray& hand : m_hands)
        hand.write(s);
}

// Fields are filled as they are read, so after a false return the earlier ones already hold new
// values.
bool CgGameStart::readFields(CzReadCursor& s)
{
    if (!s.readU32(m_ruleMode) || !s.readVarintArray(m_userIds.data(), m_userIds.size()))
        return false;
    for (CardArray& hand : m_hands)
        if (!hand.read(s))
            return false;
    return true;
}

void CgCurGameInfo::writeFields(CzByteStream& s) const
{
    s.writeU32(m_ruleMode);
    PigImageCodec::writeOneDeck(s, m_oneDeckImage);
    PigImageCodec::writeTwoDeck(s, m_twoDeckImage);
}

bool CgCurGameInfo::readFields(CzReadCursor& s)
{
    // Both images are read whatever the mode says; the left-to-right && keeps the wire order and
    // stops at the first failure.
    return s.readU32(m_ruleMode) && PigImageCodec::readOneDeck(s, m_oneDeckImage)
        && PigImageCodec::readTwoDeck(s, m_twoDeckImage);
}

void registerPigCommands()
{
    using NzFoundation::CzClassRegistry;
    CzClassRegistry::add<CgGameStart>();
    CzClassRegistry::add<CgGameShow>();
    CzClassRegistry::add<CgGameFirstDiscardPlayer>();
    CzClassRegistry::add<CgGameDiscard>();
    CzClassRegistry::add<CgGameTurnMaxPlayer>();
    CzClassRegistry::add<CgGameEntrust>();
    CzClassRegistry::add<CgCurGameInfo>();
}

}

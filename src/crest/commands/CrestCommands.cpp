/*
 * Turns the Crest commands into bytes and back. Each read takes the fields in the order its write
 * puts them, so a change to one side needs the same change to the other. Card lists go through
 * CrestCardArray, while the state snapshot is left to CrestStateImage. registerCrestCommands
 * enters the command classes in the class registry.
 */
#include "crest/commands/CrestCommands.h"

#include "crest/commands/CrestStateImage.h"
#include "foundation/core/CzClassRegistry.h"

#include <cassert>

namespace crest {

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;

// Writes six pairs whatever the count, suit before value: two cards give two pairs and four (0, 0)
// fillers. The state image uses the opposite order, value before suit.
void CrestCardArray::write(CzByteStream& stream, const CardList& cards)
{
    assert(cards.count() <= kCards && "a Crest card array holds at most six cards");
    for (uint32_t i = 0; i < kCards; ++i) {
        CCard c = i < cards.count() ? cards[i] : CCard::empty();
        stream.writeVarint(c.suit).writeVarint(c.value);
    }
}

// All six pairs are read even after a filler, so the cursor ends right behind the array. A card
// needs a nonzero suit to survive the trip. On failure the list keeps the cards read so far.
bool CrestCardArray::read(CzReadCursor& stream, CardList& cards)
{
    cards.clear();
    for (uint32_t i = 0; i < kCards; ++i) {
        uint32_t suit = 0, value = 0;
        if (!stream.readVarint(suit) || !stream.readVarint(value))
            return false;
        if (suit != 0)
            cards.add(value, suit);
    }
    return true;
}

// For the ten commands built on this base the user id is the whole body, so the class alone tells
// what happened.
void CrestUserCommand::writeFields(CzByteStream& stream) const
{
    stream.writeU32(m_userId);
}

bool CrestUserCommand::readFields(CzReadCursor& stream)
{
    return stream.readU32(m_userId);
}

void CrestCardsCommand::writeFields(CzByteStream& stream) const
{
    stream.writeU32(m_userId);
    CrestCardArray::write(stream, m_cards);
}

bool CrestCardsCommand::readFields(CzReadCursor& stream)
{
    return stream.readU32(m_userId) && CrestCardArray::read(stream, m_cards);
}

void CgCrestStart::writeFields(CzByteStream& stream) const
{
    stream.writeVarintArray(m_userIds.data(), m_userIds.size());
    for (const CardList& hand : m_hands)
        CrestCardArray::write(stream, hand);
}

bool CgCrestStart::readFields(CzReadCursor& stream)
{
    if (!stream.readVarintArray(m_userIds.data(), m_userIds.size()))
        return false;
    for (CardList& hand : m_hands)
        if (!CrestCardArray::read(stream, hand))
            return false;
    return true;
}

void CgCrestCall::writeFields(CzByteStream& stream) const
{
    stream.writeU32(m_userId).writeU32(m_call);
    if (!m_shownHand.empty())
        CrestCardArray::write(stream, m_shownHand);
}

// Only the first two fields are required: a missing card array and a broken one both succeed with
// an empty m_shownHand. The clear up front drops the cards of an earlier read into the same
// object.
bool CgCrestCall::readFields(CzReadCursor& stream)
{
    m_shownHand.clear();
    if (!stream.readU32(m_userId) || !stream.readU32(m_call))
        return false;
    // Trailing bytes that are no whole card array are some newer sender's fields: skipped.
    if (stream.remaining() > 0 && !CrestCardArray::read(stream, m_shownHand))
        m_shownHand.clear();
    return true;
}

void CgCrestEntrust::writeFields(CzByteStream& stream) const
{
    stream.writeU32(m_userId).writeU8(m_entrust);
}

bool CgCrestEntrust::readFields(CzReadCursor& stream)
{
    return stream.readU32(m_userId) && stream.readU8(m_entrust);
}

void CgCurGameInfo::writeFields(CzByteStream& stream) const
{
    CrestStateImage::write(stream, m_state);
}

// On failure m_state keeps its former value, because the image is read into a local state first.
bool CgCurGameInfo::readFields(CzReadCursor& stream)
{
    return CrestStateImage::read(stream, m_state);
}

void registerCrestCommands()
{
    using NzFoundation::CzClassRegistry;
    CzClassRegistry::add<CgCrestStart>();
    CzClassRegistry::add<CgCrestFirstCall>();
    CzClassRegistry::add<CgCrestCall>();
    CzClassRegistry::add<CgCrestCastOffCards>();
    CzClassRegistry::add<CgCrestGiveUpCastOff>();
    CzClassRegistry::add<CgCrestChuai>();
    CzClassRegistry::add<CgCrestGiveUpChuai>();
    CzClassRegistry::add<CgCrestChuaiBack>();
    CzClassRegistry::add<CgCrestGiveUpChuaiBack>();
    CzClassRegistry::add<CgCrestGiveUpCall>();
    CzClassRegistry::add<CgCrestFirstDiscardID>();
    CzClassRegistry::add<CgCrestDiscard>();
    CzClassRegistry::add<CgCrestGiveUpDiscard>();
    CzClassRegistry::add<CgCrestEntrust>();
    CzClassRegistry::add<CgCrestChiBuZhu>();
    CzClassRegistry::add<CgCurGameInfo>();
}

}

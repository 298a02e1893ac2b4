/*
 * Reads and writes the bodies of the landlord commands and registers their classes. Each
 * writeFields() has a readFields() that takes the same fields in the same order, and commands with
 * cards share writePairs() and readPairs(). Plain u32 and u8 fields must be present for a read to
 * succeed, whereas varint ids and card slots may be cut short.
 */
#include "lord/commands/LordCommands.h"

#include "foundation/core/CzClassRegistry.h"
#include "lord/commands/CgCurGameInfo.h"

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;
using lord::CCard;

namespace {

// Suit goes out before value, the reverse of the constructor order of CCard. No count is sent,
// since N fixes the number of pairs on both sides.
template <size_t N>
void writePairs(CzByteStream& s, const std::array<CCard, N>& slots)
{
    for (const CCard& c : slots)
        s.writeVarint(c.suit).writeVarint(c.value);
}

// As far as the body goes. False only for a pair that is neither empty nor a
// card of the deck.
template <size_t N>
bool readPairs(CzReadCursor& s, std::array<CCard, N>& slots)
{
    for (CCard& slot : slots) {
        uint32_t suit = 0, value = 0;
        // Running out of data counts as success: this slot keeps what it held, even if its suit
        // was already read.
        if (!s.readVarint(suit) || !s.readVarint(value))
            return true;
        const CCard c(value, suit);
        if (suit != 0 && !lord::isWireCard(c))
            return false;
        // Suit 0 alone decides that a slot is empty; a value that came with it is dropped.
        slot = suit == 0 ? CCard::empty() : c;
    }
    return true;
}

}

void CgLordStart::writeFields(CzByteStream& s) const
{
    s.writeVarintArray(seatUserIds, 3);
    for (const Slots& seat : seatCards)
        writePairs(s, seat);
}

bool CgLordStart::readFields(CzReadCursor& s)
{
    for (uint32_t& id : seatUserIds)
        if (!s.readVarint(id))
            return true;
    // Only a bad card pair stops the loop with a failure, because readPairs() also returns true
    // for a short body.
    for (Slots& seat : seatCards)
        if (!readPairs(s, seat))
            return false;
    return true;
}

void CgLordCallMu::writeFields(CzByteStream& s) const
{
    s.writeU32(bid).writeU32(userId);
}

bool CgLordCallMu::readFields(CzReadCursor& s)
{
    bool ok = s.readU32(bid);
    // The read stands before ok so that it runs even when the bid could not be read; the result
    // still needs both.
    return s.readU32(userId) && ok;
}

void CgLordDecideLord::writeFields(CzByteStream& s) const
{
    s.writeU32(landlordId);
    writePairs(s, bottomCards);
}

bool CgLordDecideLord::readFields(CzReadCursor& s)
{
    if (!s.readU32(landlordId))
        return false;
    return readPairs(s, bottomCards);
}

void CgLordDiscard::writeFields(CzByteStream& s) const
{
    s.writeU32(userId);
    writePairs(s, cards);
}

bool CgLordDiscard::readFields(CzReadCursor& s)
{
    if (!s.readU32(userId))
        return false;
    return readPairs(s, cards);
}

void CgLordEntrust::writeFields(CzByteStream& s) const
{
    s.writeU32(userId).writeU8(on);
}

bool CgLordEntrust::readFields(CzReadCursor& s)
{
    bool ok = s.readU32(userId);
    return s.readU8(on) && ok;
}

void registerLordCommands()
{
    using NzFoundation::CzClassRegistry;
    registerCardGameCommands();
    CzClassRegistry::add<CgLordStart>();
    CzClassRegistry::add<CgLordFirstCallMu>();
    CzClassRegistry::add<CgLordCallMu>();
    CzClassRegistry::add<CgLordGiveUpCallMu>();
    CzClassRegistry::add<CgLordDecideLord>();
    CzClassRegistry::add<CgLordDiscard>();
    CzClassRegistry::add<CgLordResult>();
    CzClassRegistry::add<CgLordGiveUpDiscard>();
    CzClassRegistry::add<CgLordEntrust>();
    CzClassRegistry::add<CgCurGameInfo>();
}

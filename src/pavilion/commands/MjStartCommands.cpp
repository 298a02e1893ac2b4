/*
 * Encodes and decodes the notifications that lead up to a hand, from seating to the deal, and
 * passes each one to its handler method through IgMjCommandHandler::forward. Nearly all of them
 * have fixed layouts with no length on the wire, so a changed array size must be changed in the
 * writer and the reader together. CmDeliverCardsOp is the exception: it sends a tile count, which
 * the writer limits and the reader checks before it touches the tile array. These methods keep no
 * state between messages and enforce no order among them.
 */
#include "pavilion/commands/MjStartCommands.h"

#include "pavilion/commands/IgMjCommandHandler.h"

#include <algorithm>

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;
using namespace mjwire;

bool CmArrangeInfoOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onArrangeInfoOp, *this, {userId, channel, pipe});
}

void CmArrangeInfoOp::writeFields(CzByteStream& s) const
{
    // The position in the array is the seat, so all four ids are sent even when some are 0.
    s.writeVarintArray(m_seatUserIds, 4);
}

bool CmArrangeInfoOp::readFields(CzReadCursor& s)
{
    bool ok = true;
    ok = s.readVarintArray(m_seatUserIds, 4) && ok;
    return ok;
}

bool CmWaitVerifyRequest::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onWaitVerifyRequest, *this, {userId, channel, pipe});
}

void CmWaitVerifyRequest::writeFields(CzByteStream& s) const
{
    s.writeU16(m_expireSec);
}

bool CmWaitVerifyRequest::readFields(CzReadCursor& s)
{
    bool ok = true;
    ok = s.readU16(m_expireSec) && ok;
    return ok;
}

bool CmVerifyInfo::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onVerifyInfo, *this, {userId, channel, pipe});
}

bool CmBeginGameProcess::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onBeginGameProcess, *this, {userId, channel, pipe});
}

bool CmMjWinRuleLimit::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onMjWinRuleLimit, *this, {userId, channel, pipe});
}

void CmMjWinRuleLimit::writeFields(CzByteStream& s) const
{
    s.writeU32(m_minMultiplier);
    // Ten entries go out however many are in use. The array starts as zeros, not as the 0xFFFFFFFF
    // that means none, so a sender with fewer rules must fill the rest itself.
    s.writeVarintArray(m_ruleIds, 10);
}

bool CmMjWinRuleLimit::readFields(CzReadCursor& s)
{
    bool ok = true;
    ok = s.readU32(m_minMultiplier) && ok;
    ok = s.readVarintArray(m_ruleIds, 10) && ok;
    return ok;
}

bool CmMJDoubleWeightBegin::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onMJDoubleWeightBegin, *this, {userId, channel, pipe});
}

void CmMJDoubleWeightBegin::writeFields(CzByteStream& s) const
{
    s.writeU32(m_hostId);
    s.writeU16(m_windCode);
    s.writeU16(m_timeOutSec);
}

bool CmMJDoubleWeightBegin::readFields(CzReadCursor& s)
{
    bool ok = true;
    // The reads follow the order of writeFields; the two u16 fields have the same width, so
    // swapping them would still decode but exchange their values.
    ok = s.readU32(m_hostId) && ok;
    ok = s.readU16(m_windCode) && ok;
    ok = s.readU16(m_timeOutSec) && ok;
    return ok;
}

bool CmMJDoubleWeightOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onMJDoubleWeightOp, *this, {userId, channel, pipe});
}

void CmMJDoubleWeightOp::writeFields(CzByteStream& s) const
{
    s.writeU32(m_playerId);
    s.writeU8(m_doubleWeightType);
    s.writeU8(m_canContinue);
}

bool CmMJDoubleWeightOp::readFields(CzReadCursor& s)
{
    bool ok = true;
    ok = s.readU32(m_playerId) && ok;
    // This method sets no limit of its own on the choice, so the handler method should not take a
    // true result as proof of a value from 0 to 2.
    ok = s.readU8(m_doubleWeightType) && ok;
    ok = s.readU8(m_canContinue) && ok;
    return ok;
}

bool CmMJDoubleWeightEnd::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onMJDoubleWeightEnd, *this, {userId, channel, pipe});
}

bool CmShootDiceOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onShootDiceOp, *this, {userId, channel, pipe});
}

void CmShootDiceOp::writeFields(CzByteStream& s) const
{
    s.writeBytes(m_dice, 4);
}

bool CmShootDiceOp::readFields(CzReadCursor& s)
{
    bool ok = true;
    ok = s.readBytes(m_dice, 4) && ok;
    return ok;
}

bool CmWildCardOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onWildCardOp, *this, {userId, channel, pipe});
}

void CmWildCardOp::writeFields(CzByteStream& s) const
{
    s.writeU8(m_wildCard1);
    s.writeU8(m_wildCard2);
    s.writeU8(m_dice3);
}

bool CmWildCardOp::readFields(CzReadCursor& s)
{
    bool ok = true;
    // The wildcards may be absent and use the tile helper; the third throw is a plain number and
    // is read as a byte.
    ok = readTileOrNone(s, m_wildCard1) && ok;
    ok = readTileOrNone(s, m_wildCard2) && ok;
    ok = s.readU8(m_dice3) && ok;
    return ok;
}

bool CmDeliverCardsOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onDeliverCardsOp, *this, {userId, channel, pipe});
}

void CmDeliverCardsOp::writeFields(CzByteStream& s) const
{
    // The limit keeps writeBytes inside the 30-slot array: a count of 33 sends 30 tiles. Both
    // arguments are forced to uint8_t so that min compares like types.
    uint8_t n = std::min<uint8_t>(m_cardCount, kCapacity);
    // The limited n is sent, not m_cardCount, so the count matches the tiles that follow.
    s.writeU32(m_hostId).writeU8(n).writeU16(m_timeOut).writeBytes(m_cards.data(), n);
}

bool CmDeliverCardsOp::readFields(CzReadCursor& s)
{
    uint8_t n = 0;
    bool ok = s.readU32(m_hostId);
    ok = s.readU8(n) && ok;
    ok = s.readU16(m_timeOut) && ok;
    // n is a byte and could be as high as 255, so it must be checked before it is used as a length
    // for m_cards. A refusal leaves the count and tiles as they were, though the dealer id and
    // time-out may be new.
    if (!ok || n > kCapacity)
        return false;
    // The count is stored before the tiles are read, so after a false return it may not match
    // them.
    m_cardCount = n;
    // A count of 0 is accepted and asks for no tiles.
    return readTilesOrNone(s, m_cards.data(), n);
}

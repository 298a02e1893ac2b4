/*
 * Carries mahjong table state between its wire bytes and the command handler. Each run bundles the
 * user id, channel and pipe, hands itself to its own IgMjCommandHandler method and returns that
 * result. Where a class here has field methods, writeFields and readFields must list the same
 * fields in the same order and widths, since nothing written here names a field. A false from
 * readFields can leave the object partly filled.
 */
#include "pavilion/commands/MjTableStateCommands.h"

#include "pavilion/commands/IgMjCommandHandler.h"

#include <algorithm>

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;
using namespace mjwire;

bool CmQuitGameOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onQuitGameOp, *this, {userId, channel, pipe});
}

bool CmReconnectOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onReconnectOp, *this, {userId, channel, pipe});
}

void CmReconnectOp::writeFields(CzByteStream& s) const
{
    s.writeU8(m_reconnectResult);
    s.writeU8(m_takeOverState);
    s.writeU8(m_currentState);
}

bool CmReconnectOp::readFields(CzReadCursor& s)
{
    bool ok = true;
    // The read stands left of && so that it runs even after an earlier one failed; with ok on the
    // left, the first failure would skip the rest.
    ok = s.readU8(m_reconnectResult) && ok;
    ok = s.readU8(m_takeOverState) && ok;
    ok = s.readU8(m_currentState) && ok;
    return ok;
}

bool CmRetrieveMJSetInfoWhenDoubleWeightOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onRetrieveMJSetInfoWhenDoubleWeightOp, *this, {userId, channel, pipe});
}

bool CmRetrieveCurrMJSetInfoOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onRetrieveCurrMJSetInfoOp, *this, {userId, channel, pipe});
}

bool CmRetrieveShowResultMJSetInfoOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onRetrieveShowResultMJSetInfoOp, *this, {userId, channel, pipe});
}

void CmRetrieveMJSetInfoWhenDoubleWeightOp::writeFields(CzByteStream& s) const
{
    s.writeU16(m_timeOutSec);
    m_header.write(s);
    m_dice.write(s);
    s.writeBytes(m_cards, 14);
}

bool CmRetrieveMJSetInfoWhenDoubleWeightOp::readFields(CzReadCursor& s)
{
    bool ok = s.readU16(m_timeOutSec);
    ok = m_header.read(s) && ok;
    ok = m_dice.read(s) && ok;
    return readTilesOrNone(s, m_cards, 14) && ok;
}

void CmRetrieveCurrMJSetInfoOp::writeFields(CzByteStream& s) const
{
    m_header.write(s);
    m_dice.write(s);
    s.writeU8(m_lastCard).writeBytes(m_cards, 14).writeBytes(m_sets, 32);
    s.writeU32(m_currentPlayerId).writeU8(m_takenFromStart).writeU8(m_takenFromEnd).writeU8(m_failToSuccessFlags);
    for (const std::vector<uint8_t>& seat : m_discards) {
        // The limit is applied before the cast: 260 discards become 24, while casting first would
        // give 4. The count byte then matches the bytes that follow it.
        uint8_t n = static_cast<uint8_t>(std::min<size_t>(seat.size(), kMaxDiscards));
        s.writeU8(n).writeBytes(seat.data(), n);
    }
}

bool CmRetrieveCurrMJSetInfoOp::readFields(CzReadCursor& s)
{
    bool ok = m_header.read(s);
    ok = m_dice.read(s) && ok;
    ok = readTileOrNone(s, m_lastCard) && ok;
    ok = readTilesOrNone(s, m_cards, 14) && ok;
    // Per set: a kind byte, then its tile.
    for (size_t i = 0; i < 32; i += 2) {
        // A seat takes 8 bytes, so set 1 of seat 2 has its kind in m_sets[18] and its tile in
        // m_sets[19].
        ok = s.readU8(m_sets[i]) && ok;
        ok = readTileOrNone(s, m_sets[i + 1]) && ok;
    }
    ok = s.readU32(m_currentPlayerId) && ok;
    ok = s.readU8(m_takenFromStart) && ok;
    ok = s.readU8(m_takenFromEnd) && ok;
    ok = s.readU8(m_failToSuccessFlags) && ok;
    for (std::vector<uint8_t>& seat : m_discards) {
        uint8_t n = 0;
        // A missing or too large count ends the read at once, because where the next seat's row
        // starts is then unknown. 24 passes, 25 does not.
        if (!s.readU8(n) || n > kMaxDiscards)
            return false;
        // The vector gets its size first, as the tile reader fills it through data() and cannot
        // grow it.
        seat.assign(n, pavilion::CgMjTile::kNone);
        ok = readTilesOrNone(s, seat.data(), n) && ok;
    }
    return ok;
}

void CmRetrieveShowResultMJSetInfoOp::writeFields(CzByteStream& s) const
{
    m_header.write(s);
}

bool CmRetrieveShowResultMJSetInfoOp::readFields(CzReadCursor& s)
{
    return m_header.read(s);
}

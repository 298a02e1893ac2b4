/*
 * Encodes and decodes the end-of-hand and side-of-table notifications and passes each one to its
 * handler method through IgMjCommandHandler::forward. Small messages have a fixed list of fields,
 * while the two record lists send their row and player counts first, because the reader needs them
 * to size its vectors. Writers cut the counts to the class limits and readers refuse counts above
 * them, so both ends agree on how much data follows. Each writeFields must match its readFields
 * field by field, as nothing in these methods marks where one field ends.
 */
#include "pavilion/commands/MjResultCommands.h"

#include "pavilion/commands/IgMjCommandHandler.h"

#include <algorithm>

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;
using namespace mjwire;

bool CmMJGameSuccessOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onMJGameSuccessOp, *this, {userId, channel, pipe});
}

void CmMJGameSuccessOp::writeFields(CzByteStream& s) const
{
    s.writeU16(m_ruleId);
    s.writeU32(m_winerId);
    s.writeU8(m_appendFlag);
}

bool CmMJGameSuccessOp::readFields(CzReadCursor& s)
{
    bool ok = true;
    // Each read comes before && ok, so later fields are still attempted after a failure and one
    // failure is enough to return false.
    ok = s.readU16(m_ruleId) && ok;
    ok = s.readU32(m_winerId) && ok;
    ok = s.readU8(m_appendFlag) && ok;
    return ok;
}

bool CmNoneSuccessOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onNoneSuccessOp, *this, {userId, channel, pipe});
}

bool CmMJShowOthersCards::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onMJShowOthersCards, *this, {userId, channel, pipe});
}

void CmMJShowOthersCards::writeFields(CzByteStream& s) const
{
    // Both lengths are fixed and not sent. With 14 tiles for each user, the tiles of m_userIds[1]
    // are m_cards[14] to m_cards[27].
    s.writeVarintArray(m_userIds, 3);
    s.writeBytes(m_cards, 42);
}

bool CmMJShowOthersCards::readFields(CzReadCursor& s)
{
    bool ok = true;
    ok = s.readVarintArray(m_userIds, 3) && ok;
    // Tiles are decoded by the tile helper, not by a plain byte read, though they are written as
    // plain bytes.
    ok = readTilesOrNone(s, m_cards, 42) && ok;
    return ok;
}

bool CmGameRecordList::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onGameRecordList, *this, {userId, channel, pipe});
}

bool CmRequestTakeOverOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onRequestTakeOverOp, *this, {userId, channel, pipe});
}

bool CmReleaseTakeOverOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onReleaseTakeOverOp, *this, {userId, channel, pipe});
}

bool CmObligateTakeOver::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onObligateTakeOver, *this, {userId, channel, pipe});
}

bool CmRetrieveHistoryRecordListOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onRetrieveHistoryRecordListOp, *this, {userId, channel, pipe});
}

bool CmSlangMsgCmdOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onSlangMsgCmdOp, *this, {userId, channel, pipe});
}

void CmSlangMsgCmdOp::writeFields(CzByteStream& s) const
{
    s.writeU8(m_kind);
    s.writeU8(m_index);
    // The id is a varint here but a fixed u32 in CmMJGameSuccessOp, so the two encodings cannot be
    // swapped.
    s.writeVarint(m_userId);
    s.writeString(m_text);
}

bool CmSlangMsgCmdOp::readFields(CzReadCursor& s)
{
    bool ok = true;
    ok = s.readU8(m_kind) && ok;
    ok = s.readU8(m_index) && ok;
    ok = s.readVarint(m_userId) && ok;
    ok = s.readString(m_text) && ok;
    return ok;
}

namespace {

// Reads a row count and a player count and checks both against their limits.
bool countsFit(bool ok, uint32_t rows, uint32_t players, uint32_t maxRows, uint32_t maxPlayers)
{
    // The counts arrive already read, and ok says whether those reads worked. The limits are
    // inclusive: 64 rows pass a limit of 64 and 65 fail; zero passes too.
    return ok && rows <= maxRows && players <= maxPlayers;
}

}

void CmGameRecordList::writeFields(CzByteStream& s) const
{
    // With 70 descriptions, rows becomes 64 and the last 6 are left out; the clamped count is also
    // the one sent.
    uint32_t rows = std::min(rowCount(), kMaxRows);
    uint32_t players = std::min(playerCount(), kMaxPlayers);
    s.writeU16(uint16_t(rows)).writeU8(uint8_t(players)).writeU16(m_handNumber).writeU8(m_reserved);
    s.writeVarintArray(m_playerIds.data(), players);
    // The cast keeps the bits of a negative value, so -1 goes out as all ones and comes back as -1
    // through readI64. With 2 rows, 3 players and 5 stored values, the sixth is sent as 0.
    for (uint32_t i = 0; i < rows * players; ++i)
        s.writeU64(static_cast<uint64_t>(i < m_values.size() ? m_values[i] : 0));
    for (uint32_t r = 0; r < rows; ++r)
        s.writeString(m_descriptions[r]);
}

bool CmGameRecordList::readFields(CzReadCursor& s)
{
    uint16_t rows = 0;
    uint8_t players = 0;
    bool ok = s.readU16(rows);
    ok = s.readU8(players) && ok;
    ok = s.readU16(m_handNumber) && ok;
    ok = s.readU8(m_reserved) && ok;
    // Checked before anything is sized, so at most 64 x 4 = 256 values are allocated. On refusal
    // the three vectors keep their old contents, but the hand number may already have changed.
    if (!countsFit(ok, rows, players, kMaxRows, kMaxPlayers))
        return false;
    // assign drops what an earlier read left and gives the loops below their exact lengths. For 3
    // players, row 1 and player 2 land at index 1 x 3 + 2 = 5.
    m_playerIds.assign(players, 0);
    m_values.assign(size_t(rows) * players, 0);
    m_descriptions.assign(rows, NzFoundation::CzString());
    // ok can be overwritten here because countsFit has already shown it to be true.
    ok = s.readVarintArray(m_playerIds.data(), players);
    for (int64_t& v : m_values)
        ok = s.readI64(v) && ok;
    for (NzFoundation::CzString& d : m_descriptions)
        ok = s.readString(d) && ok;
    return ok;
}

void CmRetrieveHistoryRecordListOp::writeFields(CzByteStream& s) const
{
    uint32_t rows = std::min(rowCount(), kMaxRows);
    uint32_t players = std::min(playerCount(), kMaxPlayers);
    s.writeU16(uint16_t(rows)).writeU8(uint8_t(players));
    s.writeVarintArray(m_playerIds.data(), players);
    for (uint32_t i = 0; i < rows * players; ++i)
        s.writeU64(static_cast<uint64_t>(i < m_payoffs.size() ? m_payoffs[i] : 0));
    // The hand numbers come last although their vector sets the row count; rows never exceeds its
    // size, so no padding is needed.
    s.writeU16Array(m_handNumbers.data(), rows);
}

bool CmRetrieveHistoryRecordListOp::readFields(CzReadCursor& s)
{
    uint16_t rows = 0;
    uint8_t players = 0;
    bool ok = s.readU16(rows);
    ok = s.readU8(players) && ok;
    if (!countsFit(ok, rows, players, kMaxRows, kMaxPlayers))
        return false;
    m_playerIds.assign(players, 0);
    m_payoffs.assign(size_t(rows) * players, 0);
    m_handNumbers.assign(rows, 0);
    ok = s.readVarintArray(m_playerIds.data(), players);
    for (int64_t& v : m_payoffs)
        ok = s.readI64(v) && ok;
    // The array read comes first so that it runs even after a failed payoff. On false the vectors
    // already have their new sizes but may be only partly filled.
    return s.readU16Array(m_handNumbers.data(), rows) && ok;
}

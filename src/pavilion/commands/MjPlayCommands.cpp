/*
 * Gives the play notifications their dispatch and, where no shared layout serves, their field
 * codecs. Each run() hands the command and its context to the handler operation named after the
 * class and returns that operation's answer. Each codec reads its fields in the order it writes
 * them, and a failed read is remembered while the remaining fields are still tried.
 */
#include "pavilion/commands/MjPlayCommands.h"

#include "pavilion/commands/IgMjCommandHandler.h"

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;
using namespace mjwire;

bool CmDeliverOneCard::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onDeliverOneCard, *this, {userId, channel, pipe});
}

// Three bytes, 1 for the tile and 2 for the time-out. A change of order or width here needs the
// same change in readFields().
void CmDeliverOneCard::writeFields(CzByteStream& s) const
{
    s.writeU8(m_card);
    s.writeU16(m_timeOut);
}

bool CmDeliverOneCard::readFields(CzReadCursor& s)
{
    bool ok = true;
    // A refused code leaves m_card as it was, 255 in a fresh object; the time-out is still read,
    // and the result is false.
    ok = readTileOrNone(s, m_card) && ok;
    ok = s.readU16(m_timeOut) && ok;
    return ok;
}

bool CmDeliverOneCardToUser::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onDeliverOneCardToUser, *this, {userId, channel, pipe});
}

bool CmPlayOneCardOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onPlayOneCardOp, *this, {userId, channel, pipe});
}

void CmPlayOneCardOp::writeFields(CzByteStream& s) const
{
    s.writeU8(m_card);
    s.writeU32(m_userId);
}

bool CmPlayOneCardOp::readFields(CzReadCursor& s)
{
    bool ok = true;
    // On refusal m_card keeps its earlier value, which in a fresh object is 0 and not 255, so the
    // result has to be checked before the tile is used.
    ok = readTileOrNone(s, m_card) && ok;
    ok = s.readU32(m_userId) && ok;
    return ok;
}

bool CmChooseRuleFired::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onChooseRuleFired, *this, {userId, channel, pipe});
}

void CmChooseRuleFired::writeFields(CzByteStream& s) const
{
    s.writeU8(m_card);
    s.writeU16(m_timeOut);
    s.writeU16(m_ruleType);
}

bool CmChooseRuleFired::readFields(CzReadCursor& s)
{
    bool ok = true;
    ok = readTileOrNone(s, m_card) && ok;
    ok = s.readU16(m_timeOut) && ok;
    // Only the read itself can fail here: after a good tile and time-out, an offer of 7 is stored
    // and the result is true.
    ok = s.readU16(m_ruleType) && ok;
    return ok;
}

bool CmCardPengOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onCardPengOp, *this, {userId, channel, pipe});
}

// Seven bytes: 1 for the tile, 4 for the user id, 2 for the time-out. In CmChooseRuleFired the
// time-out directly follows the tile, so the two layouts are not interchangeable.
void CmCardPengOp::writeFields(CzByteStream& s) const
{
    s.writeU8(m_card);
    s.writeU32(m_userId);
    s.writeU16(m_timeOut);
}

bool CmCardPengOp::readFields(CzReadCursor& s)
{
    bool ok = true;
    ok = readTileOrNone(s, m_card) && ok;
    ok = s.readU32(m_userId) && ok;
    ok = s.readU16(m_timeOut) && ok;
    return ok;
}

// The fields are read and written by CmMjKongReplyLayout, which the next two replies share, so a
// change there alters all three on the wire. The separate classes let each run() choose its own
// operation.
bool CmHidenGangCmdOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onHidenGangCmdOp, *this, {userId, channel, pipe});
}

bool CmVisibleCardGangCmdOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onVisibleCardGangCmdOp, *this, {userId, channel, pipe});
}

bool CmVisiblePengGangCmdOp::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onVisiblePengGangCmdOp, *this, {userId, channel, pipe});
}

// This notice and the next two take their codec from CmMjKongNoticeLayout and differ only in the
// operation they reach.
bool CmOneHidenGangCmd::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onOneHidenGangCmd, *this, {userId, channel, pipe});
}

bool CmOneVisibleCardGangCmd::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onOneVisibleCardGangCmd, *this, {userId, channel, pipe});
}

bool CmOneVisiblePengGangCmd::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onOneVisiblePengGangCmd, *this, {userId, channel, pipe});
}

bool CmHostFollow::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onHostFollow, *this, {userId, channel, pipe});
}

// The player concerned is m_value, read by the inherited layout, and not the userId argument.
bool CmFailToSuccessFlag::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onFailToSuccessFlag, *this, {userId, channel, pipe});
}

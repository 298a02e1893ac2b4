/*
 * Passes mahjong requests on to the game's command handler and encodes the one request that has a
 * field of its own here. Each run() gives IgMjCommandHandler::forward a pointer to the handler
 * method for its class, the command itself and the caller's three arguments, then returns
 * forward's answer unchanged. No run() looks at the command's fields, so a tile or rule word goes
 * on just as it was decoded. The writeFields and readFields of CmMJGameSuccess are a pair and must
 * keep the same order and widths.
 */
#include "pavilion/commands/MjRequestCommands.h"

#include "pavilion/commands/IgMjCommandHandler.h"

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;
using namespace mjwire;

bool CmVerifyRequest::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    // Class and handler method are matched by hand on this line, so a new request needs both a
    // run() of its own and a method in IgMjCommandHandler. The braces build one argument whose
    // order must stay userId, channel, pipe.
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onVerifyRequest, *this, {userId, channel, pipe});
}

bool CmPlayOneCard::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    // The tile sits in the base layout and so travels inside *this, not as a separate argument.
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onPlayOneCard, *this, {userId, channel, pipe});
}

bool CmCardPeng::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onCardPeng, *this, {userId, channel, pipe});
}

bool CmHidenGangCmd::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onHidenGangCmd, *this, {userId, channel, pipe});
}

bool CmVisibleCardGangCmd::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onVisibleCardGangCmd, *this, {userId, channel, pipe});
}

bool CmVisiblePengGangCmd::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onVisiblePengGangCmd, *this, {userId, channel, pipe});
}

bool CmNoneSuccess::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onNoneSuccess, *this, {userId, channel, pipe});
}

bool CmMJDoubleWeight::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onMJDoubleWeight, *this, {userId, channel, pipe});
}

bool CmMJGiveUpDoubleWeight::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onMJGiveUpDoubleWeight, *this, {userId, channel, pipe});
}

bool CmMJGameSuccess::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onMJGameSuccess, *this, {userId, channel, pipe});
}

void CmMJGameSuccess::writeFields(CzByteStream& s) const
{
    // The word goes out whole; this class neither splits nor checks its two bytes.
    s.writeU16(m_ruleId);
}

bool CmMJGameSuccess::readFields(CzReadCursor& s)
{
    bool ok = true;
    // The read stands to the left of && so that it runs whatever ok holds, while an earlier
    // failure still sticks. Keep that order when adding fields.
    ok = s.readU16(m_ruleId) && ok;
    return ok;
}

bool CmGiveUpCmd::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onGiveUpCmd, *this, {userId, channel, pipe});
}

bool CmRetrieveCurrMJSetInfo::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onRetrieveCurrMJSetInfo, *this, {userId, channel, pipe});
}

bool CmRequestTakeOver::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onRequestTakeOver, *this, {userId, channel, pipe});
}

bool CmReleaseTakeOver::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onReleaseTakeOver, *this, {userId, channel, pipe});
}

bool CmRetrieveHistoryRecordList::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    // The request names no range or page, so the handler method has only the caller's arguments to
    // go by.
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onRetrieveHistoryRecordList, *this, {userId, channel, pipe});
}

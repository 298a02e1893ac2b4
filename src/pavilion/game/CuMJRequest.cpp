/*
 * Turns player actions and lobby notices into commands, numbers them and sends them. Game requests
 * pass through sendGame and lobby notices through sendLobby; both report only whether the send
 * went through, not what the receiver answers. A game request can leave a callback in the pending
 * table, which is built on m_timers. joinGame and toAtrium_quit share m_quitTold, which ties the
 * leave notice to the latest join. The game channel must be set before the first game request, or
 * that request fails with a warning.
 */
#include "pavilion/game/CuMJRequest.h"

#include "pavilion/game/CuMJGameContext.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzMessage.h"
#include "pavilion/commands/MjRequestCommands.h"
#include "foundation/core/LogModules.h"

#include <algorithm>

namespace {
constexpr NzFoundation::CzLogCategory kRequestLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::MahjongRequests);
// Limits the send itself; a request's timeoutSeconds goes to the pending table with its callback
// instead.
constexpr int kSendTimeoutMs = 1000;
}

CuMJRequest::CuMJRequest(CuMJGameContext& context) : m_context(context)
{
    m_timers.init(true);
}

CuMJRequest::~CuMJRequest()
{
    // Members are destroyed after this body, m_pending before m_timers because it is declared
    // later. Shutting down here stops the timer service while the table that refers to it still
    // exists.
    m_timers.shutdown();
}

// A plain membership test: 3021 is in the list, 3022 is not. toAtrium_thrownMsg does not consult
// it, so filtering is up to the caller.
bool CuMJRequest::lobbyActsOn(uint32_t msgId)
{
    static constexpr uint32_t kCodes[] = {2008, 2104, 3001, 3020, 3021, 3028, 3029, 3030, 3031};
    return std::find(std::begin(kCodes), std::end(kCodes), msgId) != std::end(kCodes);
}

// A headerUserId of 0 stands for the context's own user. True means the channel took the message
// within the send limit.
bool CuMJRequest::sendGame(NzMessaging::CzCommand& command, const char* name, Callback* callback,
                           uint32_t timeoutSeconds, uint32_t headerUserId)
{
    NZ_TRACE(kRequestLog, "->begin CuMJRequest::%s()\n", name);
    // Set before setCommand takes the command and before the callback is filed under the same
    // number. A request that fails below still uses up its number.
    command.requestId = NzMessaging::CzCounters::next(0);
    // Tells a channel that was never set from one that has closed: setGameChannel leaves m_hasGame
    // true even for an invalid channel, so after a close the next test fails without a warning.
    if (!m_hasGame) {
        NZ_WARN(kRequestLog, "[Warning]m_channelToMJGame is NULL! And Request can't be sended.\n");
        return false;
    }
    if (!m_game.isValid())
        return false;
    NzMessaging::CzMessage message;
    message.userId = headerUserId ? headerUserId : m_context.ownUserId;
    message.setCommand(command);
    // Filed before the send, so the entry is already waiting when the reply comes. Without a
    // callback, timeoutSeconds has no effect.
    if (callback)
        m_pending.add(command.requestId, callback, timeoutSeconds);
    int sent = m_game.send(message, kSendTimeoutMs);
    NZ_TRACE(kRequestLog, "->end   CuMJRequest::%s()\n", name);
    return sent == 0;
}

bool CuMJRequest::sendLobby(NzMessaging::CzCommand& command, const char* name)
{
    NZ_TRACE(kRequestLog, "->begin CuMJRequest::%s()\n", name);
    command.requestId = NzMessaging::CzCounters::next(0);
    NzMessaging::CzMessage message;
    message.userId = m_context.ownUserId;
    message.setCommand(command);
    // The order matters: both pipe handles are checked first, and short-circuiting keeps send from
    // running on a pipe that lacks either one.
    bool ok = m_lobby.readHandle() != 0 && m_lobby.writeHandle() != 0 && m_lobby.send(message, kSendTimeoutMs) == 0;
    NZ_TRACE(kRequestLog, "->end   CuMJRequest::%s()\n", name);
    return ok;
}

bool CuMJRequest::joinGame(uint32_t userId, uint32_t chairId, uint32_t index, const NzFoundation::CzString& ticket,
                           Callback* callback, uint32_t timeoutSeconds)
{
    CmJoinGameCmd join;
    join.m_nChairId = chairId;
    // Only the low byte goes out, so an index of 258 is sent as 2; the trace below shows the
    // masked value too.
    join.m_index = index & 0xFF;
    join.m_checkString = ticket;
    // The check string is the seat ticket: its holder's secret, never logged.
    NZ_TRACE(kRequestLog, "  CuMJRequest::joinGame(); usrId:%u, chairId:%u, index:%u\n", userId, chairId, index & 0xFF);
    bool sent = sendGame(join, "joinGame", callback, timeoutSeconds, userId);
    // State changes only after a successful send. A failed join leaves m_quitTold as it was, so a
    // leave already told is not told again for a seat that was never requested.
    if (sent) {
        m_context.joinSent = true;
        m_quitTold = false;
    }
    return sent;
}

bool CuMJRequest::confirmVerifyGame(Callback* callback, uint32_t timeoutSeconds)
{
    CmVerifyRequest c;
    return sendGame(c, "confirmVerifyGame", callback, timeoutSeconds);
}

bool CuMJRequest::playOneCardOut(uint8_t tile, Callback* callback, uint32_t timeoutSeconds)
{
    // The clock stops before the send and stays stopped even if the send fails. The context may
    // have no table, hence the test.
    if (m_context.table)
        m_context.table->stopTurnClock();
    CmPlayOneCard c;
    c.m_card = tile;
    return sendGame(c, "playOneCardOut", callback, timeoutSeconds);
}

// Defines a request without arguments. The method's own name, made a string by #operation, becomes
// the traced name, so renaming a method changes the log too. The null callback means nothing
// enters the pending table.
#define MJ_PLAIN_REQUEST(operation, Class)      \
    bool CuMJRequest::operation()               \
    {                                           \
        Class c;                                \
        return sendGame(c, #operation, nullptr, 0); \
    }

MJ_PLAIN_REQUEST(pengCard, CmCardPeng)
MJ_PLAIN_REQUEST(visibleCardGang, CmVisibleCardGangCmd)
MJ_PLAIN_REQUEST(pass, CmGiveUpCmd)
MJ_PLAIN_REQUEST(noneSuccess, CmNoneSuccess)
MJ_PLAIN_REQUEST(doubleWeight, CmMJDoubleWeight)
MJ_PLAIN_REQUEST(giveUpDoubleWeight, CmMJGiveUpDoubleWeight)
MJ_PLAIN_REQUEST(takeOver, CmRequestTakeOver)
MJ_PLAIN_REQUEST(releaseTakeOver, CmReleaseTakeOver)
MJ_PLAIN_REQUEST(RetrieveHistoryRecordList, CmRetrieveHistoryRecordList)
MJ_PLAIN_REQUEST(QuitGame, CmQuitGame)
MJ_PLAIN_REQUEST(leaveGameSever, CmUserLeaveGameServer)
MJ_PLAIN_REQUEST(reconnect, CmReconnect)
MJ_PLAIN_REQUEST(resetMJInfo, CmRetrieveCurrMJSetInfo)
#undef MJ_PLAIN_REQUEST

bool CuMJRequest::hiddenGane(uint8_t tile)
{
    CmHidenGangCmd c;
    c.m_card = tile;
    return sendGame(c, "hiddenGane", nullptr, 0);
}

bool CuMJRequest::visiblePengGang(uint8_t tile)
{
    CmVisiblePengGangCmd c;
    c.m_card = tile;
    return sendGame(c, "visiblePengGang", nullptr, 0);
}

bool CuMJRequest::gameSuccess(uint16_t ruleWord)
{
    CmMJGameSuccess c;
    c.m_ruleId = ruleWord;
    return sendGame(c, "gameSuccess", nullptr, 0);
}

bool CuMJRequest::getUserInfo(uint32_t userId, uint32_t mask)
{
    CmUserInfo c;
    c.userId = userId;
    c.infoMask = mask;
    bool sent = sendGame(c, "getUserInfo", nullptr, 0);
    NZ_TRACE(kRequestLog, "Request userId is [%u].\n", userId);
    return sent;
}

bool CuMJRequest::slangMsgInfo(uint8_t group, uint8_t index, const NzFoundation::CzString& text)
{
    CmSlangMsgCmd c;
    c.m_kind = group;
    c.m_index = index;
    c.m_text = text;
    return sendGame(c, "slangMsgInfo", nullptr, 0);
}

bool CuMJRequest::toAtrium_needReconnect(uint32_t chairId)
{
    CmNeedReconnect c;
    c.value1 = chairId;
    return sendLobby(c, "toAtrium_needReconnect");
}

bool CuMJRequest::toAtrium_quit()
{
    // A repeated call reports success without sending, since the lobby already knows.
    if (m_quitTold)
        return true;
    CmQuitGame c;
    // Remembers the result, not the attempt: if the pipe refuses the notice, the next call tries
    // again.
    m_quitTold = sendLobby(c, "toAtrium_quit");
    return m_quitTold;
}

// Only seats[0] is read, so one element is enough; a null pointer sends 0 in its place.
bool CuMJRequest::toAtrium_joinGameOp(uint32_t userId, uint32_t chairId, uint32_t chatRoomId, const uint32_t* seats)
{
    CmJoinGameCmdOp c;
    c.m_seatCount = 4;
    // The lobby's form: only the first seat is filled.
    c.m_seats[0] = seats ? seats[0] : 0;
    c.m_userId = userId;
    c.m_chairId = chairId;
    c.m_chatRoomId = chatRoomId;
    bool ok = sendLobby(c, "toAtrium_joinGameOp");
    NZ_TRACE(kRequestLog, ok ? "->CuMJRequest::toAtrium_joinGameOp() suuccess \n" : "->CuMJRequest::toAtrium_joinGameOp() faile \n");
    return ok;
}

bool CuMJRequest::toAtrium_thrownMsg(uint32_t msgId, const NzFoundation::CzString& text1,
                                     const NzFoundation::CzString& text2)
{
    CmThrownMsg c;
    c.m_msgId = msgId;
    c.text1 = text1;
    c.text2 = text2;
    return sendLobby(c, "toAtrium_thrownMsg");
}

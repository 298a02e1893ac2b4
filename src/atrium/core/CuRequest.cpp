/*
 * Numbers requests, remembers which callback waits for which number, and brings the reply or the
 * time-out to it. An expected answer is registered in the owner map and in the pending table
 * before its message is sent, so even the fastest reply finds its owner. Both outcomes pass
 * through the relay, which takes the owner out of the map before calling it, so each registration
 * is answered at most once. Server messages share one channel under a lock, while pipe messages go
 * to the pipe the caller passes in and register nothing.
 */
#include "atrium/core/CuRequest.h"

#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

#include <algorithm>

using NzFoundation::CzScopedLock;
using NzFoundation::CzString;
using NzMessaging::CzCommand;
using NzMessaging::CzCounters;
using NzMessaging::CzMessage;
using NzMessaging::CzMsgChannel;
using NzMessaging::CzPipeChannel;
using NzMessaging::IzCmdCallBack;

namespace {
constexpr NzFoundation::CzLogCategory kRequestLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Lobby, NzFoundation::LogModule::Requests);
}

CuRequest::CuRequest(CuUiQueue& ui) : m_ui(ui)
{
    m_timers.init(true);
}

CuRequest::~CuRequest()
{
    m_timers.shutdown(); // no time-out fires while the table goes
}

// The pending table knows only this relay. The real callback is looked up by number at the last
// moment, so one that was removed in the meantime is simply not found.
bool CuRequest::Relay::cmdCallBack(uint32_t sourceId, CzCommand* command, uint32_t userId, CzMsgChannel* channel,
                                   bool timedOut)
{
    if (!timedOut) {
        // A reply, dispatched on the UI thread.
        IzCmdCallBack* owner = m_owner.takeOwner(sourceId);
        // This is how dispatchReply() learns that a callback ran, whatever that callback itself
        // returns.
        m_owner.m_replyTaken = owner != nullptr;
        return owner ? owner->cmdCallBack(sourceId, command, userId, channel, false) : false;
    }
    CuRequest& request = m_owner;
    // The task carries the number, not the callback pointer. If the reply is handled or the
    // callback removed before the UI thread gets to the task, the lookup finds nothing and no
    // stale pointer is used. A time-out passes a null command and a null channel, so callbacks
    // must test timedOut first.
    m_owner.m_ui.post([&request, sourceId]() {
        if (IzCmdCallBack* owner = request.takeOwner(sourceId))
            owner->cmdCallBack(sourceId, nullptr, 0, nullptr, true);
    });
    return true;
}

// Without a callback nothing is registered: the request still goes out, but no time-out runs for
// it.
void CuRequest::expect(uint32_t requestId, IzCmdCallBack* callback, uint32_t timeoutSeconds)
{
    if (!callback)
        return;
    {
        CzScopedLock lock(m_ownersLock);
        m_owners[requestId] = callback;
    }
    // Added after the owner is in the map. The other way round, a very short time-out could look
    // for the owner too early, and the callback would never hear of it.
    m_pending.add(requestId, &m_relay, timeoutSeconds);
}

// Finding and erasing happen under one lock, so when a reply and a time-out compete for a number
// only the first gets the callback. The lock is released on return, before the caller runs the
// callback.
IzCmdCallBack* CuRequest::takeOwner(uint32_t requestId)
{
    CzScopedLock lock(m_ownersLock);
    auto it = m_owners.find(requestId);
    if (it == m_owners.end())
        return nullptr;
    IzCmdCallBack* owner = it->second;
    m_owners.erase(it);
    return owner;
}

// Counts requests, not callbacks: one callback waiting for three answers counts as three.
size_t CuRequest::waitingCount()
{
    CzScopedLock lock(m_ownersLock);
    return m_owners.size();
}

// One callback may wait under several numbers, so the whole map is walked. The pending table keeps
// its entries; when one of them fires, the relay finds no owner. The map holds bare pointers, so a
// callback has to be removed here before it is destroyed.
void CuRequest::removeCallBack(IzCmdCallBack* callback)
{
    CzScopedLock lock(m_ownersLock);
    for (auto it = m_owners.begin(); it != m_owners.end();)
        it = it->second == callback ? m_owners.erase(it) : std::next(it);
}

bool CuRequest::dispatchReply(uint32_t sourceId, CzCommand* command, bool timedOut)
{
    // Cleared first, since the relay sets it only for replies: a time-out merely posts a task, and
    // the result of an earlier dispatch must not be reported for it. Number 0 is turned away
    // without a lookup.
    m_replyTaken = false;
    if (sourceId == 0 || !m_pending.dispatch(sourceId, command, 0, nullptr, timedOut))
        return false;
    return m_replyTaken;
}

// Gives back the new value. This id is stamped on each message built here except the login, which
// goes out with user id 0.
uint32_t CuRequest::setFrameValue(uint32_t userId)
{
    return m_ownUserId = userId;
}

void CuRequest::setChannel(CzMsgChannel channel)
{
    CzScopedLock lock(m_channelLock);
    m_channel = channel;
}

// Leaves an empty channel behind, so sends that come later fail with -1 instead of using the one
// about to be closed.
CzMsgChannel CuRequest::takeChannel()
{
    CzScopedLock lock(m_channelLock);
    CzMsgChannel taken = m_channel;
    m_channel = CzMsgChannel();
    return taken;
}

// The lock is held for the whole send, so takeChannel() waits until a send in progress has
// finished or given up.
int CuRequest::sendToServer(CzMessage& message)
{
    CzScopedLock lock(m_channelLock);
    if (!m_channel.isValid())
        return -1;
    return m_channel.send(message, kSendTimeoutMs);
}

// Writes a fresh number into the caller's command. The callback stays registered even when this
// returns false, so it may still be called with a time-out; a caller that has already dealt with
// the failure must remove it.
bool CuRequest::sendCommand(CzCommand& command, IzCmdCallBack* callback, uint32_t timeoutSeconds)
{
    command.requestId = CzCounters::next(0);
    expect(command.requestId, callback, timeoutSeconds);
    CzMessage message;
    message.setCommand(command);
    message.userId = m_ownUserId;
    return sendToServer(message) == 0;
}

// Builds its message itself instead of using sendCommand(), because it carries user id 0 and must
// tell a missing channel from a failed send: only the failed send runs the handler.
bool CuRequest::login(const CzString& userName, const CzString& password, uint16_t domain, IzCmdCallBack* callback,
                      uint32_t timeoutSeconds)
{
    CmLogin command;
    command.userName = userName;
    command.password = password;
    command.domain = domain;
    command.requestId = CzCounters::next(0);
    // Registered before the channel is looked at: without a connection the
    // caller hears of it through its time-out.
    expect(command.requestId, callback, timeoutSeconds);
    CzMessage message;
    message.setCommand(command);
    message.userId = 0;
    int r;
    {
        CzScopedLock lock(m_channelLock);
        if (!m_channel.isValid())
            return false;
        r = m_channel.send(message, kSendTimeoutMs);
    }
    // The channel lock is already released here, so the handler runs without holding up
    // takeChannel().
    if (r != 0) {
        NZ_ERROR(kRequestLog, "[Error] CuRequest::login(); Send failed iRet=%d\n", r);
        // The message thread owns the connection and drops it; it is never
        // closed here while that thread reads it.
        if (m_loginSendFailed)
            m_loginSendFailed(r);
        return false;
    }
    return true;
}

bool CuRequest::locationChange(uint32_t locationId, IzCmdCallBack* callback, uint32_t timeoutSeconds)
{
    CmLocationChange command;
    command.locationId = locationId;
    bool ok = sendCommand(command, callback, timeoutSeconds);
    NZ_TRACE(kRequestLog, "send locationChange request; new location[%d]\n", static_cast<int>(locationId));
    return ok;
}

bool CuRequest::getUserSizeFromLocation(const uint32_t* locationIds, uint32_t count, IzCmdCallBack* callback,
                                        uint32_t timeoutSeconds)
{
    // Refused before a number is drawn, so no callback is registered and no time-out follows.
    if (!locationIds || count == 0)
        return false;
    CmGetUserSizeFromLocationId command;
    command.setLocations(locationIds, count);
    bool ok = sendCommand(command, callback, timeoutSeconds);
    NZ_TRACE(kRequestLog, "CuRequest::getUserSizeFromLocation()->request %d room \n", static_cast<int>(command.count));
    return ok;
}

bool CuRequest::getOneUserIdFormLocations(const uint32_t* locationIds, uint32_t count, IzCmdCallBack* callback,
                                          uint32_t timeoutSeconds)
{
    if (!locationIds)
        return false;
    CmGetOneUserIdFormLocations command;
    command.setLocations(locationIds, count);
    bool ok = sendCommand(command, callback, timeoutSeconds);
    NZ_TRACE(kRequestLog, "send getOneUserIdFormLocations request %d locations\n", static_cast<int>(command.count));
    return ok;
}

bool CuRequest::getUserIdsFormOneLocations(uint32_t locationId, uint32_t pageNo, IzCmdCallBack* callback,
                                           uint32_t timeoutSeconds)
{
    CmGetUserIdsFormOneLocations command;
    command.locationId = locationId;
    command.pageNo = pageNo;
    bool ok = sendCommand(command, callback, timeoutSeconds);
    NZ_TRACE(kRequestLog, "send getUserIdsFormOneLocations locId:[%u], pageNo[%d]\n", locationId,
             static_cast<int>(pageNo));
    return ok;
}

// Each user is asked about in a command with its own number, so the callback is called once for
// each user rather than once for the list. For 1000 users that makes 1000 registrations in two
// frames, of 512 and 488 questions.
bool CuRequest::getUserInfo(const uint32_t* userIds, uint32_t count, uint32_t infoMask, uint32_t reserved,
                            IzCmdCallBack* callback, uint32_t timeoutSeconds)
{
    if (!userIds) {
        NZ_WARN(kRequestLog, "[Warning] CuRequest::getUserInfo(); Parameters are wrong.\n");
        return false;
    }
    // A whole friend list is a thousand questions: they go in frames well
    // under the 16 KiB a frame to the lobby server may hold.
    constexpr uint32_t kQuestionsPerFrame = 512;
    bool ok = true;
    uint32_t first = 0;
    do {
        CzMessage message;
        message.userId = m_ownUserId;
        for (uint32_t i = first; i < count && i < first + kQuestionsPerFrame; ++i) {
            CmUserInfo command;
            command.requestId = CzCounters::next(0);
            command.userId = userIds[i];
            command.infoMask = infoMask;
            command.reserved = reserved;
            expect(command.requestId, callback, timeoutSeconds);
            message.setCommand(command);
        }
        // The send stands to the left of the && so that a failed frame does not keep the later
        // ones from being tried. The result is true only when every frame went out.
        ok = sendToServer(message) == 0 && ok;
        first += kQuestionsPerFrame;
    } while (first < count);
    NZ_TRACE(kRequestLog, "CuRequest::getUserInfo()->[%d] CmUserInfo commands were sent\n", static_cast<int>(count));
    return ok;
}

bool CuRequest::autoJoin(uint32_t locationId, uint32_t chairCount, IzCmdCallBack* callback, uint32_t timeoutSeconds)
{
    {
        CzScopedLock lock(m_channelLock);
        if (!m_channel.isValid())
            return false; // nothing registered: no time-out follows
    }
    CmAutoEnterServiceLocation command;
    command.locationId = locationId;
    command.chairCount = chairCount;
    bool ok = sendCommand(command, callback, timeoutSeconds);
    NZ_TRACE(kRequestLog, "CuRequest::autoJoin()->[%u,%u] CmAutoEnterServiceLocation command has been sent\n",
             locationId, chairCount);
    return ok;
}

// Server details and seat travel in one message, the server first, and both name the same chair.
// Nothing is numbered or registered, so true means only that the pipe took the message.
bool CuRequest::joinGame(CzPipeChannel& pipe, uint32_t serverAddress, uint16_t port, uint32_t chairId,
                         uint8_t seatIndex, const CzString& checkText)
{
    CmSrvInfo server;
    server.m_srvAddress = serverAddress;
    server.srvPort = port;
    server.chairId = chairId;
    CmJoinGameCmd join;
    join.m_nChairId = chairId;
    join.m_index = seatIndex;
    join.m_checkString = checkText;
    CzMessage message;
    message.userId = m_ownUserId;
    message.setCommand(server);
    message.setCommand(join);
    return pipe.send(message, kSendTimeoutMs) == 0;
}

// Takes no lock: m_channelLock covers the server channel only, and the pipe is the caller's.
bool CuRequest::sendToPipe(CzPipeChannel& pipe, CzCommand& command)
{
    CzMessage message;
    message.userId = m_ownUserId;
    message.setCommand(command);
    return pipe.send(message, kSendTimeoutMs) == 0;
}

bool CuRequest::quitGame(CzPipeChannel& pipe)
{
    CmQuitGame command;
    return sendToPipe(pipe, command);
}

bool CuRequest::userLeaveGameServer(CzPipeChannel& pipe)
{
    CmUserLeaveGameServer command;
    return sendToPipe(pipe, command);
}

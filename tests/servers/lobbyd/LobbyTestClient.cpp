/*
 * Plays one lobby client for the tests. send() numbers a command and posts it in a message of its
 * own; reply() then waits for the command whose sourceId is that number and leaves the others
 * queued in m_received. The login, move and state helpers pair the two.
 */
#include "LobbyTestClient.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"

#include <chrono>
#include <thread>

using NzMessaging::CzCommandPtr;

uint32_t LobbyTestClient::send(NzMessaging::CzCommand& command, uint32_t headerUserId)
{
    // Overwrites whatever id the caller set, so one command object can be sent repeatedly.
    command.requestId = m_nextRequest++;
    NzMessaging::CzMessage message;
    message.userId = headerUserId;
    message.setCommand(command);
    return sendMessage(message) == 0 ? command.requestId : 0;
}

uint32_t LobbyTestClient::login(const std::string& name, const std::string& password, uint32_t* refusal)
{
    CmLogin login;
    login.userName = NzFoundation::CzString(name.c_str());
    login.password = NzFoundation::CzString(password.c_str());
    login.domain = 1;
    uint32_t request = send(login, 0);
    CzCommandPtr answer = reply(request, 20000);
    if (auto* ok = dynamic_cast<CmLoginOp*>(answer.get())) {
        userId = ok->userId;
        return ok->userId;
    }
    if (refusal)
        *refusal = refusalCode(answer);
    return 0;
}

uint8_t LobbyTestClient::askState(uint32_t subject)
{
    CmUserInfo ask;
    ask.userId = subject;
    ask.infoMask = CmUserInfoOp::Group16;
    uint32_t request = send(ask);
    if (request == 0)
        return 0;
    CzCommandPtr answer = reply(request);
    auto* info = dynamic_cast<CmUserInfoOp*>(answer.get());
    // 0 also covers a timeout or an answer of another type.
    return info ? info->m_group16 : 0;
}

CzCommandPtr LobbyTestClient::move(uint32_t location)
{
    CmLocationChange change;
    change.locationId = location;
    return reply(send(change));
}

CzCommandPtr LobbyTestClient::reply(uint32_t requestId, int timeoutMs)
{
    // send() returns 0 on failure, so a command that never left is not waited for.
    if (requestId == 0)
        return nullptr;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (auto it = m_received.begin(); it != m_received.end(); ++it)
            if ((*it)->sourceId == requestId) {
                CzCommandPtr found = std::move(*it);
                m_received.erase(it);
                return found;
            }
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        // Only the time left is passed on, so unrelated pushes cannot stretch the wait. The queue
        // is searched first, so an answer already received is found at once.
        if (left <= 0 || !pump(left))
            return nullptr;
    }
}

uint32_t refusalCode(const CzCommandPtr& command)
{
    // A null answer, as after a timeout, casts to null and gives 0 like an accepted one.
    auto* notice = dynamic_cast<const CmThrownMsg*>(command.get());
    return notice ? notice->m_msgId : 0;
}

#include "LobbyTestClient.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzSocket.h"
#include "platform/os/Net.h"

#include <chrono>
#include <thread>

using NzMessaging::CzCommandPtr;

bool LobbyTestClient::connect()
{
    m_closed = false;
    return m_channel.connect(platform::net::loopbackAddress(), m_port) == 0;
}

void LobbyTestClient::disconnect()
{
    m_channel.close();
    m_closed = true;
}

uint32_t LobbyTestClient::send(NzMessaging::CzCommand& command, uint32_t headerUserId)
{
    command.requestId = m_nextRequest++;
    NzMessaging::CzMessage message;
    message.userId = headerUserId;
    message.setCommand(command);
    return sendMessage(message) == 0 ? command.requestId : 0;
}

int LobbyTestClient::sendMessage(NzMessaging::CzMessage& message)
{
    return m_channel.send(message, 2000);
}

int LobbyTestClient::sendRaw(const std::vector<uint8_t>& bytes)
{
    NzMessaging::CzSocket socket(m_channel.fd());
    size_t sent = 0;
    int r = socket.send(bytes.data(), bytes.size(), sent, 2000);
    socket.detach();
    return r;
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

CzCommandPtr LobbyTestClient::move(uint32_t location)
{
    CmLocationChange change;
    change.locationId = location;
    return reply(send(change));
}

bool LobbyTestClient::pump(int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_closed) {
        NzMessaging::CzMessage message;
        int r = m_channel.receive(message);
        if (r == NzMessaging::kChannelOk) {
            while (CzCommandPtr command = message.takeCommand())
                m_received.push_back(std::move(command));
            return true;
        }
        if (r == NzMessaging::kChannelClosed || r == NzMessaging::kChannelError) {
            m_closed = true;
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

CzCommandPtr LobbyTestClient::next(int timeoutMs)
{
    while (m_received.empty())
        if (!pump(timeoutMs))
            return nullptr;
    CzCommandPtr command = std::move(m_received.front());
    m_received.pop_front();
    return command;
}

CzCommandPtr LobbyTestClient::reply(uint32_t requestId, int timeoutMs)
{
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
        if (left <= 0 || !pump(left))
            return nullptr;
    }
}

bool LobbyTestClient::waitClosed(int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_closed && std::chrono::steady_clock::now() < deadline) {
        m_received.clear();
        pump(50);
    }
    return m_closed;
}

uint32_t refusalCode(const CzCommandPtr& command)
{
    auto* notice = dynamic_cast<const CmThrownMsg*>(command.get());
    return notice ? notice->m_msgId : 0;
}

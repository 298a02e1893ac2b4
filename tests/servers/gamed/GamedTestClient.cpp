#include "GamedTestClient.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzSocket.h"
#include "platform/os/Net.h"

#include <chrono>
#include <ctime>

GamedTestClient::GamedTestClient(uint16_t port, uint32_t userId, const servers::TicketKey& key)
    : m_port(port), m_userId(userId), m_key(key)
{
}

GamedTestClient::~GamedTestClient()
{
    disconnect();
}

bool GamedTestClient::connect()
{
    m_closed = false;
    return m_channel.connect(platform::net::loopbackAddress(), m_port) == 0;
}

void GamedTestClient::disconnect()
{
    m_channel.close();
    m_closed = true;
}

int GamedTestClient::send(NzMessaging::CzCommand& command, uint32_t headerUserId)
{
    command.requestId = m_nextRequest++;
    NzMessaging::CzMessage message;
    message.userId = headerUserId;
    message.setCommand(command);
    return m_channel.send(message, 1000);
}

int GamedTestClient::sendRaw(const std::vector<uint8_t>& bytes)
{
    NzMessaging::CzSocket socket(m_channel.fd());
    size_t sent = 0;
    int r = socket.send(bytes.data(), bytes.size(), sent, 1000);
    socket.detach();
    return r;
}

std::string GamedTestClient::ticketFor(uint32_t tableId, uint32_t seat) const
{
    servers::SeatClaim claim{m_userId, tableId * 10000 + seat, static_cast<uint64_t>(std::time(nullptr)) + 600};
    return m_key.sign(claim);
}

void GamedTestClient::join(uint32_t tableId, uint32_t seat)
{
    joinWithTicket(tableId, seat, ticketFor(tableId, seat));
}

void GamedTestClient::joinWithTicket(uint32_t tableId, uint32_t seat, const std::string& ticket)
{
    joinAs(tableId * 10000 + seat, seat, ticket);
}

void GamedTestClient::joinAs(uint32_t chairId, uint32_t index, const std::string& ticket)
{
    m_seat = index & 0xFF;
    CmJoinGameCmd join;
    join.m_nChairId = chairId;
    join.m_index = index;
    join.m_checkString = NzFoundation::CzString(ticket.c_str());
    send(join);
    m_lastJoinRequest = join.requestId;
}

void GamedTestClient::sendMove(NzMessaging::CzCommand& move)
{
    if (onMoveSent)
        onMoveSent(move);
    send(move);
}

void GamedTestClient::quit()
{
    CmQuitGame quit;
    send(quit);
}

bool GamedTestClient::poll()
{
    if (m_closed)
        return false;
    NzMessaging::CzMessage message;
    for (;;) {
        int r = m_channel.receive(message);
        if (r != 0) {
            if (r == -5 || r == -1)
                m_closed = true;
            break;
        }
        while (auto command = message.takeCommand()) {
            handle(*command);
            if (onCommand)
                onCommand(*command);
        }
    }
    if (autoPlay && !m_closed)
        act();
    return !m_closed;
}

bool GamedTestClient::pollUntil(const std::function<bool()>& done, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (!poll() && !done())
            return false;
        if (m_channel.isValid())
            platform::net::waitReadable(m_channel.fd(), 5);
    }
    return true;
}

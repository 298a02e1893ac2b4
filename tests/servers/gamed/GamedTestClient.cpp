/*
 * Carries one player's traffic over a non-blocking socket: commands go out numbered, and arriving
 * bytes queue in m_in until whole frames can be cut from them. poll does all the receiving,
 * passing each command to the subclass's handle and then to onCommand before act may move. Nothing
 * runs in the background, so the caller has to keep polling.
 */
#include "GamedTestClient.h"

#include "ArrivalStamp.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzByteQueue.h"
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
    // Half a frame left from an earlier connection would put the framing of the new one out of
    // step.
    m_in.dropFront(m_in.size());
    if (m_channel.connect(platform::net::loopbackAddress(), m_port) != 0)
        return false;
    platform::net::setNonBlocking(m_channel.fd(), true);
    return true;
}

bool GamedTestClient::adopt(int fd)
{
    // Checked before the close, so a bad descriptor leaves the present connection as it was.
    if (fd < 0)
        return false;
    m_channel.close();
    m_closed = false;
    m_in.dropFront(m_in.size());
    m_channel = NzMessaging::CzMsgChannel::adopt(fd);
    platform::net::setNonBlocking(m_channel.fd(), true);
    return true;
}

void GamedTestClient::disconnect()
{
    m_channel.close();
    m_closed = true;
}

int GamedTestClient::send(NzMessaging::CzCommand& command, uint32_t headerUserId)
{
    // Written into the caller's command, which is how joinAs can read the number back after
    // sending.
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
    // The channel still owns the descriptor; detaching keeps the local socket object from closing
    // it.
    socket.detach();
    return r;
}

std::string GamedTestClient::ticketFor(uint32_t tableId, uint32_t seat) const
{
    // Table 20, seat 1 gives chair 200001; the time put in the claim is 600 seconds ahead.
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

bool GamedTestClient::stampArrivals()
{
    m_stamped = testsupport::stampArrivals(m_channel.fd());
    return m_stamped;
}

bool GamedTestClient::poll()
{
    if (m_closed)
        return false;
    // Everything waiting in one or two reads; the load tool polls thousands of
    // clients from one loop, so each poll costs as few calls as it can.
    uint8_t buffer[16 * 1024];
    for (;;) {
        platform::net::IoResult r = m_stamped ? testsupport::receiveStamped(m_channel.fd(), buffer, sizeof buffer, m_lastArrivalNs)
                                              : platform::net::recvSome(m_channel.fd(), buffer, sizeof buffer);
        if (r.status == platform::net::IoStatus::Done) {
            m_in.append(buffer, r.bytes);
            // A short read means the socket was drained, which saves a further call just to hear
            // WouldBlock.
            if (r.bytes < sizeof buffer)
                break;
            continue;
        }
        // Bytes queued before the connection ended are still framed and handled below.
        if (r.status != platform::net::IoStatus::WouldBlock)
            m_closed = true;
        break;
    }
    for (;;) {
        int r = NzMessaging::takeFrame(m_in, m_message);
        if (r != 0) {
            // No data only means the frame is incomplete and waits for more bytes; any other code
            // ends the connection.
            if (r != NzMessaging::kChannelNoData)
                m_closed = true;
            break;
        }
        while (auto command = m_message.takeCommand()) {
            handle(*command);
            if (onCommand)
                onCommand(*command);
        }
    }
    // Acts after every waiting frame is handled, so a move rests on the newest state.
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
        // The last bytes before a close may have fulfilled the condition, so it is asked once
        // more.
        if (!poll() && !done())
            return false;
        // The short wait lets done() run often, which matters when it polls other clients itself.
        if (m_channel.isValid())
            platform::net::waitReadable(m_channel.fd(), 5);
    }
    return true;
}

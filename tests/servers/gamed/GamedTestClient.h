#pragma once
// A scripted player's connection to gamed on loopback, for tests and the load
// tool: connects, joins with a ticket signed by the test key, sends commands
// and hands every command received to the game's own follower (handle), then
// lets it act when autoPlay is on.

#include "servers/common/SeatTicket.h"

#include "foundation/messaging/CzByteQueue.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace NzMessaging {
class CzCommand;
}

class GamedTestClient {
public:
    GamedTestClient(uint16_t port, uint32_t userId, const servers::TicketKey& key);
    virtual ~GamedTestClient();
    GamedTestClient(const GamedTestClient&) = delete;
    GamedTestClient& operator=(const GamedTestClient&) = delete;

    bool connect();
    // Takes a socket already connected to the server (a load tool's, from a
    // source address of its own); false for -1.
    bool adopt(int fd);
    void disconnect();
    bool connected() const { return m_channel.isValid() && !m_closed; }
    // The socket, for callers that wait on many clients at once; -1 when not connected.
    int fd() const { return m_channel.fd(); }
    void join(uint32_t tableId, uint32_t seat);
    void joinWithTicket(uint32_t tableId, uint32_t seat, const std::string& ticket);
    // A join naming any chair and seat index.
    void joinAs(uint32_t chairId, uint32_t index, const std::string& ticket);
    // A ticket of this player for a seat, signed with the test key.
    std::string ticketFor(uint32_t tableId, uint32_t seat) const;
    void quit();
    int send(NzMessaging::CzCommand& command, uint32_t headerUserId);
    int send(NzMessaging::CzCommand& command) { return send(command, m_userId); }
    int sendRaw(const std::vector<uint8_t>& bytes);

    // Receives and handles what has arrived; acts when autoPlay is on.
    // Returns false once the connection is gone.
    bool poll();
    // Polls until done() or the time is up; true when done() held.
    bool pollUntil(const std::function<bool()>& done, int timeoutMs);

    bool autoPlay = true;

    // Has the kernel stamp what arrives (CLOCK_REALTIME), so a load tool
    // times a notice by when it reached the player, not by when its own busy
    // loop got round to reading it. False when the socket refuses.
    bool stampArrivals();
    // When the bytes of the last read arrived, in ns of CLOCK_REALTIME; 0 when not stamped.
    int64_t lastArrivalNs() const { return m_lastArrivalNs; }

    uint32_t userId() const { return m_userId; }
    uint32_t seat() const { return m_seat; }
    // The request number of the last join sent.
    uint32_t lastJoinRequest() const { return m_lastJoinRequest; }

    // Called for every command received (after the client's own handling).
    std::function<void(NzMessaging::CzCommand&)> onCommand;
    // Called just before the player sends a move of its own.
    std::function<void(NzMessaging::CzCommand&)> onMoveSent;

    // What the load tool counts, in each game's terms.
    virtual int handsStartedCount() const = 0;
    virtual int handsScoredCount() const = 0;
    virtual int movesMadeCount() const = 0;
    virtual const std::vector<uint32_t>& noticeList() const = 0;

protected:
    virtual void handle(NzMessaging::CzCommand& command) = 0;
    virtual void act() = 0;
    // Sends a move of the player's own (onMoveSent sees it first).
    void sendMove(NzMessaging::CzCommand& move);

    uint32_t m_seat = 0;

private:
    uint16_t m_port;
    uint32_t m_userId;
    const servers::TicketKey& m_key;
    NzMessaging::CzMsgChannel m_channel;
    NzMessaging::CzByteQueue m_in{4096}; // received, not yet framed
    NzMessaging::CzMessage m_message;
    bool m_closed = false;
    bool m_stamped = false;
    int64_t m_lastArrivalNs = 0;
    uint32_t m_lastJoinRequest = 0;
    uint32_t m_nextRequest = 1;
};

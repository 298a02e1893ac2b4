#pragma once
// A scripted landlord player for tests and the load tool: connects to gamed on
// loopback, joins with a ticket signed by the test key, follows the hand from
// the server's notices, and (when asked) bids and plays by the rules engine's
// search on its own cards.

#include "LordBidFollower.h"

#include "servers/common/SeatTicket.h"

#include "foundation/messaging/CzByteQueue.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "lord/rules/CardList.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace NzMessaging {
class CzCommand;
}

class LordTestClient {
public:
    LordTestClient(uint16_t port, uint32_t userId, const servers::TicketKey& key);
    ~LordTestClient();

    bool connect();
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
    void ready();
    void quit();
    int send(NzMessaging::CzCommand& command, uint32_t headerUserId);
    int send(NzMessaging::CzCommand& command) { return send(command, m_userId); }
    int sendRaw(const std::vector<uint8_t>& bytes);

    // Receives and handles what has arrived; acts when it is this player's turn
    // and autoPlay is on. Returns false once the connection is gone.
    bool poll();
    // Polls until done() or the time is up; true when done() held.
    bool pollUntil(const std::function<bool()>& done, int timeoutMs);

    bool autoPlay = true;
    bool autoReady = true;

    uint32_t userId() const { return m_userId; }
    uint32_t seat() const { return m_seat; }
    const lord::CardList& hand() const { return m_hand; }
    bool handRunning() const { return m_running; }
    bool bidding() const { return m_bidding; }
    // The player sent a move and has not yet seen its notice (or refusal).
    bool moveInFlight() const { return m_running && m_current == m_userId && m_actedThisTurn; }

    // What the player has seen.
    int joinReplies = 0;
    int handsStarted = 0;
    int handsEnded = 0;
    int scoresSeen = 0;
    int snapshots = 0; // reconnect snapshots
    int reveals = 0;   // every hand shown at a hand's end
    int movesSeen = 0;
    int movesMade = 0;
    std::vector<uint32_t> notices;
    std::array<int64_t, 3> lastScores{};
    std::array<uint32_t, 3> seatUsers{};
    std::vector<lord::CCard> othersSeenCards; // cards of other seats in deal notices
    lord::LordGameState lastSnapshot;          // the state of the last CgCurGameInfo

    // Called for every command received (after the client's own handling).
    std::function<void(NzMessaging::CzCommand&)> onCommand;
    // The player's bid when its turn comes (0 passes); unset: bid 1 on an open
    // bidding, else pass.
    std::function<uint32_t(uint32_t highestBid)> chooseBid;
    // Called just before the player sends a move of its own (a bid, a pass or a play).
    std::function<void(NzMessaging::CzCommand&)> onMoveSent;

private:
    void handle(NzMessaging::CzCommand& command);
    void act();
    void sendMove(NzMessaging::CzCommand& move);
    uint32_t nextAfter(uint32_t userId) const;
    int seatIndexOf(uint32_t userId) const;

    uint16_t m_port;
    uint32_t m_userId;
    const servers::TicketKey& m_key;
    NzMessaging::CzMsgChannel m_channel;
    NzMessaging::CzByteQueue m_in{4096}; // received, not yet framed
    NzMessaging::CzMessage m_message;
    bool m_closed = false;
    uint32_t m_seat = 0;

    // The hand as this player follows it.
    bool m_running = false;
    bool m_bidding = false;
    lord::CardList m_hand;
    lord::CardList m_lastPlay;
    uint32_t m_lastPlayer = 0;
    uint32_t m_current = 0;
    lordtest::LordBidFollower m_bids; // whose bid it is, as the landlord client infers it
    std::array<uint32_t, 3> m_cardsLeft{}; // by seat: a hand that empties ends the hand
    bool m_actedThisTurn = false;
};

#pragma once
// A scripted landlord player for tests and the load tool: follows the hand
// from the server's notices and (when asked) bids and plays by the rules
// engine's search on its own cards.

#include "GamedTestClient.h"
#include "LordBidFollower.h"

#include "lord/rules/CardList.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace NzMessaging {
class CzCommand;
}

class LordTestClient : public GamedTestClient {
public:
    LordTestClient(uint16_t port, uint32_t userId, const servers::TicketKey& key)
        : GamedTestClient(port, userId, key)
    {
    }

    void ready();

    bool autoReady = true;

    const lord::CardList& hand() const { return m_hand; }
    bool handRunning() const { return m_running; }
    bool bidding() const { return m_bidding; }
    // The player sent a move and has not yet seen its notice (or refusal).
    bool moveInFlight() const { return m_running && m_current == userId() && m_actedThisTurn; }

    // What the player has seen.
    int joinReplies = 0;
    int handsStarted = 0;
    int handsEnded = 0;
    int scoresSeen = 0;
    int snapshots = 0; // images of the state: reconnect snapshots and reveals
    int reveals = 0;   // of them, every hand shown at a hand's end
    int movesSeen = 0;
    int movesMade = 0;
    std::vector<uint32_t> notices;
    std::array<int64_t, 3> lastScores{};
    std::array<uint32_t, 3> seatUsers{};
    std::vector<lord::CCard> othersSeenCards; // cards of other seats in deal notices
    lord::LordGameState lastSnapshot;          // the state of the last CgCurGameInfo

    int handsStartedCount() const override { return handsStarted; }
    int handsScoredCount() const override { return scoresSeen; }
    int movesMadeCount() const override { return movesMade; }
    const std::vector<uint32_t>& noticeList() const override { return notices; }
    // The player's bid when its turn comes (0 passes); unset: bid 1 on an open
    // bidding, else pass.
    std::function<uint32_t(uint32_t highestBid)> chooseBid;

private:
    void handle(NzMessaging::CzCommand& command) override;
    void act() override;
    uint32_t nextAfter(uint32_t userId) const;
    int seatIndexOf(uint32_t userId) const;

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

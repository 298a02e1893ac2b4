#pragma once
// A scripted dice player: follows the hand from the server's notices in a
// CDiceAL of its own and, when asked, plays as the server's own player does.

#include "GamedTestClient.h"

#include "dice/rules/CDiceAL.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class DiceTestClient : public GamedTestClient {
public:
    DiceTestClient(uint16_t port, uint32_t userId, const servers::TicketKey& key)
        : GamedTestClient(port, userId, key)
    {
    }

    void ready();
    void sendBid(uint32_t count, uint32_t face, uint32_t asUser = 0);
    void sendOpen(uint32_t asUser = 0);

    bool autoReady = true;
    const dice::CDiceAL& state() const { return m_state; }
    bool handRunning() const { return m_running; }
    bool myTurn() const { return m_running && m_state.nextActor == userId(); }

    int handsStarted = 0;
    int handsEnded = 0;
    int scoresSeen = 0;
    int snapshots = 0;
    int reveals = 0;
    int movesSeen = 0;
    int movesMade = 0;
    uint64_t baseStake = 0;
    std::vector<uint32_t> notices;
    std::vector<std::string> order; // the hand's end as received: "open", "reveal", "end", "score"
    std::array<int64_t, 2> lastScores{};
    std::array<int32_t, 2> lastResults{};
    dice::CDiceAL lastStart;    // as dealt to this player
    dice::CDiceAL lastReveal;   // all ten dice after the open
    dice::CDiceAL lastSnapshot;

    int handsStartedCount() const override { return handsStarted; }
    int handsScoredCount() const override { return scoresSeen; }
    int movesMadeCount() const override { return movesMade; }
    const std::vector<uint32_t>& noticeList() const override { return notices; }

private:
    void handle(NzMessaging::CzCommand& command) override;
    void act() override;

    dice::CDiceAL m_state;
    bool m_running = false;
    bool m_actedThisTurn = false;
};

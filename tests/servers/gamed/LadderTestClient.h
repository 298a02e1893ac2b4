#pragma once
// A scripted sevens player: follows the hand from the server's notices in a
// LadderGameState of its own (as the client does) and, when asked, lays the
// lowest playable card or puts the lowest card face down.

#include "GamedTestClient.h"

#include "ladder/rules/LadderGameState.h"

#include <array>
#include <cstdint>
#include <vector>

class LadderTestClient : public GamedTestClient {
public:
    LadderTestClient(uint16_t port, uint32_t userId, const servers::TicketKey& key)
        : GamedTestClient(port, userId, key)
    {
    }

    void ready();
    void sendPlay(const ladder::CCard& card, uint32_t asUser = 0);
    void sendFaceDown(const ladder::CCard& card, uint32_t asUser = 0);
    void sendEntrust(bool on);

    bool autoReady = true;

    const ladder::LadderGameState& state() const { return m_state; }
    const ladder::CardList& hand() const;
    bool handRunning() const { return m_running; }
    bool myTurn() const { return m_running && m_state.toPlay == userId() && !hand().empty(); }
    // The player sent a move and has not yet seen its echo (or refusal).
    bool moveInFlight() const { return myTurn() && m_actedThisTurn; }

    int joinReplies = 0;
    int handsStarted = 0;
    int handsEnded = 0;
    int scoresSeen = 0;
    int snapshots = 0;
    int reveals = 0;
    int movesSeen = 0;
    int movesMade = 0;
    int turnNotices = 0; // CmLadderFirstDiscard, the lead and every skip
    std::vector<uint32_t> notices;
    std::vector<uint32_t> entrustedOn;            // users the server marked as taken over
    std::array<int64_t, 4> lastScores{};
    std::array<int32_t, 4> lastResults{};
    std::array<uint32_t, 4> seatUsers{};
    std::vector<ladder::CCard> othersSeenCards;   // other seats' cards before the reveal
    ladder::LadderGameState lastReveal;           // the whole state at the last hand's end
    ladder::LadderGameState lastSnapshot;

    int handsStartedCount() const override { return handsStarted; }
    int handsScoredCount() const override { return scoresSeen; }
    int movesMadeCount() const override { return movesMade; }
    const std::vector<uint32_t>& noticeList() const override { return notices; }

private:
    void handle(NzMessaging::CzCommand& command) override;
    void act() override;

    ladder::LadderGameState m_state;
    bool m_running = false;
    bool m_actedThisTurn = false;
};

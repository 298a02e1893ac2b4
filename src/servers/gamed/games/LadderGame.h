#pragma once
// Sevens tables on the server: one deck dealt 13 a seat, the holder of the
// seven of spades leads, every card checked by the rules engine the client
// uses, face-down cards only when nothing can be laid, penalties from the
// face-down values at the end.
//
// Each player sees its own cards only: other hands and other seats'
// face-down cards travel as hidden cards. When the hand is over every seat
// gets the whole state as the reconnect snapshot (nobody to act), then the
// end and the scores, so each client counts the real penalties.
//
// A seat whose hand is empty has no move; the turn skips it and the seat to
// act is announced with CmLadderFirstDiscard.

#include "servers/gamed/TableGame.h"

#include "ladder/rules/LadderGameState.h"

#include <array>

namespace gamed {

class LadderGame : public TableGame {
public:
    // Money per penalty point between two seats.
    static constexpr int64_t kPointValue = 1;

    explicit LadderGame(TableHost& host) : m_host(host) {}

    uint32_t seatCount() const override { return ladder::LadderGameState::kSeats; }
    void startHand() override;
    bool handRunning() const override { return m_running; }
    bool onCommand(uint32_t seat, NzMessaging::CzCommand& command) override;
    void onTimer() override;
    void onPresenceChanged(uint32_t seat) override;
    void sendSnapshot(uint32_t seat) override;
    bool seatEntrusted(uint32_t seat) const override;

    const ladder::LadderGameState& state() const { return m_state; }
    // What a seat may see of the state.
    ladder::LadderGameState viewFor(uint32_t seat) const;
    // Each seat's score from the face-down totals: every pair settles the difference.
    static std::array<int64_t, 10> scoresOf(const ladder::LadderGameState& finished);

private:
    void scheduleTurn();
    void actFor(uint32_t userId);
    bool play(uint32_t userId, const ladder::CCard& card);
    bool faceDown(uint32_t userId, const ladder::CCard& card);
    void setEntrusted(uint32_t seat, bool on);
    // After a move: ends the hand or passes the turn on (skipping empty hands).
    void afterMove();
    bool automated(uint32_t seat) const;

    TableHost& m_host;
    ladder::LadderGameState m_state;
    std::array<bool, ladder::LadderGameState::kSeats> m_entrusted{};
    bool m_running = false;
};

}

#pragma once
// Landlord tables on the server: deals, bidding, play and scores through the
// same rules engine the client uses. Each player sees only its own cards until
// cards are played; other hands travel as hidden cards.

#include "servers/gamed/TableGame.h"

#include "lord/rules/LordGameState.h"

namespace gamed {

class LordGame : public TableGame {
public:
    static constexpr int64_t kBaseScore = 10;

    explicit LordGame(TableHost& host) : m_host(host) {}

    uint32_t seatCount() const override { return lord::LordGameState::kSeats; }
    void startHand() override;
    bool handRunning() const override { return m_running; }
    bool onCommand(uint32_t seat, NzMessaging::CzCommand& command) override;
    void onTimer() override;
    void onPresenceChanged(uint32_t seat) override;
    void sendSnapshot(uint32_t seat) override;
    bool seatEntrusted(uint32_t seat) const override;

    const lord::LordGameState& state() const { return m_state; }
    // What a seat may see of the state.
    lord::LordGameState viewFor(uint32_t seat) const;

private:
    void deal();
    void scheduleTurn();
    void actFor(uint32_t userId);
    uint32_t serverBid(const lord::SeatHand& seat) const;
    // Applies a move checked by the rules and tells every seat; false when refused.
    bool bid(uint32_t userId, uint32_t points);
    bool passBid(uint32_t userId);
    bool play(uint32_t userId, const lord::CardList& cards);
    bool pass(uint32_t userId);
    void setEntrusted(uint32_t userId, bool on);
    void announceLandlordWhenDecided();
    // After the last play: every seat gets the remaining hands face up.
    void revealHands();
    void afterMove();
    bool automated(uint32_t userId) const;

    TableHost& m_host;
    lord::LordGameState m_state;
    bool m_running = false;
    uint32_t m_handTag = 0;
    uint32_t m_redeals = 0;
};

}

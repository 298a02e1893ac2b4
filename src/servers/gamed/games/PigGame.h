#pragma once
// Pig tables on the server, one deck or two (the server's rule mode): the
// deal, the showing phase (one deck), the tricks and the scores, every move
// checked by the same engine the client runs. Other seats' cards travel as
// hidden cards; shown, played and taken cards are public.
//
// Plays are one card each in both modes: the client sends no more, so a
// two-card lead could never be answered by a player.

#include "servers/gamed/TableGame.h"

#include "pig/rules/CGameAL2.h"

#include <chrono>
#include <memory>

namespace pig {
class CgCurGameInfo;
}

namespace gamed {

// What each seat pays or gets for a one-deck hand. The relative scores
// truncate their division by 3, so they may not add up to zero; the payments
// start from them, and the remainder goes one point at a time to the seats
// whose truncation cost them the most (or took from those it favoured most),
// the lower seat first on a tie. exactThirds: three times each seat's score
// before truncation (three times its own pile less the others' piles).
std::array<int64_t, 4> settledPayments(const std::array<int64_t, 4>& scores, const std::array<int64_t, 4>& exactThirds);

class PigGame : public TableGame {
public:
    static constexpr int64_t kBaseScore = 1;
    // The clients' showing clock.
    static constexpr uint32_t kShowSeconds = 15;

    explicit PigGame(TableHost& host) : m_host(host) {}

    uint32_t seatCount() const override { return pig::CGameAL::kSeats; }
    void startHand() override;
    bool handRunning() const override { return m_running; }
    bool onCommand(uint32_t seat, NzMessaging::CzCommand& command) override;
    void onTimer() override;
    void onPresenceChanged(uint32_t seat) override;
    void sendSnapshot(uint32_t seat) override;
    bool seatEntrusted(uint32_t seat) const override;
    // The scores first, then the end of the hand: the order the pig client reads.
    void sendHandScores(TableHost& host, const std::array<int64_t, 10>& scores, int64_t baseScore) override;

    const pig::CGameAL* engine() const { return m_engine.get(); }
    bool twoDecks() const { return m_twoDecks; }
    // The snapshot a seat may see: other hands hidden, no deck.
    void viewFor(uint32_t seat, pig::CgCurGameInfo& info) const;

private:
    using Clock = std::chrono::steady_clock;

    void deal();
    void beginTrick();
    bool automated(uint32_t seat) const;
    int seatOfUser(uint32_t userId) const;
    // Shows and plays, applied and told to every seat; false when refused.
    bool show(uint32_t seat, const pig::CardList& cards);
    bool play(uint32_t seat, const pig::CardList& cards);
    void setEntrusted(uint32_t seat, bool on);
    // One legal single card for the seat.
    pig::CardList chooseCard(uint32_t seat) const;
    // The showing phase: automated seats pass now, humans at the deadline.
    void settleShows(bool deadlinePassed);
    void scheduleShowing();
    void scheduleTurn(uint32_t extraMs);
    void endHand();

    TableHost& m_host;
    std::unique_ptr<pig::CGameAL> m_engine;
    bool m_twoDecks = false;
    bool m_running = false;
    std::array<bool, pig::CGameAL::kSeats> m_entrusted{};
    Clock::time_point m_showDeadline{};
    // The next trick's leader is told after the clients' pause.
    bool m_trickPending = false;
};

}

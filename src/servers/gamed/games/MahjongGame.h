#pragma once
// Mahjong tables on the server: the start handshake, dealer doubling, dice,
// the wildcard, the deal, draws, discards, claims, kongs, wins checked with the
// client's own win test, drawn games, results and history, take-over and
// reconnecting, all through pavilion::CgMjGameState. Every decision is timed
// here; seats nobody plays (empty, absent or taken over) are played by the
// server. Each player receives only its own tiles and what the table shows.

#include "servers/gamed/TableGame.h"

#include "pavilion/rules/CgMjGameState.h"

#include <array>
#include <cstdint>
#include <string>

namespace gamed {

class MahjongGame : public TableGame {
public:
    static constexpr int64_t kBaseScore = 10;
    // The leave reason of a player who never answered the start request (the
    // client leaves without a message).
    static constexpr uint8_t kLeaveUnverified = 4;
    static constexpr uint32_t kHistoryRows = 32;

    explicit MahjongGame(TableHost& host) : m_host(host) {}

    uint32_t seatCount() const override { return pavilion::CgMjGameState::kSeats; }
    void startHand() override;
    bool handRunning() const override { return m_running; }
    bool onCommand(uint32_t seat, NzMessaging::CzCommand& command) override;
    void onTimer() override;
    void onPresenceChanged(uint32_t seat) override;
    void sendSnapshot(uint32_t seat) override;

    std::optional<uint32_t> readyRequestUser(const NzMessaging::CzCommand& command, uint32_t seatUser) const override;
    void sendReadyMark(TableHost& host, uint32_t readyUser, uint32_t toSeat) override;
    void sendHandScores(TableHost& host, const std::array<int64_t, 10>& scores, int64_t baseScore) override;
    void sendNextHandNotice(TableHost& host) override;
    void onSeated(uint32_t seat) override;
    bool answerRejoin(uint32_t seat, uint32_t answering) override;
    void onLeaving(uint32_t seat) override;
    uint32_t seatTakenCode() const override { return 2005; }
    bool timesReadiness() const override { return true; }

    const pavilion::CgMjGameState& state() const { return m_state; }
    bool takenOver(uint32_t seat) const { return seat < 4 && m_takeOver[seat]; }

private:
    enum class Wait : uint8_t { None, Doubling, Turn, Claim };

    // Timing, in whole seconds as the clients' clocks take them.
    uint16_t turnSeconds() const;
    uint16_t claimSeconds() const;
    uint16_t doublingSeconds() const;
    uint16_t verifySeconds() const;

    bool automated(uint32_t seat) const;
    // Arms the one timer: a server-side decision soon, else the deadline of
    // the players who decide.
    void arm();
    bool pendingFor(uint32_t seat) const;

    // Hand start.
    void sendDeal();
    void doubleWeight(uint8_t seat, bool take);
    void endDoubling();

    // Moves; each applies a move the rules accepted and tells the seats.
    bool discard(uint8_t seat, uint8_t tile);
    bool concealedKong(uint8_t seat, uint8_t tile);
    bool addedKong(uint8_t seat, uint8_t tile);
    bool claimWin(uint8_t seat);
    bool declareDrawn(uint8_t seat);
    bool peng(uint8_t seat);
    bool exposedKong(uint8_t seat);
    bool passClaim(uint8_t seat);
    // The kong's reply with its replacement tile to the seat, the notice to the others.
    template <class Reply, class Notice>
    void announceKong(uint8_t seat, uint8_t tile, uint8_t replacement, uint8_t shownTile);
    void nextDraw();
    void actFor(uint8_t seat);
    void decideClaimFor(uint8_t seat);
    void endHand();
    void setTakeOver(uint8_t seat, bool on);
    bool refused(uint8_t seat, pavilion::MjMoveError e);

    bool handleRequest(uint8_t seat, NzMessaging::CzCommand& command);
    void sendHistory(uint8_t seat);
    void sendShowOthers();
    // The start handshake's deadlines, one per seat asked.
    void awaitVerify(uint32_t seat);
    void dismissUnverified();

    TableHost& m_host;
    pavilion::CgMjGameState m_state;
    bool m_running = false;
    Wait m_wait = Wait::None;
    bool m_timerIsDeadline = false;
    std::array<bool, 4> m_takeOver{};
    std::array<int64_t, 4> m_verifyBy{}; // steady-clock ms; 0: not waiting

    // Following the dealer: the first round's discards, while all match the
    // dealer's first and nothing was claimed (5: broken).
    uint8_t m_followCount = 0;
    uint8_t m_followTile = 0;

    // Doubling: seats yet to choose (bit per seat) and the dealer's pull back.
    uint8_t m_doublePending = 0;
    bool m_dealerMayPullAgain = false;

    // Across hands.
    uint8_t m_dealer = 0;
    uint8_t m_prevailing = 0;
    // The wind code of the last hand dealt; none before the first hand and
    // after someone new took the dealer's seat, whose client knows of no hand.
    static constexpr uint32_t kNoWindCode = 0xFFFFFFFF;
    uint32_t m_lastWindCode = kNoWindCode;
    uint16_t m_handNumber = 0;
    std::u16string m_lastResultName;
    struct HistoryRow {
        uint16_t handNumber = 0;
        std::array<int64_t, 4> payoffs{};
    };
    std::array<HistoryRow, kHistoryRows> m_history{};
    uint32_t m_historyCount = 0;
};

}

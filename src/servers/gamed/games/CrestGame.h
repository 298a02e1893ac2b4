#pragma once
// Crest (red-ace) tables on the server: the deal, the calls, the cast-off,
// the kicks and the trick play through the same rules engine the client
// uses, every decision timed, and the scores. Each player sees only its own
// cards; another seat's cards travel as hidden cards until the rules open
// them (a shown call opens the caller's hand, the end of a deal every hand).
//
// Decisions of a deal, in order: calls from the first caller round the table
// until the first call (or three passes); the declarer's cast-off after
// 摊 or 摊报 (after 宣 or 报 its client passes the cast-off by itself);
// the kicks from the seat after the declarer; the declarer's counter-kick
// when anyone kicked; then the trick play, which the declarer leads.

#include "servers/gamed/TableGame.h"

#include "crest/rules/CrestGameState.h"

#include <array>

namespace gamed {

class CrestGame : public TableGame {
public:
    static constexpr int64_t kBaseScore = 10;
    // Notice codes the client shows: a first play that would empty the hand,
    // and a cast-off the rules refuse.
    static constexpr uint32_t kCodeWholeHand = 3024;
    static constexpr uint32_t kCodeBadCastOff = 3025;

    explicit CrestGame(TableHost& host) : m_host(host) {}

    uint32_t seatCount() const override { return crest::CrestGameState::kSeats; }
    void startHand() override;
    bool handRunning() const override { return m_running; }
    bool onCommand(uint32_t seat, NzMessaging::CzCommand& command) override;
    void onTimer() override;
    void onPresenceChanged(uint32_t seat) override;
    void sendSnapshot(uint32_t seat) override;
    bool seatEntrusted(uint32_t seat) const override;
    void sendHandScores(TableHost& host, const std::array<int64_t, 10>& scores, int64_t baseScore) override;

    const crest::CrestGameState& state() const { return m_state; }
    // What a seat may see of the state.
    crest::CrestGameState viewFor(uint32_t seat) const;

    // The decision that is due, and whose it is.
    enum class Due { None, Call, CastOff, Kick, CounterKick, Play };
    Due due() const;
    uint32_t dueUser() const;

    // The result word of the declarer's seat as the client reads it: 1 won,
    // 2 lost (a draw with no call), 3 last (泥儿; with no call a loss); 0 none.
    static uint32_t resultWord(const crest::CrestGameState& state);
    // Scores by seat for a decided deal; sums to zero.
    static std::array<int64_t, 3> scoresOf(const crest::CrestGameState& state, int64_t& baseScore);

private:
    void scheduleTurn();
    void actFor(uint32_t userId);
    bool automated(uint32_t userId) const;
    void setEntrusted(uint32_t userId, bool on);

    // Each applies an accepted move and tells every seat.
    void call(uint32_t userId, uint32_t value);
    void passCall(uint32_t userId);
    void castOff(uint32_t userId, const crest::CardList& cards);
    void passCastOff(uint32_t userId);
    void kick(uint32_t userId, bool kicks);
    void counterKick(uint32_t userId, bool kicks);
    void play(uint32_t userId, const crest::CardList& cards);
    void passPlay(uint32_t userId);
    void afterKickDecision();
    void beginTrickPlay(uint32_t leader);
    void endDeal();
    // Every seat gets the whole state with every remaining card face up.
    void revealHands();
    // The first play of a seat may not take its whole hand (code 3024).
    bool takesWholeHand(uint32_t userId, const crest::CardList& cards) const;

    TableHost& m_host;
    crest::CrestGameState m_state;
    bool m_running = false;
    bool m_castOffDecided = false;
    std::array<bool, 3> m_hasPlayed{};
    std::array<int32_t, 10> m_resultWords{};
};

}

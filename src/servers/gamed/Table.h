#pragma once
// One table: its seats, who sits where, readiness, leaving and returning, and
// the hand's lifecycle around the game's rules (TableGame).
//
// Seats nobody takes are filled by server-side players after a wait; a seat
// whose player loses the connection or leaves during a hand is played by the
// server until the player returns or the hand ends.

#include "servers/gamed/TableGame.h"
#include "servers/common/FrameConnection.h"
#include "servers/common/TimerQueue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <random>

class CmJoinGameCmd;

namespace gamed {

class GameServer;
using Connection = servers::FrameConnection;

class Table : public TableHost {
public:
    static constexpr uint32_t kMaxSeats = 10;

    Table(GameServer& server, uint32_t tableId, const std::string& game, uint64_t seed);
    ~Table() override;

    // Join codes sent back as CmThrownMsg: the seat is taken; not enough
    // wealth; not a seat of this player (no such seat, or a seating the lobby
    // ended); join again a moment later; the player's hand runs at another
    // table (a refusal the clients pass to the lobby without a text of their own).
    enum JoinRefusal : uint32_t {
        kSeatTaken = 3001,
        kNoWealth = 3006,
        kBadSeat = 3011,
        kJoinAgain = 3016,
        kHandRunning = 3018,
    };

    // The leave reason of a player who does not play on: under take-over when
    // the hand ended and not ready again, or never ready at a full table. The
    // card clients show it as the take-over at the hand's end.
    static constexpr uint8_t kLeaveNotPlaying = 7;

    // The code a join of the user to seat would be refused with; 0 when it may sit.
    uint32_t refusalFor(uint32_t userId, uint32_t seat) const;
    // Refuses a join with the code (the game's own for a taken seat), answering its request.
    void refuseJoin(Connection& conn, const char* why, uint32_t code, uint32_t answering);
    // Refuses a join with the code (the game's own for a taken seat), answering its request.
    // A verified join of conn's user to seat. Answers the seat list or a refusal
    // (answering: the join's request number, carried back by the answer).
    void join(Connection& conn, uint32_t seat, uint32_t answering = 0);
    // True when the user holds this seat of table.
    bool holds(uint32_t userId, const Table& table, uint32_t seat) const;
    // The user gives up the seat between hands (to sit elsewhere).
    void release(uint32_t userId);
    // Between hands, frees the seat when another player holds it (the lobby
    // seats userId there now).
    void releaseSeatFor(uint32_t userId, uint32_t seat);
    void ready(Connection& conn);
    // The player asked to leave (CmQuitGame) or the connection went away.
    void leave(Connection& conn, bool connectionLost);
    void command(Connection& conn, NzMessaging::CzCommand& command);

    // No player left at the table (server-side players do not count).
    bool empty() const;
    // A hand runs, or its scores are out and the next-hand notice is due.
    bool busy() const;
    bool handRunning() const { return m_game->handRunning(); }
    uint32_t humanCount() const;
    // Tells the server, once, that the table is empty and idle, so that it
    // checks this table alone when it next drops tables.
    void reportIfIdle();
    // The server looked at the report; a later one is news again.
    void idleChecked() { m_idleReported = false; }

    // TableHost
    uint32_t seatCount() const override { return m_seatCount; }
    uint32_t seatUser(uint32_t seat) const override { return seat < m_seatCount ? m_seats[seat].userId : 0; }
    uint32_t tableId() const override { return m_tableId; }
    uint32_t chairId(uint32_t seat) const override;
    bool seatAbsent(uint32_t seat) const override;
    void sendTo(uint32_t seat, NzMessaging::CzCommand& command) override;
    void broadcast(NzMessaging::CzCommand& command) override;
    void armTimer(uint32_t delayMs) override;
    void cancelTimer() override;
    std::mt19937& random() override { return m_random; }
    void refuse(uint32_t seat, const char* what) override;
    void refuseWith(uint32_t seat, const char* what, uint32_t code) override;
    void handOver(const std::array<int64_t, 10>& scores, int64_t baseScore) override;
    uint32_t turnMs() const override;
    uint32_t serverPlayerMs() const override;
    uint32_t ruleMode() const override;
    uint32_t trickPauseMs() const override;
    uint32_t verifyMs() const override;
    bool seatReady(uint32_t seat) const override { return seat < m_seatCount && m_seats[seat].ready; }
    void unseat(uint32_t seat, uint8_t reason) override;

private:
    struct Seat {
        uint32_t userId = 0;
        Connection* conn = nullptr;
        bool serverPlayer = false;
        bool ready = false;
        bool leaving = false; // left during a hand: freed when it ends
        bool entrustedAtEnd = false; // under take-over when the last hand ended
        servers::TimerQueue::TimerId readyTimer = 0;
    };

    void sendSeatList(uint32_t joinedUser, uint32_t answering = 0);
    // A seat's player came back during the hand: the join reply to him alone
    // (the clients close their take-over on it), his record to the others.
    void welcomeBack(uint32_t seat, uint32_t answering);
    void freeSeat(uint32_t seat, uint8_t reason);
    void scheduleServerPlayers();
    void fillWithServerPlayers();
    void announceReady(uint32_t seat);
    void startIfAllReady();
    void nextHandNotice();
    // Once the table is full and waits for its players, each seated player
    // has a while to ready (one under take-over when the hand ended, a turn's
    // time at most); one who lets it pass gives the seat up.
    void awaitReadiness();
    void stopReadyWait(Seat& seat);
    void readyTimeUp(uint32_t seat);
    // With no player left and no hand running, the table goes back to
    // waiting: its server-side players stand up, and neither their wait nor
    // a next-hand notice is pending.
    void dropServerPlayersIfAlone();

    GameServer& m_server;
    uint32_t m_tableId;
    uint32_t m_seatCount;
    std::array<Seat, kMaxSeats> m_seats{};
    std::unique_ptr<TableGame> m_game;
    std::mt19937 m_random;
    servers::TimerQueue::TimerId m_gameTimer = 0;
    servers::TimerQueue::TimerId m_tableTimer = 0;
    bool m_betweenHands = false; // scores sent, next-hand notice not yet
    bool m_idleReported = false;
};

}

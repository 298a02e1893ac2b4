#pragma once
// The seam between a table's seating and one game's rules. The table (seats,
// readiness, connections, leaving and returning) calls the game through
// TableGame; the game reaches the players and the clock through TableHost.
// Both run on the server's one loop thread.

#include "foundation/messaging/CzCommand.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

class CmGameScore;

namespace gamed {

class TableHost {
public:
    virtual ~TableHost() = default;

    virtual uint32_t seatCount() const = 0;
    virtual uint32_t seatUser(uint32_t seat) const = 0;
    virtual uint32_t tableId() const = 0;
    // The lobby's chair id of a seat: its location tree's when the server has
    // one, else table id x 10000 + seat.
    virtual uint32_t chairId(uint32_t seat) const { return tableId() * 10000 + seat; }
    // True while nobody plays the seat in person (a server-side player, a lost
    // connection, or a player who left during the hand): the game acts for it.
    virtual bool seatAbsent(uint32_t seat) const = 0;
    // Sends to the seat's player when one is connected.
    virtual void sendTo(uint32_t seat, NzMessaging::CzCommand& command) = 0;
    virtual void broadcast(NzMessaging::CzCommand& command) = 0;
    // The game's one timer: onTimer() runs after delayMs; arming again replaces it.
    virtual void armTimer(uint32_t delayMs) = 0;
    virtual void cancelTimer() = 0;
    virtual std::mt19937& random() = 0;
    // A move was refused: one log line, and a refusal to the seat's player.
    virtual void refuse(uint32_t seat, const char* what) = 0;
    // The same with a notice code the game's client shows.
    virtual void refuseWith(uint32_t seat, const char* what, uint32_t code) = 0;
    // The hand is over: scores by seat (added to the players' wealth) and the base score.
    virtual void handOver(const std::array<int64_t, 10>& scores, int64_t baseScore) = 0;
    // Timing settings.
    virtual uint32_t turnMs() const = 0;
    virtual uint32_t serverPlayerMs() const = 0;
    // The rule variant the tables play (pig: 1 two decks), and how long the
    // clients pause to show a finished trick before play goes on.
    virtual uint32_t ruleMode() const { return 0; }
    virtual uint32_t trickPauseMs() const { return 0; }
    // The start handshake: how long a seated player has to answer the start
    // request, whether the seat's player has answered it for the coming hand,
    // and giving up the seat of one who never did (between hands; the table is
    // told with the leave reason).
    virtual uint32_t verifyMs() const { return 30000; }
    virtual bool seatReady(uint32_t /*seat*/) const { return false; }
    virtual void unseat(uint32_t /*seat*/, uint8_t /*reason*/) {}
};

class TableGame {
public:
    virtual ~TableGame() = default;

    virtual uint32_t seatCount() const = 0;
    // Every seat is taken and ready: deal and begin.
    virtual void startHand() = 0;
    virtual bool handRunning() const = 0;
    // The game's own commands from a seat; false when the command is not the game's.
    virtual bool onCommand(uint32_t seat, NzMessaging::CzCommand& command) = 0;
    virtual void onTimer() = 0;
    // A seat's player came back or went away during the hand.
    virtual void onPresenceChanged(uint32_t seat) = 0;
    // The state of the running hand, as this seat may see it, to a player who returns.
    virtual void sendSnapshot(uint32_t seat) = 0;

    // How the table speaks around the hand. The defaults are the card games'
    // (CmGameReady, CmGameEnd and CmGameScore, CmNextGameCanStart); a game
    // with a start handshake of its own overrides them.

    // The user a "ready" request names when the command is one; seatUser is
    // the sender's own user.
    virtual std::optional<uint32_t> readyRequestUser(const NzMessaging::CzCommand& command, uint32_t seatUser) const;
    // Tells one seat (or every seat, for kAllSeats) that readyUser is ready.
    static constexpr uint32_t kAllSeats = 0xFFFFFFFFu;
    virtual void sendReadyMark(TableHost& host, uint32_t readyUser, uint32_t toSeat);
    // The hand's scores by seat, after the game's own end-of-hand notices.
    virtual void sendHandScores(TableHost& host, const std::array<int64_t, 10>& scores, int64_t baseScore);
    // The seat's result word in the scores (a game may mark its winner).
    virtual uint32_t resultWord(uint32_t /*seat*/) const { return 0; }
    // The next hand may start: the players are asked to be ready again.
    virtual void sendNextHandNotice(TableHost& host);
    // A seat was taken (or taken back) while no hand runs; the seat list is out.
    virtual void onSeated(uint32_t /*seat*/) {}
    // A player came back to its seat during the hand. True when the game
    // answered the join itself (answering: the join's request number); false
    // for the table's answer: the seat list and sendSnapshot.
    virtual bool answerRejoin(uint32_t /*seat*/, uint32_t /*answering*/) { return false; }
    // The seat's player asked to leave; it is still connected.
    virtual void onLeaving(uint32_t /*seat*/) {}
    // The refusal code of a join to a seat someone else holds.
    virtual uint32_t seatTakenCode() const { return 3001; }
    // The game times its players' readiness itself (a start handshake with a
    // deadline of its own); otherwise the table does.
    virtual bool timesReadiness() const { return false; }
    // The server plays the seat at its player's wish or after his clock ran out.
    virtual bool seatEntrusted(uint32_t /*seat*/) const { return false; }

protected:
    // To one seat, or to every seat for kAllSeats.
    static void sendToSeats(TableHost& host, NzMessaging::CzCommand& command, uint32_t toSeat);
    // The scores command of a hand: what each seat was paid is both its gain
    // and the change the clients add to its wealth.
    void fillScores(CmGameScore& score, TableHost& host, const std::array<int64_t, 10>& scores,
                    int64_t baseScore) const;
};

// The game of a gamed process, by its name ("lord", ...); null for a name it does not host.
std::unique_ptr<TableGame> makeTableGame(const std::string& game, TableHost& host);
// Registers the command classes of every hosted game and the shared ones.
void registerServerCommands(const std::string& game);
bool isHostedGame(const std::string& game);

}

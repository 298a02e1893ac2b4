#pragma once
// The seam between a table's seating and one game's rules. The table (seats,
// readiness, connections, leaving and returning) calls the game through
// TableGame; the game reaches the players and the clock through TableHost.
// Both run on the server's one loop thread.

#include "foundation/messaging/CzCommand.h"

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace gamed {

class TableHost {
public:
    virtual ~TableHost() = default;

    virtual uint32_t seatCount() const = 0;
    virtual uint32_t seatUser(uint32_t seat) const = 0;
    virtual uint32_t tableId() const = 0;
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
    // The hand is over: scores by seat (added to the players' wealth) and the base score.
    virtual void handOver(const std::array<int64_t, 10>& scores, int64_t baseScore) = 0;
    // Timing settings.
    virtual uint32_t turnMs() const = 0;
    virtual uint32_t serverPlayerMs() const = 0;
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
};

// The game of a gamed process, by its name ("lord", ...); null for a name it does not host.
std::unique_ptr<TableGame> makeTableGame(const std::string& game, TableHost& host);
// Registers the command classes of every hosted game and the shared ones.
void registerServerCommands(const std::string& game);
bool isHostedGame(const std::string& game);

}

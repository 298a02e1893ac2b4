#pragma once
// Plays the lobby's side of the pipe pair for one game client: starts the
// client as the lobby does (two non-blocking pipes, the ends named by -r and -w
// behind the login name and launch parameter), writes CmSrvInfo and
// CmJoinGameCmd in one frame with a freshly signed seat ticket, and hands the
// caller every command the client sends back. Game-neutral: any card client or
// the mahjong client can be driven by it.

#include "ClientReport.h"

#include "foundation/messaging/CzPipeChannel.h"
#include "foundation/messaging/GameClientLaunch.h"
#include "servers/common/SeatTicket.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace pipeharness {

struct HarnessOptions {
    std::string clientPath;
    std::string loginName;
    // The name the seat ticket vouches for (the chat server shows it); the
    // login name when empty.
    std::string nickname;
    // Appended behind the login name with a blank, as the lobby does; may be empty.
    std::string launchParameter;
    uint32_t userId = 0;
    uint32_t serverAddress = 0; // IPv4, network byte order
    uint16_t serverPort = 0;
    uint32_t tableId = 0;
    uint32_t seatIndex = 0;
    // How long the seat ticket stays valid; a client rejoins with it after a reconnect.
    uint64_t ticketSeconds = 6 * 3600;
};

enum class NextResult { Command, TimedOut, Closed };

class LobbyPipeHarness {
public:
    explicit LobbyPipeHarness(servers::TicketKey key);
    ~LobbyPipeHarness(); // ends a client still running and closes the pipes
    LobbyPipeHarness(const LobbyPipeHarness&) = delete;
    LobbyPipeHarness& operator=(const LobbyPipeHarness&) = delete;

    // Launches the client and sends it the server and the seat. False (with a
    // reason) when the client cannot be started or the first frame not written.
    bool start(const HarnessOptions& options, std::string& error);

    // The next command from the client, waiting up to timeoutMs. Closed once
    // the client has gone and nothing is left to read.
    NextResult next(ClientCommand& out, int timeoutMs);

    // The lobby's later messages: a move to another seat (a new ticket with it)
    // and a quit request.
    bool sendJoin(uint32_t tableId, uint32_t seatIndex);
    bool sendQuit();
    // Any command, in a frame whose header carries the player's user id.
    bool send(NzMessaging::CzCommand& command);

    bool isAlive();
    int processId() const { return m_record.processId; }
    // SIGTERM to the client; wait() then gives its exit code.
    void terminate();
    // The exit code once the client has ended within timeoutMs, else -1.
    int wait(int timeoutMs);

    // The ticket written into the last join (for tests that check it).
    const std::string& lastTicket() const { return m_lastTicket; }

private:
    bool sendSeat(uint32_t tableId, uint32_t seatIndex);
    bool sendFrame(NzMessaging::CzMessage& frame);

    servers::TicketKey m_key;
    HarnessOptions m_options;
    NzMessaging::GameProcessInfo m_record;
    NzMessaging::CzPipeChannel m_channel;
    std::deque<ClientCommand> m_pending;
    std::optional<int> m_exitCode;
    std::string m_lastTicket;
};

}

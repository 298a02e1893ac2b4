#pragma once
// Settings of one lobbyd process, from its command line.

#include "servers/lobbyd/PasswordHash.h"
#include "servers/common/FrameLimits.h"

#include "atrium/commands/LobbyCommands.h"

#include <cstdint>
#include <map>
#include <string>

namespace lobbyd {

// Work units of one look-up in the account store (a command costs one).
inline constexpr uint32_t kStoreLookupCost = 16;

struct GamedEndpoint {
    std::string host;
    uint16_t port = 0;
};

struct LobbyConfig {
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 1717;
    std::string webBind = "127.0.0.1";
    uint16_t webPort = 8080;
    std::string database = "lobbyd.db";
    std::string locations = "LocationCfg/locations.xml";
    std::string ticketKeyPath;     // empty: the default path beside the user's settings
    std::string gamed;             // "lord=127.0.0.1:7101,pig=..."
    std::string tlsCert;           // PEM files; needed when bindAddress is not loopback
    std::string tlsKey;
    std::string version = "";      // empty: the suite's version
    std::string release;           // folder of the release the update service hands out (empty: none)
    std::string demoName = "demo";
    std::string demoPassword = "orvane2024";
    std::string welcome = "欢迎来到Orvane社区！"; // the system message every login hears
    std::string addUser;           // --add-user NAME: create it (password on stdin) and exit
    uint32_t ticketSeconds = 600;  // how long a seat or chat ticket stays good
    uint32_t loginThreads = 2;
    // Threads that help write a presence change to a whole room.
    uint32_t fanOutThreads = 3;
    uint32_t maxFramesPerSecond = 200;
    // Of every password hash made, and what a stored hash is made again at
    // when weaker; set by the program, not its command line.
    HashCost hashCost = HashCost::interactive();
    bool quiet = false;
    bool requireLink = true;       // refuse seats (1002) while the game's server has no link
    // While this file exists, the answers that seat a player wait (the
    // whole-system tests' build sets it, to hold an answer on its way).
    std::string seatAnswerHold;
    servers::FrameLimits limits = lobbyLimits();
    // The web service's connections: in all, from one address, how long one
    // may stay silent, and how long a request may take to arrive whole.
    uint32_t webMaxConnections = 512;
    uint32_t webMaxPerAddress = 32;
    uint32_t webIdleMs = 5000;
    uint32_t webRequestMs = 10000;

    static servers::FrameLimits lobbyLimits()
    {
        servers::FrameLimits limits = servers::FrameLimits::forSmallCommands();
        // The lobby connects when it starts, before its player types a
        // password; it cannot connect again once the server has closed.
        limits.settleDeadlineMs = 10 * 60 * 1000;
        // So a room of players behind one router (a café) all reach the
        // login screen; the cap on all of one address's connections and the
        // closing of those not logged in from the busiest address first keep
        // one address from filling the server.
        limits.maxUnsettledPerAddress = limits.maxConnectionsPerAddress;
        // The web service's connections and the database share the process's descriptors.
        limits.otherDescriptors = 1024;
        // A room's or a friend list's user records come in bursts: the
        // lobby asks about its whole friend list at once, every friend
        // perhaps offline and so a look-up, and a room's page beside it.
        // It may ask for the full list twice in a row (entering a room, then
        // the friends tab); over time, no more than one list in two seconds.
        limits.workPerSecond = kMaxFriends * (1 + kStoreLookupCost) / 2 + 1024;
        limits.workBurst = 2 * kMaxFriends * (1 + kStoreLookupCost) + 4096;
        return limits;
    }

    // Parses "--name value" pairs; false with a message on a bad option.
    bool parse(int argc, char** argv, std::string& error);
    // The "--gamed" list by game name; false with a message on a malformed entry.
    bool gamedEndpoints(std::map<std::string, GamedEndpoint>& out, std::string& error) const;
    // TLS is spoken on the lobby port for any address but loopback.
    bool wantsTls() const;
    // And on the web service's port likewise: its forms carry passwords.
    bool webWantsTls() const;
    // 127.0.0.0/8, ::1 and "localhost".
    static bool isLoopback(const std::string& address);
};

}

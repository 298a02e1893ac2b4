#pragma once
// Settings of one gamed process, from its command line.

#include "servers/common/FrameLimits.h"

#include <cstdint>
#include <string>

namespace gamed {

struct ServerConfig {
    std::string game = "lord";
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 0;
    std::string ticketKeyPath;        // empty: the default path beside the user's settings
    std::string lobby;                // "HOST:PORT" of the lobby server; empty: no link
    std::string lobbyCaFile;          // the CA that signs a lobby server not on loopback (TLS)
    std::string locations;            // the lobby's location tree; empty: chair = table x 10000 + seat
    uint32_t botWaitMs = 3000;        // empty seats are filled by server-side players after this wait
    uint32_t botActMs = 700;          // a server-side player's thinking time
    uint32_t turnSeconds = 20;        // a human's time for one turn before the server plays for the seat
    uint32_t verifySeconds = 30;      // a seated player's time to ready at a full table (mahjong: to answer the start request)
    uint32_t nextHandDelayMs = 2000;  // from the scores to the next-hand notice
    uint32_t ruleMode = 0;            // the game's rule variant (pig: 1 plays with two decks)
    uint32_t trickPauseMs = 3000;     // the clients' pause after a trick (and the deal) before play goes on
    int64_t startWealth = 10000;      // wealth of a user the server has not seen before
    int64_t minWealth = 0;            // below this a join is refused (code 3006)
    uint32_t maxFramesPerSecond = 200;
    uint64_t seed = 0;                // 0: a random seed per table; otherwise fixed deals for tests
    bool quiet = false;               // no per-connection log lines (load tests)
    std::string portFile;             // where to write the port it listens on (for --port 0)
    servers::FrameLimits limits = servers::FrameLimits::forSmallCommands();

    // Parses "--name value" pairs; false with a message on a bad option.
    bool parse(int argc, char** argv, std::string& error);
};

}

#pragma once
// What the lobby server keeps per connection (private to its sources).

#include "servers/lobbyd/AccountStore.h"
#include "servers/lobbyd/LobbyServer.h"

#include <string>

namespace lobbyd {

struct LobbyServer::Session {
    enum class Role { New, LoggingIn, Player, Link };
    Role role = Role::New;
    Account account;        // of a player; wealth kept current by hand reports
    uint32_t location = 0;  // 0, an area, a room or a chair
    uint32_t failedLogins = 0;
    uint64_t loginJob = 0;  // the password check under way
    uint32_t refusals = 0;
    bool closing = false;   // the connection is going: the player is offline, not just out of the room
    std::string linkGame;   // of a game server's link
    std::string linkSource;
    std::string linkChallenge; // handed to a link's first hello, good for one proof
};

}

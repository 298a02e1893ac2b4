#pragma once
// A gamed of one game running in the fuzzing process for its whole life, with
// a fixed ticket key, and a valid join of user 101 to seat 1 of table 12 for
// the seeds, so the fuzzer also reaches what a seated player may send.

#include "FuzzSupport.h"

#include "foundation/commands/CommonCommands.h"
#include "servers/gamed/GameServer.h"
#include "servers/gamed/TableGame.h"

#include <ctime>
#include <string>
#include <thread>

namespace fuzz {

inline servers::TicketKey gamedKey()
{
    uint8_t bytes[servers::TicketKey::kSize];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(7 * i + 1);
    return servers::TicketKey::fromBytes(bytes);
}

// The server lives as long as the process: its loop thread never stops.
// botWaitMs: how soon server-side players fill the other seats (never, by default).
inline gamed::GameServer* startGamed(const std::string& game, uint32_t botWaitMs = 600000)
{
    gamed::registerServerCommands(game);
    gamed::ServerConfig config;
    config.game = game;
    config.quiet = true;
    config.botWaitMs = botWaitMs;
    config.botActMs = 1;
    config.seed = 1;
    auto* server = new gamed::GameServer(config, gamedKey());
    if (!server->listen())
        __builtin_trap();
    std::thread([server] { server->run(); }).detach();
    return server;
}

inline CmJoinGameCmd seatedJoin()
{
    const uint64_t later = static_cast<uint64_t>(std::time(nullptr)) + 10 * 365 * 86400;
    CmJoinGameCmd join;
    join.m_nChairId = 12 * 10000 + 1;
    join.m_index = 1;
    join.m_checkString = NzFoundation::CzString(gamedKey().sign({101, join.m_nChairId, later}).c_str());
    return join;
}

}

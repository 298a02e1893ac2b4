// The game server's read path: each input goes to a landlord gamed running in
// this process over a fresh loopback connection, through frame extraction,
// command decoding and the seat-ticket check of the join. The seeds hold a
// join with a ticket that the server's key signed, so the fuzzer also reaches
// what a seated player may send.

#include "FuzzSupport.h"

#include "foundation/commands/CommonCommands.h"
#include "lord/commands/LordCommands.h"
#include "servers/gamed/GameServer.h"
#include "servers/gamed/TableGame.h"

#include <ctime>
#include <memory>
#include <thread>

namespace {

gamed::GameServer* g_server = nullptr;

servers::TicketKey fuzzKey()
{
    uint8_t bytes[servers::TicketKey::kSize];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(7 * i + 1);
    return servers::TicketKey::fromBytes(bytes);
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    gamed::registerServerCommands("lord");
    gamed::ServerConfig config;
    config.quiet = true;
    config.botWaitMs = 600000; // no server-side players while a connection is open
    config.seed = 1;
    // The server lives as long as the process: its loop thread never stops.
    g_server = new gamed::GameServer(config, fuzzKey());
    if (!g_server->listen())
        __builtin_trap();
    std::thread([] { g_server->run(); }).detach();

    // A join of user 101 to seat 1 of table 12 with a valid ticket, then the
    // user information, ready and a bid.
    fuzz::Seeds seeds;
    const uint64_t later = static_cast<uint64_t>(std::time(nullptr)) + 10 * 365 * 86400;
    CmJoinGameCmd join;
    join.m_nChairId = 12 * 10000 + 1;
    join.m_index = 1;
    join.m_checkString = NzFoundation::CzString(fuzzKey().sign({101, join.m_nChairId, later}).c_str());
    CmUserInfo info;
    CmGameReady ready;
    ready.setUserId(101);
    CgLordCallMu bid;
    bid.bid = 1;
    bid.userId = 101;
    seeds.addFrames(fuzz::frameOf({&join}, 101));
    seeds.addFrames(fuzz::frameOf({&join, &info, &ready}, 101), 9);
    seeds.addFrames(fuzz::frameOf({&join, &ready, &bid}, 101));
    seeds.addClasses({"CmJoinGameCmd", "CmUserInfo", "CmGameReady", "CmQuitGame", "CmReconnect", "CgLordCallMu",
                      "CgLordGiveUpCallMu", "CgLordDiscard", "CgLordGiveUpDiscard", "CgLordEntrust"});
    fuzz::addSeeds(argc, argv, "fuzz_gamed", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::sendToServer(g_server->port(), data, size);
    return 0;
}

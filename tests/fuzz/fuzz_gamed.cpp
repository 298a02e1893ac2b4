// The game server's read path: each input goes to a landlord gamed running in
// this process over a fresh loopback connection, through frame extraction,
// command decoding and the seat-ticket check of the join. The seeds hold a
// join with a ticket that the server's key signed, so the fuzzer also reaches
// what a seated player may send.

#include "GamedFuzzServer.h"

#include "lord/commands/LordCommands.h"

namespace {
gamed::GameServer* g_server = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    g_server = fuzz::startGamed("lord");

    // The join, then the user information, ready and a bid.
    fuzz::Seeds seeds;
    CmJoinGameCmd join = fuzz::seatedJoin();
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

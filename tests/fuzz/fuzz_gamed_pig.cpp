// The game server's read path of pig tables: each input goes to a pig gamed
// running in this process over a fresh loopback connection, through frame
// extraction, command decoding, the seat-ticket check and the pig table's
// checks of shows, plays and take-over.

#include "GamedFuzzServer.h"

#include "pig/commands/PigCommands.h"

namespace {
gamed::GameServer* g_server = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    // Server-side players take the other seats at once, so a ready starts a
    // hand and the shows and plays reach the table's checks.
    g_server = fuzz::startGamed("pig", 0);

    // The join, then ready, a show, a play and take-over.
    fuzz::Seeds seeds;
    CmJoinGameCmd join = fuzz::seatedJoin();
    CmGameReady ready;
    ready.setUserId(101);
    pig::CgGameShow show;
    show.m_userId = 101;
    show.m_cards.assign(pig::CardList{pig::kPig});
    pig::CgGameDiscard play;
    play.m_userId = 101;
    play.m_cards.assign(pig::CardList{pig::kClubTwo});
    pig::CgGameEntrust entrust;
    entrust.m_userId = 101;
    entrust.m_entrust = 1;
    seeds.addFrames(fuzz::frameOf({&join, &ready}, 101));
    seeds.addFrames(fuzz::frameOf({&join, &ready, &show, &play}, 101));
    seeds.addFrames(fuzz::frameOf({&join, &entrust, &play}, 101));
    seeds.addClasses({"CmJoinGameCmd", "CmUserInfo", "CmGameReady", "CmQuitGame", "CgGameShow", "CgGameDiscard",
                      "CgGameEntrust"});
    fuzz::addSeeds(argc, argv, "fuzz_gamed_pig", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::sendToServer(g_server->port(), data, size);
    return 0;
}

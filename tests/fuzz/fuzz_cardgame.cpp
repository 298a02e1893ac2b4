// Frames of the card-game commands shared by the five card and dice games.

#include "FuzzSupport.h"

#include "foundation/commands/CommonCommands.h"
#include "cardgame/commands/CardGameCommands.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    registerCommonCommands();
    registerCardGameCommands();
    fuzz::Seeds seeds;
    seeds.addClasses({"CmGameReady", "CmGameStart", "CmGameEnd", "CmNextGameCanStart", "CmGameScore",
                      "CmUpdateLocation", "CmServerRegister"});
    fuzz::addSeeds(argc, argv, "fuzz_cardgame", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::feedFrames(data, size);
    return 0;
}

// Frames of the Crest commands and the CgCurGameInfo snapshot image.

#include "FuzzSupport.h"

#include "foundation/commands/CommonCommands.h"
#include "cardgame/commands/CardGameCommands.h"
#include "crest/commands/CrestCommands.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    // Registration has to come before the seeds: addClass builds its frame from a registered
    // instance and silently skips a name that has none.
    registerCommonCommands();
    registerCardGameCommands();
    crest::registerCrestCommands();
    fuzz::Seeds seeds;
    seeds.addClasses({"CgCrestStart", "CgCrestFirstCall", "CgCrestCall", "CgCrestCastOffCards",
                      "CgCrestGiveUpCastOff", "CgCrestChuai", "CgCrestGiveUpChuai", "CgCrestChuaiBack",
                      "CgCrestGiveUpChuaiBack", "CgCrestGiveUpCall", "CgCrestFirstDiscardID", "CgCrestDiscard",
                      "CgCrestGiveUpDiscard", "CgCrestEntrust", "CgCrestChiBuZhu", "CgCurGameInfo"});
    fuzz::addSeeds(argc, argv, "fuzz_crest", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Seeds made by addClasses begin with 63, so their frames arrive in pieces of 1 + 63 % 64 = 64
    // bytes, the largest size possible.
    fuzz::feedFrames(data, size);
    return 0;
}

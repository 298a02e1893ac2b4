// Frames of the landlord commands and the CgCurGameInfo snapshot image.

#include "FuzzSupport.h"

#include "foundation/commands/CommonCommands.h"
#include "cardgame/commands/CardGameCommands.h"
#include "lord/commands/LordCommands.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    // The three families are registered before the seeds are made, since the seeds refer to the
    // commands by class name alone.
    registerCommonCommands();
    registerCardGameCommands();
    registerLordCommands();
    fuzz::Seeds seeds;
    seeds.addClasses({"CgLordStart", "CgLordFirstCallMu", "CgLordCallMu", "CgLordGiveUpCallMu", "CgLordDecideLord",
                      "CgLordDiscard", "CgLordResult", "CgLordGiveUpDiscard", "CgLordEntrust", "CgCurGameInfo"});
    fuzz::addSeeds(argc, argv, "fuzz_lord", seeds);
    return 0;
}

// Any registered command can be decoded here, also the common and card game ones that have no seed
// of their own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::feedFrames(data, size);
    return 0;
}

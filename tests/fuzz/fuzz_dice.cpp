// Frames of the dice commands and the CgCurGameInfo state image.

#include "FuzzSupport.h"

#include "foundation/commands/CommonCommands.h"
#include "cardgame/commands/CardGameCommands.h"
#include "dice/commands/DiceCommands.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    registerCommonCommands();
    registerCardGameCommands();
    dice::registerDiceCommands();
    fuzz::Seeds seeds;
    seeds.addClasses({"CgDiceStart", "CgDiceBaseMoney", "CgDiceGuess", "CgDiceOpen", "CgCurGameInfo",
                      "CgGameEntrust"});
    // This comes last because it writes out what seeds holds at that moment and then points argv
    // to its own extended argument list.
    fuzz::addSeeds(argc, argv, "fuzz_dice", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A command that reads back differently traps inside this call, so mismatches never reach the
    // return.
    fuzz::feedFrames(data, size);
    return 0;
}

// Frames of the pig commands and both snapshot images (one and two decks).

#include "FuzzSupport.h"

#include "foundation/commands/CommonCommands.h"
#include "cardgame/commands/CardGameCommands.h"
#include "pig/commands/PigCommands.h"

// libFuzzer runs this once before the first input, so the commands registered here serve every
// later input, which goes unchanged to fuzz::feedFrames. The seeds are given as class names, and
// only after the registrations are done.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    registerCommonCommands();
    registerCardGameCommands();
    pig::registerPigCommands();
    fuzz::Seeds seeds;
    seeds.addClasses({"CgGameStart", "CgGameShow", "CgGameFirstDiscardPlayer", "CgGameDiscard",
                      "CgGameTurnMaxPlayer", "CgGameEntrust", "CgCurGameInfo"});
    fuzz::addSeeds(argc, argv, "fuzz_pig", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::feedFrames(data, size);
    return 0;
}

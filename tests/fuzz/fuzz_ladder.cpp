// Frames of the sevens commands and the CmCurGameInfo snapshot image, with the
// join reply in its ten-seat form.

#include "FuzzSupport.h"

#include "foundation/commands/CommonCommands.h"
#include "cardgame/commands/CardGameCommands.h"
#include "ladder/commands/LadderCommands.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    registerCommonCommands();
    registerCardGameCommands();
    CmJoinGameCmdOp::setProcessSeatForm(10);
    ladder::registerLadderCommands();
    fuzz::Seeds seeds;
    seeds.addClasses({"CmLadderStart", "CmLadderFirstDiscard", "CmLadderDiscard", "CmLadderFaceDownCard",
                      "CmCurGameInfo", "CmGameEntrust", "CmArrangeInfo", "CmBaseMoney", "CmJoinGameCmdOp"});
    fuzz::addSeeds(argc, argv, "fuzz_ladder", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::feedFrames(data, size);
    return 0;
}

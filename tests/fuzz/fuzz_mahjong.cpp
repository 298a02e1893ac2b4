// Frames of the mahjong commands, the three state snapshots among them.

#include "FuzzSupport.h"

#include "foundation/commands/CommonCommands.h"
#include "pavilion/commands/MahjongCommands.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    registerCommonCommands();
    registerMahjongCommands();
    fuzz::Seeds seeds;
    // The names come from the family's own list, so a command added there gets its seed without a
    // change here.
    for (const NzFoundation::CzRuntimeClass* record : mahjongCommandClasses())
        seeds.addClass(record->name);
    fuzz::addSeeds(argc, argv, "fuzz_mahjong", seeds);
    return 0;
}

// Inputs share only the registrations made at the start.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::feedFrames(data, size);
    return 0;
}

// What a game client writes into the lobby pipe, as the pipe harness reads it:
// arbitrary bytes are cut into frames, every command is taken out and written
// as a line. Every line must be one line.

#include "ClientReport.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzByteQueue.h"

#include <cstdint>
#include <cstdlib>
#include <deque>

namespace {
bool setUp()
{
    registerCommonCommands();
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = setUp();
    (void)ready;
    NzMessaging::CzByteQueue queue(1024);
    queue.append(data, size);
    for (;;) {
        NzMessaging::CzMessage frame;
        if (NzMessaging::takeFrame(queue, frame) != NzMessaging::kChannelOk)
            break;
        std::deque<pipeharness::ClientCommand> commands;
        pipeharness::takeClientCommands(frame, commands);
        for (const auto& c : commands)
            if (pipeharness::describeClientCommand(c).find('\n') != std::string::npos)
                std::abort();
    }
    return 0;
}

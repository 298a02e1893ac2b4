// Arbitrary bytes arrive on a channel in pieces: every frame is taken out of the
// receive queue and every command decoded. A decoded command, written again and
// read back, must give the same bytes.
//
// At start-up a seed corpus (one valid frame per shared command) and a dictionary
// of the class ids are written next to the executable and added to the command
// line, so that even a short run gets past the class-id lookup.

#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzByteQueue.h"
#include "foundation/messaging/CzMessage.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool setUp()
{
    registerCommonCommands();
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    return true;
}

// Seeds: one frame per shared command, and one with several.
void writeSeeds(int* argc, char*** argv)
{
    using NzFoundation::CzString;
    std::string dir = fuzzsupport::seedFolder("fuzz_frames");
    CmJoinGameCmd join;
    join.m_nChairId = 120003;
    join.m_checkString = CzString(u"ticket");
    CmJoinGameCmdOp op;
    op.m_seats[1] = 300;
    CmSrvInfo srv;
    srv.m_ticket = CzString(u"t");
    CmUserInfo info;
    CmUserInfoOp infoOp;
    infoOp.m_mask = 0x3F;
    infoOp.m_itemCount = 2;
    infoOp.m_nikeName = CzString(u"\u738B");
    CmThrownMsg thrown;
    thrown.text1 = CzString(u"\u4E2D");
    CmUserLeaveThisTable leave;
    CmNeedReconnect reconnect;
    CmQuitGame quit;
    CmChatEnterRoom enter;
    CmChatExitTable exitTable;
    CmChat chat;
    chat.m_text = CzString(u"\u5927\u5BB6\u597D");
    CmChatError chatError;
    CmSlangMsgCmd slang;
    std::string dict = fuzzsupport::writeCommandSeeds(
        "fuzz_frames",
        {&join, &op, &srv, &info, &infoOp, &thrown, &leave, &reconnect, &quit, &enter, &exitTable, &chat, &chatError,
         &slang},
        dir);
    std::vector<uint8_t> several = fuzzsupport::frameOf({&srv, &join, &chat, &quit});
    several.insert(several.begin(), 5);
    fuzzsupport::writeFile(dir + "/seed_several", several);
    fuzzsupport::addSeedsToCommandLine(argc, argv, dir, dict);
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setUp();
    writeSeeds(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::feedFrames(data, size);
    return 0;
}

// Frames of the commands every program shares, with the join reply in its
// four-seat form (the sevens target covers the ten-seat one).

#include "FuzzSupport.h"

#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    registerCommonCommands();
    using NzFoundation::CzString;
    fuzz::Seeds seeds;
    CmJoinGameCmd join;
    // Table 12, seat 3, in the form 12 * 10000 + 3.
    join.m_nChairId = 120003;
    join.m_checkString = CzString(u"ticket");
    CmJoinGameCmdOp op;
    op.m_seats[1] = 300;
    CmSrvInfo srv;
    srv.m_ticket = CzString(u"t");
    CmUserInfoOp infoOp;
    // The mask decides which groups of fields the reply carries; 0x3F sets its six lowest bits.
    infoOp.m_mask = 0x3F;
    infoOp.m_itemCount = 2;
    infoOp.m_nikeName = CzString(u"\u738B");
    CmThrownMsg thrown;
    thrown.text1 = CzString(u"\u4E2D");
    CmChat chat;
    chat.m_text = CzString(u"\u5927\u5BB6\u597D");
    for (NzMessaging::CzCommand* c : std::initializer_list<NzMessaging::CzCommand*>{&join, &op, &srv, &infoOp, &thrown, &chat})
        seeds.addFrames(fuzz::frameOf({c}));
    // Three commands share one frame, so decoding must find where each one ends. Piece byte 5
    // delivers 1 + 5 % 64 = 6 bytes at a time, which makes the queue hold an incomplete frame
    // first.
    seeds.addFrames(fuzz::frameOf({&srv, &join, &chat}), 5);
    // Classes with a filled seed above get a default frame here as well, and their class ids
    // become dictionary tokens, which random changes would rarely hit.
    seeds.addClasses({"CmJoinGameCmd", "CmJoinGameCmdOp", "CmSrvInfo", "CmUserInfo", "CmUserInfoOp", "CmThrownMsg",
                      "CmUserLeaveThisTable", "CmNeedReconnect", "CmQuitGame", "CmReconnect", "CmUserLeaveGameServer",
                      "CmUserLeaveGameServerOp", "CmChatEnterRoom", "CmChatExitRoom", "CmChatEnterTable", "CmChatExitTable", "CmChat",
                      "CmChatError", "CmSlangMsgCmd"});
    seeds.addToken({0xAB, 0x01});
    seeds.addToken({0xDE});
    fuzz::addSeeds(argc, argv, "fuzz_frames", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::feedFrames(data, size);
    return 0;
}

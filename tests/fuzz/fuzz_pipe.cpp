// The pipe channel's read path: the bytes arrive on a real pipe in pieces and
// the channel takes frames from it as the game clients do with the lobby's
// pipe, to the end of the file.

#include "FuzzSupport.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzPipeChannel.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    registerCommonCommands();
    fuzz::Seeds seeds;
    CmJoinGameCmd join;
    join.m_nChairId = 120003;
    join.m_checkString = NzFoundation::CzString(u"1.120003.9999999999.00");
    CmSrvInfo srv;
    seeds.addFrames(fuzz::frameOf({&srv, &join}), 7);
    seeds.addClasses({"CmJoinGameCmd", "CmSrvInfo", "CmQuitGame", "CmUserLeaveGameServer", "CmNeedReconnect",
                      "CmThrownMsg"});
    fuzz::addSeeds(argc, argv, "fuzz_pipe", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    ++data, --size;
    platform::os::PipeEnds ends;
    if (!platform::os::createPipe(ends, true, 1 << 16))
        return 0;
    NzMessaging::CzPipeChannel channel(ends.readFd, -1);
    NzMessaging::CzMessage message;
    bool open = true;
    for (size_t pos = 0; open && pos <= size; pos += piece) {
        if (pos < size)
            platform::os::writeFd(ends.writeFd, data + pos, size - pos < piece ? size - pos : piece);
        else
            platform::os::closeFd(ends.writeFd), ends.writeFd = -1;
        int r;
        while ((r = channel.receive(message)) == 0)
            while (NzMessaging::CzCommandPtr command = message.takeCommand())
                fuzz::checkRoundTrip(*command);
        open = r == -6;
    }
    platform::os::closeFd(ends.writeFd);
    platform::os::closeFd(ends.readFd);
    return 0;
}

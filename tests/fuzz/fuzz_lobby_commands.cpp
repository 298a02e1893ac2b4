// The lobby command family as the lobby and the lobby server receive it:
// frames in pieces, every command decoded, each decoded command written
// again and read back to the same bytes.

#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"

#include "FuzzSupport.h"

using NzFoundation::CzString;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    registerLobbyCommands();
    CmJoinGameCmdOp::setProcessSeatForm(10);
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);

    CmLogin login;
    login.userName = CzString(u"demo");
    login.password = CzString(u"pw");
    login.domain = 1;
    CmLoginOp loginOp;
    loginOp.userId = 300;
    loginOp.nickname = CzString(u"\u738B");
    CmLoginOut loginOut;
    CmLocationChange change;
    change.locationId = 10010001;
    CmLocationChangeOp changeOp;
    changeOp.newLocationId = 1001;
    CmLocationInfoOp info;
    info.block.writeU32(7);
    const uint32_t ids[] = {1001, 1002, 10010001};
    CmGetUserSizeFromLocationId sizes;
    sizes.setLocations(ids, 3);
    CmGetUserSizeFromLocationIdOp sizesOp;
    sizesOp.count = 2;
    sizesOp.values[1] = 4;
    CmGetOneUserIdFormLocations one;
    one.setLocations(ids, 3);
    CmGetOneUserIdFormLocationsOp oneOp;
    oneOp.count = 1;
    CmGetUserIdsFormOneLocations page;
    CmGetUserIdsFormOneLocationsOp pageOp;
    pageOp.count = 3;
    CmAutoEnterServiceLocation quick;
    quick.chairCount = 4;
    CmSysMsg sys;
    sys.text = CzString(u"\u7CFB\u7EDF");
    CmJoinGameCmdOp joined;
    joined.m_seatCount = 4;
    std::string dir = fuzzsupport::seedFolder("fuzz_lobby_commands");
    std::string dict = fuzzsupport::writeCommandSeeds(
        "fuzz_lobby_commands",
        {&login, &loginOp, &loginOut, &change, &changeOp, &info, &sizes, &sizesOp, &one, &oneOp, &page, &pageOp,
         &quick, &sys, &joined},
        dir);
    fuzzsupport::addSeedsToCommandLine(argc, argv, dir, dict);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::feedFrames(data, size);
    return 0;
}

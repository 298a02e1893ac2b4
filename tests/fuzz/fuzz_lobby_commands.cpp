// The lobby command family as the lobby and the lobby server receive it:
// frames in pieces, every command decoded, each decoded command written
// again and read back to the same bytes.

#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "foundation/commands/CommonCommands.h"

#include "FuzzSupport.h"

using NzFoundation::CzString;

// Builds one sample of each command listed below and turns it into a seed. Fields that are not set
// here keep the value their constructor gave them.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    registerLobbyCommands();
    // The seat form is a setting of the whole process, so it is set before the first join reply is
    // written into a seed, and it still holds when the inputs are decoded.
    CmJoinGameCmdOp::setProcessSeatForm(10);
    fuzz::quietLogs();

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
    // Four bytes, so that the seed carries a block that is not empty.
    info.block.writeU32(7);
    const uint32_t ids[] = {1001, 1002, 10010001};
    CmGetUserSizeFromLocationId sizes;
    sizes.setLocations(ids, 3);
    CmGetUserSizeFromLocationIdOp sizesOp;
    // Only the second of the two counted values is set; the first keeps its default.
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
    fuzz::Seeds seeds;
    // The list holds pointers to the locals above, so it must stay inside this function. Each
    // command gives one frame of its own.
    for (NzMessaging::CzCommand* c : std::initializer_list<NzMessaging::CzCommand*>{
             &login, &loginOp, &loginOut, &change, &changeOp, &info, &sizes, &sizesOp, &one, &oneOp, &page, &pageOp,
             &quick, &sys, &joined}) {
        seeds.addFrames(fuzz::frameOf({c}));
        const uint32_t id = c->getClassId();
        // The class id goes into the dictionary low byte first: 0x01020304 becomes 04 03 02 01.
        seeds.addToken({uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)});
    }
    fuzz::addSeeds(argc, argv, "fuzz_lobby_commands", seeds);
    return 0;
}

// Keeps nothing between inputs but the registrations and the seat form made at the start.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::feedFrames(data, size);
    return 0;
}

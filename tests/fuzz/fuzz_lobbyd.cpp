// lobbyd's read path: frames in pieces from a connection that is new (login,
// link hello, anything else) or already signed in, each command handed to the
// server as its loop hands it. Sends go nowhere (the connection has no socket).

#include "servers/lobbyd/LobbyServer.h"
#include "servers/common/LinkCommands.h"

#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "atrium/locations/CgLocationMgr.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzByteQueue.h"
#include "platform/os/Net.h"

#include "FuzzSupport.h"

#include <fstream>
#include <memory>

using NzFoundation::CzString;

namespace {

// What all inputs of a run share. Members are destroyed in reverse order, so the server goes
// before the tree it was given.
struct World {
    CgLocationMgr tree;
    std::unique_ptr<lobbyd::LobbyServer> server;
    // Counts up by one for each input that gets a socket pair and is never set back, so no two
    // connections of a run share an id.
    uint64_t nextConnection = 1;
};

// Null until the initializer points it at its static World; it does not own it.
World* g_world = nullptr;

// The temporary stream is closed at the end of the statement, so the whole text is in the file
// before the tree is loaded from it. A failed write is not reported.
void writeText(const std::string& path, const char* text)
{
    std::ofstream(path) << text;
}

}

// The order matters: the commands are registered before frames are made, both location files are
// written before the tree loads them, and the accounts are created before the store is handed to
// the server.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    registerLobbyCommands();
    registerLinkCommands();
    fuzz::quietLogs();
    std::string work = fuzz::scratchFolder("fuzz_lobbyd");
    ::mkdir((work + "/LocationCfg").c_str(), 0700);
    // The seeds name room 1001 of this file, and 10010001, which is 1001 * 10000 + 1.
    writeText(work + "/LocationCfg/locations.xml",
              "<config><locations><location attribute=\"POKER\" ids=\"1\" count=\"1\">"
              "<location attribute=\"zone\" ids=\"10\" count=\"1\" serviceType=\"1\">"
              "<location attribute=\"room\" ids=\"1001\" count=\"1\" limit=\"3\">"
              "<location url=\"LocationCfg/room.xml\" ids=\"1001\" count=\"1\"/></location></location></location>"
              "</locations></config>");
    // The file that the url in locations.xml names: two tables of three chairs. The quick-join
    // seed asks for three chairs to match.
    writeText(work + "/LocationCfg/room.xml",
              "<config><locations><location attribute=\"table\" count=\"2\">"
              "<location attribute=\"chair\" capacity=\"1\" count=\"3\"/></location></locations></config>");
    // Static, because the inputs use it through g_world long after this function has returned.
    static World world;
    g_world = &world;
    world.tree.load((work + "/LocationCfg/locations.xml").c_str(), work);
    std::string error;
    // Drops the accounts of an earlier run, so the two below are created in a new database. The
    // file may well be absent, so the result is not looked at.
    std::remove((work + "/lobbyd.db").c_str());
    auto store = lobbyd::AccountStore::open(work + "/lobbyd.db", error);
    // The name alice and this password must stay the same as in the login seed, and the same name
    // is used for the connection that starts signed in.
    for (const char* name : {"alice", "bob_1"})
        store->create(name, "secret99", lobbyd::HashCost::minimal());
    lobbyd::LobbyConfig config;
    // The same low cost as for the accounts above; a costly password hash would slow down each
    // input that logs in.
    config.hashCost = lobbyd::HashCost::minimal();
    config.quiet = true;
    config.requireLink = false;
    // The bytes after the first three are zero. The key is fixed, so a replayed input meets the
    // same key as before.
    uint8_t keyBytes[servers::TicketKey::kSize] = {1, 2, 3};
    // The store moves into the server and must not be used here afterwards.
    world.server = std::make_unique<lobbyd::LobbyServer>(config, std::move(store), world.tree,
                                                         servers::TicketKey::fromBytes(keyBytes),
                                                         std::map<std::string, lobbyd::GamedEndpoint>{
                                                             {"lord", {"127.0.0.1", 7101}}});

    CmLogin login;
    login.userName = CzString(u"alice");
    login.password = CzString(u"secret99");
    CmLocationChange room;
    room.locationId = 1001;
    CmLocationChange chair;
    chair.locationId = 10010001;
    CmAutoEnterServiceLocation quick;
    quick.locationId = 1001;
    quick.chairCount = 3;
    // Ids of different levels in one request: 1 and 1001 stand in locations.xml itself.
    const uint32_t ids[] = {1, 1001, 10010000, 10010001};
    CmGetUserSizeFromLocationId sizes;
    sizes.setLocations(ids, 4);
    CmGetOneUserIdFormLocations one;
    one.setLocations(ids, 4);
    CmGetUserIdsFormOneLocations page;
    page.locationId = 1001;
    page.pageNo = 1;
    CmUserInfo info;
    info.userId = 1;
    // 63 sets the six lowest bits of the mask.
    info.infoMask = 63;
    CmLinkHello hello;
    hello.source = CzString(u"lord");
    CmLinkHandReport report;
    report.number = 1;
    report.seats = {{1, 5, 1}};
    CmLinkPlaying playing;
    playing.running = 1;
    playing.players = {{1, 10010001}, {2, 10010002}};
    CmLinkSeatLeft left;
    left.userId = 1;
    left.chairId = 10010001;
    fuzz::Seeds seeds;
    for (NzMessaging::CzCommand* c : std::initializer_list<NzMessaging::CzCommand*>{
             &login, &room, &chair, &quick, &sizes, &one, &page, &info, &hello, &report, &playing, &left}) {
        // The first byte: a new connection (0), one signed in (1) or a game
        // server's link (2), by its value modulo 3.
        for (uint8_t first : {63, 64, 65}) {
            // The first byte also sets the length of the first piece: 63 gives 1 + 63 % 97 = 64
            // bytes, where a plain 0 would give one byte. So a short frame of a seed arrives
            // whole.
            fuzz::Bytes input = fuzz::frameOf({c});
            input.insert(input.begin(), first);
            seeds.add(std::move(input));
        }
        const uint32_t id = c->getClassId();
        seeds.addToken({uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)});
    }
    fuzz::addSeeds(argc, argv, "fuzz_lobbyd", seeds);
    return 0;
}

// Plays one connection from opening to close against the shared server. What the server keeps from
// earlier inputs is still there, so a result can depend on the inputs before it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte is needed for the choice of connection; an input of that byte alone opens and
    // closes the connection without sending anything.
    if (size < 1)
        return 0;
    World& w = *g_world;
    int ends[2];
    // The server gets ends[0]. The other end stays open until the input is done, but nothing reads
    // from it.
    if (!platform::net::socketPair(ends))
        return 0;
    servers::FrameConnection conn;
    conn.id = w.nextConnection++;
    conn.fd = ends[0];
    // The first byte chooses: a new connection, one signed in as alice, or a
    // game server's link (proven as if it had signed its challenge).
    if (data[0] % 3 == 1) {
        w.server->signInWithoutPassword(conn, "alice");
    } else if (data[0] % 3 == 2) {
        w.server->linkWithoutProof(conn, "lord@127.0.0.1:7101");
    }
    NzMessaging::CzByteQueue in(512);
    size_t at = 1;
    while (at < size && !conn.closing) {
        // The byte just before a piece sets its length, from 1 to 97, cut to what is left: a byte
        // of 100 gives 1 + 100 % 97 = 4. A piece is never empty, so the loop always moves on.
        size_t piece = std::min<size_t>(size - at, 1 + data[at - 1] % 97);
        in.append(data + at, piece);
        at += piece;
        NzMessaging::CzMessage message;
        // Takes out each frame that is complete by now; the start of a further one waits in the
        // queue for the next piece. The closing flag is looked at between frames, not between the
        // commands of one message.
        while (!conn.closing && NzMessaging::takeFrame(in, message) == NzMessaging::kChannelOk)
            while (NzMessaging::CzCommandPtr command = message.takeCommand())
                w.server->onCommand(conn, *command, message.userId);
    }
    // Called whether or not the server closed the connection itself, because conn is a local that
    // ends with this input while the server lives on.
    w.server->onClosed(conn);
    if (!conn.closing) // a closed connection's socket went with it
        platform::net::closeSocket(ends[0]);
    // This end was never given to the server, so it is closed here in either case.
    platform::net::closeSocket(ends[1]);
    return 0;
}

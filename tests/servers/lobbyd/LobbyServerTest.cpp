// lobbyd on loopback with scripted lobby clients: login, the walk from an area
// to a chair, refusals, occupancy lists, user information, quick join and the
// presence pushes.
#include "LobbyFixture.h"

#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "platform/os/Net.h"

#include <ctime>

namespace {

using lobbyd::LobbyServer;
using NzMessaging::CzCommandPtr;

// Seconds since the epoch, the time the tests hand to the ticket key's verify(), so a ticket is
// judged at the moment it is checked.
uint64_t now()
{
    return static_cast<uint64_t>(std::time(nullptr));
}

class LobbyServerTest : public LobbyFixture {};

TEST_F(LobbyServerTest, LogsInWithTheRightPasswordOnly)
{
    start();
    auto store = openStore();
    struct Row {
        const char* name;
        std::string user;
        std::string password;
        bool ok;
    };
    // Each row logs in on a connection of its own, so a refusal in one cannot colour the next. The
    // "ALICE" row fixes that names match whatever their case; the quoted names and passwords must
    // be taken as plain text and fail like any other wrong login.
    const Row rows[] = {
        {"right password", "alice", password(), true},
        {"name in other case", "ALICE", password(), true},
        {"wrong password", "alice", "secret98", false},
        {"unknown name", "nobody", password(), false},
        {"empty password", "bob_1", "", false},
        {"sql-looking name", "alice' OR '1'='1", password(), false},
        {"sql-looking password", "alice", "' OR '1'='1", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto c = client();
        uint32_t refusal = 0;
        uint32_t id = c->login(row.user, row.password, &refusal);
        if (row.ok) {
            // Both accepted rows are spellings of alice, so one lookup serves them. An accepted
            // row for another account would need an expected id of its own.
            EXPECT_EQ(id, store->findByName("alice")->id);
        } else {
            // The client's login() gives 0 for a refusal. A wrong password and an unknown name
            // must carry the same code, so the answer does not tell which names exist.
            EXPECT_EQ(id, 0u);
            EXPECT_EQ(refusal, uint32_t(LobbyServer::kBadLogin));
        }
    }
    // Still the three accounts the test began with: the attempt as "nobody" created none, and the
    // quoted strings changed nothing.
    EXPECT_EQ(store->accountCount(), 3u);
}

TEST_F(LobbyServerTest, LoginAnswersTheAccountsRecord)
{
    start();
    auto c = client();
    // Sent by hand because the client's login() returns only the user id, and this test needs the
    // rest of the answer.
    CmLogin login;
    login.userName = NzFoundation::CzString("bob_1");
    login.password = NzFoundation::CzString(password());
    login.domain = 1;
    CzCommandPtr answer = c->reply(c->send(login, 0), 20000);
    auto* ok = dynamic_cast<CmLoginOp*>(answer.get());
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->userId, openStore()->findByName("bob_1")->id);
    EXPECT_EQ(ok->nickname.utf8(), "bob_1");
    EXPECT_EQ(ok->goldCredit, 10000u);
    EXPECT_EQ(ok->locationId, 0u);
    EXPECT_EQ(ok->sex, 'M');
    auto notice = c->nextOf<CmSysMsg>();
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->text.empty());
}

TEST_F(LobbyServerTest, ASecondLoginDropsTheFirstConnection)
{
    start();
    auto first = player("alice");
    ASSERT_TRUE(first->move(1));
    ASSERT_TRUE(first->move(kRoom));
    // Seated on purpose: the same chair is asked for below, which would be refused as taken if the
    // dropped connection still held it.
    ASSERT_TRUE(dynamic_cast<CmSrvInfo*>(first->move(kTable0 + 1).get()));

    auto second = player("alice");
    auto notice = first->nextOf<CmSysMsg>();
    ASSERT_TRUE(notice);
    // Waiting for the close first keeps the seat check below from running ahead of the drop.
    EXPECT_TRUE(first->waitClosed());
    // The older connection's seat went with it: the newer one may take it.
    ASSERT_TRUE(second->move(1));
    ASSERT_TRUE(second->move(kRoom));
    EXPECT_TRUE(dynamic_cast<CmSrvInfo*>(second->move(kTable0 + 1).get()));
}

TEST_F(LobbyServerTest, WalksFromAnAreaToAChairAndOut)
{
    start();
    auto alice = player("alice");
    auto bob = player("bob_1");
    // The lobby's own ticket key, so the test can open the tickets it is given the way a game or
    // chat server would.
    servers::TicketKey k = key();

    // The steps share one server and run in order, each starting from where the earlier ones left
    // both players. Moving or removing a row changes what the later rows should expect.
    struct Step {
        const char* name;
        LobbyTestClient* who;
        uint32_t target;
        uint32_t refusal;   // 0: accepted
        uint32_t newId;     // of the CmLocationChangeOp, or the chair of a CmSrvInfo
        // Compared only for a CmLocationChangeOp; a step that ends on a chair leaves it 0.
        uint32_t oldId;
    };
    // Bob alone fills kSmallRoom, which is why alice is refused there. A refusal must leave the
    // player in place: alice, refused, still holds kTable0 + 2 when bob asks for it, and her later
    // return to the room names that chair as the old place.
    const Step steps[] = {
        {"a table is no place to go", alice.get(), kTable0, LobbyServer::kNoSuchPlace, 0, 0},
        {"an unknown place", alice.get(), 999, LobbyServer::kNoSuchPlace, 0, 0},
        {"a chair before the room", alice.get(), kTable0 + 1, LobbyServer::kNotInRoom, 0, 0},
        {"the area", alice.get(), 1, 0, 1, 0},
        {"the room", alice.get(), kRoom, 0, kRoom, 1},
        {"a chair", alice.get(), kTable0 + 2, 0, kTable0 + 2, 0},
        {"bob into the small room", bob.get(), kSmallRoom, 0, kSmallRoom, 0},
        {"alice into the full small room", alice.get(), kSmallRoom, LobbyServer::kRoomFull, 0, 0},
        {"bob into the big room", bob.get(), kRoom, 0, kRoom, kSmallRoom},
        {"bob onto alice's chair", bob.get(), kTable0 + 2, LobbyServer::kChairTaken, 0, 0},
        {"bob onto the next chair", bob.get(), kTable0 + 3, 0, kTable0 + 3, 0},
        {"alice back to the room", alice.get(), kRoom, 0, kRoom, kTable0 + 2},
        {"alice leaves", alice.get(), 0, 0, 0, kRoom},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        CzCommandPtr answer = step.who->move(step.target);
        ASSERT_TRUE(answer);
        if (step.refusal) {
            // refusalCode() gives 0 for anything but a CmThrownMsg, so a step wrongly accepted
            // fails here too.
            EXPECT_EQ(refusalCode(answer), step.refusal);
            continue;
        }
        // The type of the answer tells the two kinds of success apart: a chair brings the game
        // server's address and a ticket, other places a CmLocationChangeOp.
        if (auto* seat = dynamic_cast<CmSrvInfo*>(answer.get())) {
            EXPECT_EQ(seat->chairId, step.newId);
            EXPECT_EQ(seat->m_srvAddress, platform::net::loopbackAddress());
            EXPECT_EQ(seat->srvPort, kGamedPort);
            // The ticket has to name both this player and this chair; one made out for another
            // chair would fail the last check.
            auto claim = k.verify(seat->m_ticket.utf8(), now());
            ASSERT_TRUE(claim);
            EXPECT_EQ(claim->userId, step.who->userId);
            EXPECT_FALSE(claim->nickname.empty());
            EXPECT_EQ(claim->chairId, step.newId);
            continue;
        }
        auto* moved = dynamic_cast<CmLocationChangeOp*>(answer.get());
        ASSERT_TRUE(moved) << answer->getClassName();
        EXPECT_EQ(moved->newLocationId, step.newId);
        EXPECT_EQ(moved->oldLocationId, step.oldId);
        if (step.newId == kRoom || step.newId == kSmallRoom) {
            // The room's chat ticket, as the chat server checks it: chair id / 10000 is the room.
            auto claim = k.verify(moved->m_chatTicket.utf8(), now());
            ASSERT_TRUE(claim);
            EXPECT_EQ(claim->userId, step.who->userId);
            EXPECT_FALSE(claim->nickname.empty());
            EXPECT_EQ(claim->chairId / 10000, step.newId);
        } else {
            // The area and the final leave (new ids 1 and 0) have no chat room, so they come
            // without a ticket.
            EXPECT_TRUE(moved->m_chatTicket.empty());
        }
    }
}

TEST_F(LobbyServerTest, AnswersOccupancyListsAndUserInformation)
{
    start();
    auto alice = player("alice");
    auto bob = player("bob_1");
    for (auto* c : {alice.get(), bob.get()}) {
        ASSERT_TRUE(c->move(1));
        ASSERT_TRUE(c->move(kRoom));
    }
    // Bob goes on to a chair while alice stays standing in the room, so the counts below differ
    // between room and table.
    ASSERT_TRUE(dynamic_cast<CmSrvInfo*>(bob->move(kTable1 + 2).get()));

    CmGetUserSizeFromLocationId sizes;
    const uint32_t places[] = {1, 10, kRoom, kSmallRoom, kTable0, kTable1, kTable1 + 2, 999};
    sizes.setLocations(places, 8);
    auto counts = alice->reply(alice->send(sizes));
    auto* c = dynamic_cast<CmGetUserSizeFromLocationIdOp*>(counts.get());
    ASSERT_TRUE(c);
    ASSERT_EQ(c->count, 8u);
    // A seated player still counts in the places above his chair: area 1, place 10 and kRoom each
    // show 2, while kTable1 and its chair show bob alone. The unknown place 999 counts 0 and does
    // not spoil the rest of the list.
    const uint32_t expected[] = {2, 2, 2, 0, 0, 1, 1, 0};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(c->locationIds[i], places[i]);
        EXPECT_EQ(c->userCount(i), expected[i]) << places[i];
    }

    CmGetOneUserIdFormLocations chairs;
    // Answers come back in the order asked, with 0 for an empty chair: bob's id stands between two
    // zeros.
    const uint32_t chairIds[] = {kTable1 + 1, kTable1 + 2, kTable1 + 3};
    chairs.setLocations(chairIds, 3);
    auto one = alice->reply(alice->send(chairs));
    auto* o = dynamic_cast<CmGetOneUserIdFormLocationsOp*>(one.get());
    ASSERT_TRUE(o);
    ASSERT_EQ(o->count, 3u);
    EXPECT_EQ(o->userId(0), 0u);
    EXPECT_EQ(o->userId(1), bob->userId);
    EXPECT_EQ(o->userId(2), 0u);

    CmGetUserIdsFormOneLocations page;
    page.locationId = kRoom;
    page.pageNo = 1;
    auto users = alice->reply(alice->send(page));
    auto* u = dynamic_cast<CmGetUserIdsFormOneLocationsOp*>(users.get());
    ASSERT_TRUE(u);
    EXPECT_EQ(u->locationId, kRoom);
    EXPECT_EQ(u->pageNo, 1u);
    ASSERT_EQ(u->count, 2u);
    // The order of ids on a page is not promised, so the smaller and the larger are compared
    // instead of the positions.
    EXPECT_EQ(std::min(u->userIds[0], u->userIds[1]), std::min(alice->userId, bob->userId));
    EXPECT_EQ(std::max(u->userIds[0], u->userIds[1]), std::max(alice->userId, bob->userId));

    // Two questions in one frame get one answer each, with the groups asked for.
    CmUserInfo askBob, askCarol;
    askBob.userId = bob->userId;
    askBob.infoMask = CmUserInfoOp::Base | CmUserInfoOp::Wealth | CmUserInfoOp::Group16;
    // The frame is built here and does not pass through send(), which would number the commands.
    // The two ids must differ, since reply() finds each answer by its id.
    askBob.requestId = 501;
    askCarol.userId = openStore()->findByName("carol")->id;
    askCarol.infoMask = CmUserInfoOp::Base | CmUserInfoOp::Group16;
    askCarol.requestId = 502;
    NzMessaging::CzMessage frame;
    frame.userId = alice->userId;
    frame.setCommand(askBob);
    frame.setCommand(askCarol);
    ASSERT_EQ(alice->sendMessage(frame), 0);
    auto bobInfo = alice->reply(501);
    auto carolInfo = alice->reply(502);
    auto* b = dynamic_cast<CmUserInfoOp*>(bobInfo.get());
    auto* k = dynamic_cast<CmUserInfoOp*>(carolInfo.get());
    ASSERT_TRUE(b && k);
    EXPECT_EQ(b->m_mask, askBob.infoMask);
    EXPECT_EQ(b->m_nikeName.utf8(), "bob_1");
    EXPECT_EQ(b->m_goldCredit, 10000u);
    // Bob sits at a table, hence waiting. Carol never logged in, yet her nickname is still
    // answered, with the offline state.
    EXPECT_EQ(b->m_group16, uint8_t(LobbyServer::kWaiting));
    EXPECT_EQ(k->m_nikeName.utf8(), "carol");
    EXPECT_EQ(k->m_group16, uint8_t(LobbyServer::kOffline));

    CmUserInfo nobody;
    nobody.userId = 777777;
    nobody.infoMask = CmUserInfoOp::Base;
    auto none = alice->reply(alice->send(nobody));
    auto* n = dynamic_cast<CmUserInfoOp*>(none.get());
    ASSERT_TRUE(n);
    // An unknown user is answered with an empty mask, not with a refusal.
    EXPECT_EQ(n->m_mask, 0u);
}

TEST_F(LobbyServerTest, QuickJoinPrefersATableWithPlayers)
{
    start();
    auto alice = player("alice");
    auto bob = player("bob_1");
    for (auto* c : {alice.get(), bob.get()}) {
        ASSERT_TRUE(c->move(1));
        ASSERT_TRUE(c->move(kRoom));
    }
    // Alice takes the third chair of kTable1 and leaves kTable0 empty, so a search that simply
    // took the first free chair of the room would land at the wrong table.
    ASSERT_TRUE(dynamic_cast<CmSrvInfo*>(alice->move(kTable1 + 3).get()));
    CmAutoEnterServiceLocation quick;
    quick.locationId = kRoom;
    quick.chairCount = 3;
    auto answer = bob->reply(bob->send(quick));
    auto* seat = dynamic_cast<CmSrvInfo*>(answer.get());
    ASSERT_TRUE(seat);
    EXPECT_EQ(seat->chairId, kTable1 + 1); // alice's table, its first free chair
    EXPECT_EQ(key().verify(seat->m_ticket.utf8(), now())->chairId, kTable1 + 1);

    // Bob is in kRoom, so quick join into another room is refused, and a table id is no room at
    // all. The command object can be reused because send() gives it a new request id each time.
    quick.locationId = kSmallRoom;
    EXPECT_EQ(refusalCode(bob->reply(bob->send(quick))), uint32_t(LobbyServer::kNotInRoom));
    quick.locationId = kTable0;
    EXPECT_EQ(refusalCode(bob->reply(bob->send(quick))), uint32_t(LobbyServer::kNoSuchPlace));
}

TEST_F(LobbyServerTest, PushesPresenceToTheOthersInTheRoom)
{
    start();
    auto alice = player("alice");
    auto bob = player("bob_1");
    auto carol = player("carol");
    // Both listeners are in their rooms before alice moves, so neither misses a push.
    ASSERT_TRUE(bob->move(kRoom));
    ASSERT_TRUE(carol->move(kSmallRoom));

    // Takes the next CmUserInfoOp bob receives, so each call must directly follow the move it
    // checks.
    auto expectPush = [&](const char* what, uint8_t state) {
        SCOPED_TRACE(what);
        auto push = bob->nextOf<CmUserInfoOp>(5000);
        ASSERT_TRUE(push);
        EXPECT_EQ(push->m_userId, alice->userId);
        EXPECT_EQ(push->m_nikeName.utf8(), "alice");
        EXPECT_EQ(push->m_group16, state);
    };
    ASSERT_TRUE(alice->move(kRoom));
    expectPush("enters", LobbyServer::kOnline);
    ASSERT_TRUE(alice->move(kTable0 + 1));
    expectPush("sits", LobbyServer::kWaiting);
    // No leave command is sent: the closed connection alone must make the server report her
    // offline.
    alice->disconnect();
    expectPush("goes", LobbyServer::kOffline);
    // Nobody in another room heard of it.
    EXPECT_FALSE(carol->nextOf<CmUserInfoOp>(200));
}

}

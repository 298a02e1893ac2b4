// What a hostile or broken client gets from lobbyd: garbage, oversized frames,
// commands before the login, a forged user id in the frame header, and a storm
// of logins; the server keeps serving everyone else.
#include "LobbyFixture.h"

#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"

#include <ctime>
#include <thread>

namespace {

using lobbyd::LobbyServer;

class LobbyHostileTest : public LobbyFixture {};

TEST_F(LobbyHostileTest, BrokenInputClosesOnlyItsOwnConnection)
{
    start();
    auto bystander = player("carol");
    ASSERT_TRUE(bystander->move(kRoom));

    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Row rows[] = {
        {"garbage", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1', '\r', '\n', '\r', '\n'}},
        // Marker, type, then a length of 64 MiB.
        {"oversized frame", {0xAB, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto c = client();
        ASSERT_EQ(c->sendRaw(row.bytes), 0);
        EXPECT_TRUE(c->waitClosed());
    }
    // A command nobody knows, before a login, closes the connection unanswered.
    {
        auto c = client();
        ASSERT_EQ(c->sendRaw({0xAB, 0x01, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEF, 0xBE, 0xAD, 0xDE, 0xDE, 0x02, 0x00,
                              0x00, 0x00, 0x00}),
                  0);
        EXPECT_FALSE(c->next(200));
        EXPECT_TRUE(c->waitClosed());
    }
    // Commands before a login are not answered: the connection goes.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        auto c = client();
        CmLocationChange move;
        move.locationId = kRoom;
        CmUserInfo ask;
        ask.userId = bystander->userId;
        ask.infoMask = CmUserInfoOp::Base;
        CmAutoEnterServiceLocation quick;
        quick.locationId = kRoom;
        NzMessaging::CzCommand* commands[] = {&move, &ask, &quick};
        c->send(*commands[kind], bystander->userId); // even naming a real user in the header
        EXPECT_TRUE(c->waitClosed());
    }
    // The bystander was never disturbed.
    CmGetUserSizeFromLocationId sizes;
    const uint32_t room[] = {kRoom};
    sizes.setLocations(room, 1);
    auto counts = bystander->reply(bystander->send(sizes));
    auto* c = dynamic_cast<CmGetUserSizeFromLocationIdOp*>(counts.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->userCount(0), 1u);
}

TEST_F(LobbyHostileTest, AForgedHeaderUserIdActsAsTheConnectionsOwnUser)
{
    start();
    auto alice = player("alice");
    auto bob = player("bob_1");
    ASSERT_TRUE(alice->move(kRoom));
    // Bob claims to be alice in the header: the move is bob's.
    CmLocationChange move;
    move.locationId = kTable0 + 1;
    ASSERT_TRUE(bob->move(kRoom));
    auto seat = bob->reply(bob->send(move, alice->userId));
    auto* info = dynamic_cast<CmSrvInfo*>(seat.get());
    ASSERT_TRUE(info);
    auto claim = key().verify(info->m_ticket.utf8(), static_cast<uint64_t>(std::time(nullptr)));
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->userId, bob->userId);
    CmGetOneUserIdFormLocations who;
    const uint32_t chair[] = {kTable0 + 1};
    who.setLocations(chair, 1);
    auto one = alice->reply(alice->send(who));
    EXPECT_EQ(dynamic_cast<CmGetOneUserIdFormLocationsOp*>(one.get())->userId(0), bob->userId);
    // A login command on a logged-in connection changes nothing.
    CmLogin again;
    again.userName = NzFoundation::CzString("alice");
    again.password = NzFoundation::CzString(password());
    EXPECT_EQ(refusalCode(bob->reply(bob->send(again))), uint32_t(LobbyServer::kBadLogin));
}

TEST_F(LobbyHostileTest, RepeatedWrongPasswordsCloseTheConnection)
{
    start();
    auto c = client();
    // Each guess comes after the wait that wrong passwords impose.
    auto now = lobbyd::GuessLimiter::Clock::now();
    for (int i = 0; i < 5; ++i) {
        now += std::chrono::minutes(1) + std::chrono::seconds(1);
        m_server->guesses().setNow(now);
        uint32_t refusal = 0;
        EXPECT_EQ(c->login("alice", "wrongpass", &refusal), 0u);
        EXPECT_EQ(refusal, uint32_t(LobbyServer::kBadLogin));
    }
    EXPECT_TRUE(c->waitClosed());
}

TEST_F(LobbyHostileTest, ALoginStormIsServedAndOthersAreStillAnswered)
{
    start();
    auto store = openStore();
    constexpr int kUsers = 120;
    for (int i = 0; i < kUsers; ++i)
        ASSERT_EQ(store->create("storm" + std::to_string(i), password(), lobbyd::HashCost::minimal()),
                  lobbyd::AccountStore::CreateResult::Created);
    auto bystander = player("carol");

    // Each from an address of its own, as players of a storm are.
    std::vector<std::unique_ptr<LobbyTestClient>> clients;
    for (int i = 0; i < kUsers; ++i) {
        clients.push_back(std::make_unique<LobbyTestClient>(m_port));
        ASSERT_TRUE(clients.back()->connectFrom(0x7F010001 + i));
    }
    // Every login is sent before any answer is read; every third one is wrong.
    std::vector<uint32_t> requests;
    for (int i = 0; i < kUsers; ++i) {
        CmLogin login;
        login.userName = NzFoundation::CzString(("storm" + std::to_string(i)).c_str());
        login.password = NzFoundation::CzString(i % 3 == 0 ? "wrongpass" : password());
        requests.push_back(clients[i]->send(login, 0));
    }
    // The bystander's questions are answered meanwhile.
    CmUserInfo ask;
    ask.userId = bystander->userId;
    ask.infoMask = CmUserInfoOp::Base;
    EXPECT_TRUE(bystander->reply(bystander->send(ask), 10000));
    int accepted = 0, refused = 0;
    for (int i = 0; i < kUsers; ++i) {
        auto answer = clients[i]->reply(requests[i], 30000);
        ASSERT_TRUE(answer) << i;
        if (dynamic_cast<CmLoginOp*>(answer.get()))
            ++accepted;
        else if (refusalCode(answer) == LobbyServer::kBadLogin && i % 3 == 0)
            ++refused;
    }
    EXPECT_EQ(accepted, kUsers - kUsers / 3);
    EXPECT_EQ(refused, kUsers / 3);
}

}

// The game servers' links to lobbyd: what proves a link, several game servers
// of one game, and a link catching up on a backlog of hand reports.
#include "LobbyFixture.h"

#include "servers/common/LinkCommands.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CommonCommands.h"

#include <ctime>
#include <functional>
#include <set>

namespace {

using lobbyd::LobbyServer;

class LobbyLinkTest : public LobbyFixture {
protected:
    // The challenge the lobby server gives a hello without a proof; empty when none.
    static std::string challengeOf(LobbyTestClient& c, const std::string& source)
    {
        CmLinkHello hello;
        hello.source = NzFoundation::CzString(source.c_str());
        auto answer = c.reply(c.send(hello, 0), 5000);
        auto* challenge = dynamic_cast<CmLinkChallenge*>(answer.get());
        return challenge ? challenge->challenge.utf8() : std::string();
    }
    static NzMessaging::CzCommandPtr helloWith(LobbyTestClient& c, const std::string& source, const std::string& proof)
    {
        CmLinkHello hello;
        hello.source = NzFoundation::CzString(source.c_str());
        hello.proof = NzFoundation::CzString(proof.c_str());
        return c.reply(c.send(hello, 0), 5000);
    }
    static bool acknowledged(LobbyTestClient& link, uint64_t number, int64_t delta, uint32_t user)
    {
        CmLinkHandReport report;
        report.number = number;
        report.seats = {{user, delta, 0}};
        auto ack = link.reply(link.send(report, 0), 5000);
        return dynamic_cast<CmLinkHandAck*>(ack.get()) != nullptr;
    }
};

// The real game server's hello is recorded and played back, on a connection
// of its own: refused, and the forged report behind it applies nothing.
TEST_F(LobbyLinkTest, ARecordedHelloProvesNothingOnAnotherConnection)
{
    start();
    auto alice = player("alice");
    const std::string source = "lord@127.0.0.1:7101";
    auto real = client();
    const std::string challenge = challengeOf(*real, source);
    ASSERT_FALSE(challenge.empty());
    const std::string recorded = linkProof(key(), source, challenge);
    ASSERT_TRUE(dynamic_cast<CmLinkWelcome*>(helloWith(*real, source, recorded).get()));

    uint8_t otherBytes[servers::TicketKey::kSize] = {9, 9, 9};
    const servers::TicketKey otherKey = servers::TicketKey::fromBytes(otherBytes);
    const std::string userZeroTicket = key().issue(0, "", 0, static_cast<uint64_t>(std::time(nullptr)) + 60);
    struct Row {
        const char* name;
        bool askFirst; // the replaying connection asks for a challenge of its own
        std::function<std::string(const std::string& challenge)> proof;
    };
    const Row rows[] = {
        {"the recorded hello as it was", false, [&](const std::string&) { return recorded; }},
        {"the recorded proof after a challenge of its own", true, [&](const std::string&) { return recorded; }},
        {"a ticket for user 0", false, [&](const std::string&) { return userZeroTicket; }},
        {"a ticket for user 0 after a challenge", true, [&](const std::string&) { return userZeroTicket; }},
        {"its challenge signed with another key", true,
         [&](const std::string& mine) { return linkProof(otherKey, source, mine); }},
        {"its challenge signed for another source", true,
         [&](const std::string& mine) { return linkProof(key(), "lord@127.0.0.1:7999", mine); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto replay = client();
        std::string mine;
        if (row.askFirst) {
            mine = challengeOf(*replay, source);
            ASSERT_FALSE(mine.empty());
            EXPECT_NE(mine, challenge);
        }
        EXPECT_FALSE(dynamic_cast<CmLinkWelcome*>(helloWith(*replay, source, row.proof(mine)).get()));
        EXPECT_FALSE(acknowledged(*replay, 900, 1000000, alice->userId));
        EXPECT_TRUE(replay->waitClosed(5000));
    }
    EXPECT_EQ(openStore()->findById(alice->userId)->wealth, lobbyd::AccountStore::kStartWealth);
    // The real link is still the game server's.
    EXPECT_TRUE(acknowledged(*real, 1, 5, alice->userId));
    EXPECT_EQ(openStore()->findById(alice->userId)->wealth, lobbyd::AccountStore::kStartWealth + 5);
}

// A challenge is used up by the proof that answers it: the same proof sent
// again on the same connection, once linked, is refused and ends the link.
TEST_F(LobbyLinkTest, AChallengeIsGoodForOneProofOnTheSameConnection)
{
    start();
    const std::string source = "lord@127.0.0.1:7101";
    auto link = client();
    const std::string challenge = challengeOf(*link, source);
    ASSERT_FALSE(challenge.empty());
    const std::string proof = linkProof(key(), source, challenge);
    ASSERT_TRUE(dynamic_cast<CmLinkWelcome*>(helloWith(*link, source, proof).get()));
    EXPECT_FALSE(dynamic_cast<CmLinkWelcome*>(helloWith(*link, source, proof).get()));
    EXPECT_TRUE(link->waitClosed(5000));
}

// Two game servers serve landlord: both links stay, and each table is handed
// to one of them, the same one for every chair of the table.
TEST_F(LobbyLinkTest, SeveralGameServersOfOneGameKeepTheirLinksAndShareTheTables)
{
    m_gamedEndpoints.clear(); // addresses come from the links alone
    m_config.requireLink = true;
    start();
    auto first = link("lord@127.0.0.1:7201");
    auto second = link("lord@127.0.0.1:7202");
    ASSERT_TRUE(first && second);
    std::map<std::string, std::unique_ptr<LobbyTestClient>> players;
    uint16_t portOf[2] = {};
    const uint32_t chairs[][2] = {{kTable0 + 1, kTable0 + 2}, {kTable1 + 1, kTable1 + 2}};
    const char* names[][2] = {{"alice", "bob_1"}, {"carol", nullptr}};
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 2; ++i) {
            if (!names[t][i])
                continue;
            auto& p = players[names[t][i]] = player(names[t][i]);
            ASSERT_TRUE(p->move(kRoom));
            auto answer = p->move(chairs[t][i]);
            auto* seat = dynamic_cast<CmSrvInfo*>(answer.get());
            ASSERT_TRUE(seat) << names[t][i];
            if (i == 0)
                portOf[t] = seat->srvPort;
            else
                EXPECT_EQ(seat->srvPort, portOf[t]) << "one table, two game servers";
        }
    EXPECT_EQ(std::set<uint16_t>({portOf[0], portOf[1]}), std::set<uint16_t>({7201, 7202}));
    // Neither link was dropped for the other: both still have their reports taken.
    EXPECT_TRUE(acknowledged(*first, 1, 1, players["alice"]->userId));
    EXPECT_TRUE(acknowledged(*second, 1, 1, players["carol"]->userId));
}

// A game server back from a lost link sends its backlog at once: the link has
// its own frame budget, not a player's, and is not cut.
TEST_F(LobbyLinkTest, ALinkCatchingUpIsNotCutByThePlayersFrameCap)
{
    m_config.maxFramesPerSecond = 50;
    start();
    auto alice = player("alice");
    auto lord = link("lord@127.0.0.1:7101");
    ASSERT_TRUE(lord);
    constexpr uint64_t kBacklog = 300;
    for (uint64_t n = 1; n <= kBacklog; ++n) {
        CmLinkHandReport report;
        report.number = n;
        report.seats = {{alice->userId, 1, 0}};
        ASSERT_NE(lord->send(report, 0), 0u);
    }
    uint64_t last = 0;
    while (last < kBacklog) {
        auto ack = lord->nextOf<CmLinkHandAck>(5000);
        ASSERT_TRUE(ack) << "the link was cut after " << last << " reports";
        last = ack->number;
    }
    EXPECT_EQ(openStore()->findById(alice->userId)->wealth, lobbyd::AccountStore::kStartWealth + int64_t(kBacklog));
}

}

// A hand the mahjong game server reports from a match table moves its
// players' stages on: the round's winner to the next round, the others out;
// a drawn hand, a hand at another room's table and a report sent again move
// nothing. The player online hears of his new stage at once.
#include "LobbyFixture.h"
#include "MahjongTestClient.h"

#include "LinkedGamed.h"

#include "servers/common/LinkCommands.h"
#include "servers/common/MatchRounds.h"

#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"

#include <algorithm>
#include <chrono>

#include <ctime>

namespace {

using servers::RoundResult;

class LobbyMatchRoundsTest : public LobbyFixture {
protected:
    static constexpr uint32_t kMatchChair = 3050001; // room 305, its first table
    static constexpr uint32_t kLordChair = kTable1 + 1;

    void SetUp() override
    {
        LobbyFixture::SetUp();
        // The match zone beside the fixture's landlord rooms.
        m_dir.write("LocationCfg/room_mj.xml", R"(<config><locations>
          <location attribute="table" name="桌" count="2"><location attribute="chair" capacity="1" count="4"/></location>
          </locations></config>)");
        const std::string match = m_dir.write("LocationCfg/match.xml", R"(<config><locations>
          <location attribute="MJ" name="麻将" ids="3" count="1">
            <location attribute="zone" name="比赛" ids="30" count="1" serviceType="6">
              <location attribute="room" name="比赛5" ids="305" count="1"><location url="LocationCfg\room_mj.xml" ids="305" count="1"/></location>
            </location></location></locations></config>)");
        ASSERT_TRUE(m_tree.load(match.c_str(), m_dir.path().string()));
        m_matchTree = match;
        CgLocationInfo chair;
        ASSERT_TRUE(m_tree.getInfo(kMatchChair, chair));
        ASSERT_TRUE(chair.isKind(u"chair"));
    }

    std::unique_ptr<LobbyTestClient> link()
    {
        auto c = LobbyFixture::link("mahjong@127.0.0.1:7102");
        EXPECT_TRUE(c);
        return c;
    }
    static void report(LobbyTestClient& link, uint64_t number, std::vector<CmLinkHandReport::Seat> seats)
    {
        CmLinkHandReport r;
        r.number = number;
        r.seats = std::move(seats);
        auto ack = link.reply(link.send(r, 0));
        ASSERT_TRUE(dynamic_cast<CmLinkHandAck*>(ack.get()));
    }
    uint32_t stageOf(uint32_t userId) { return openStore()->matchStage(userId); }

    // The game server goes before the lobby server it is linked to.
    void TearDown() override
    {
        m_gamed.stop();
        LobbyFixture::TearDown();
    }

    std::string m_matchTree;
    LinkedGamed m_gamed;
};

TEST_F(LobbyMatchRoundsTest, AMatchHandMovesItsPlayersStagesOnce)
{
    start();
    auto alice = player("alice");
    auto bob = player("bob_1");
    auto carol = player("carol");
    {
        auto store = openStore();
        ASSERT_TRUE(store->setMatchStage(alice->userId, 1));
        ASSERT_TRUE(store->setMatchStage(bob->userId, 3));
        ASSERT_TRUE(store->setMatchStage(carol->userId, 5));
    }
    auto mahjong = link();
    const auto won = static_cast<uint8_t>(RoundResult::Won), lost = static_cast<uint8_t>(RoundResult::Lost);

    // A drawn hand at the match table: nobody moves.
    report(*mahjong, 1, {{alice->userId, 0, 10, kMatchChair, 0}, {bob->userId, 0, 10, kMatchChair + 1, 0}});
    EXPECT_EQ(stageOf(alice->userId), 1u);
    EXPECT_EQ(stageOf(bob->userId), 3u);

    // Alice wins round 1, Bob loses round 2; Carol's landlord hand is no round.
    report(*mahjong, 2,
           {{alice->userId, 40, 10, kMatchChair, won}, {bob->userId, -40, 10, kMatchChair + 1, lost},
            {carol->userId, 30, 10, kLordChair, won}});
    EXPECT_EQ(stageOf(alice->userId), 3u);
    EXPECT_EQ(stageOf(bob->userId), 4u);
    EXPECT_EQ(stageOf(carol->userId), 5u);

    // Alice's lobby hears her new stage (the items group, entry 101).
    bool heard = false;
    while (auto push = alice->nextOf<CmUserInfoOp>(5000)) {
        if (push->m_userId == alice->userId && (push->m_mask & CmUserInfoOp::Items)) {
            ASSERT_EQ(push->m_itemCount, 1u);
            EXPECT_EQ(push->m_items[0][0], 101u);
            EXPECT_EQ(push->m_items[1][0], 3u);
            heard = true;
            break;
        }
    }
    EXPECT_TRUE(heard);

    // The same report again (a link that lost the acknowledgement) moves nothing.
    report(*mahjong, 2,
           {{alice->userId, 40, 10, kMatchChair, won}, {bob->userId, -40, 10, kMatchChair + 1, lost}});
    EXPECT_EQ(stageOf(alice->userId), 3u);
    EXPECT_EQ(stageOf(bob->userId), 4u);

    // Bob, knocked out, stays out whatever his next table says.
    report(*mahjong, 3, {{bob->userId, 40, 10, kMatchChair + 1, won}});
    EXPECT_EQ(stageOf(bob->userId), 4u);
}

// The real mahjong game server at a match table: the player is seated by
// the lobby, the server's players fill the table, the hand is played out, and
// the player's stage follows his score against the table's best.
TEST_F(LobbyMatchRoundsTest, TheMahjongServerReportsTheRoundAndTheStageFollows)
{
    m_config.requireLink = true;
    start();
    gamed::ServerConfig config = LinkedGamed::config("mahjong", 4321);
    config.nextHandDelayMs = 60000; // one hand
    config.maxFramesPerSecond = 5000;
    ASSERT_TRUE(m_gamed.start(config, key(), m_matchTree, m_port));

    auto alice = player("alice");
    ASSERT_TRUE(openStore()->setMatchStage(alice->userId, 1));
    ASSERT_TRUE(alice->move(305));
    // The match seats her once the game server's link is up.
    std::unique_ptr<CmSrvInfo, NzMessaging::CzCommandReleaser> seat;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!seat && std::chrono::steady_clock::now() < deadline) {
        NzMessaging::CzCommandPtr answer = alice->move(kMatchChair);
        if (dynamic_cast<CmSrvInfo*>(answer.get()))
            seat.reset(static_cast<CmSrvInfo*>(answer.release()));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(seat);
    ASSERT_EQ(seat->chairId / 10000, 305u);

    MahjongTestClient table(m_gamed.port(), alice->userId, key());
    ASSERT_TRUE(table.connect());
    table.joinAs(seat->chairId, (seat->chairId % 10000 - 1) % 4, seat->m_ticket.utf8());
    ASSERT_TRUE(table.pollUntil([&] { return table.recordLists >= 1 && !table.lastScores.empty(); }, 60000));

    // What the round made of her, from the hand's scores as she saw them.
    const auto mine = std::find(table.lastScorePlayers.begin(), table.lastScorePlayers.end(), alice->userId);
    ASSERT_NE(mine, table.lastScorePlayers.end());
    const int64_t own = table.lastScores[static_cast<size_t>(mine - table.lastScorePlayers.begin())];
    const int64_t best = *std::max_element(table.lastScores.begin(), table.lastScores.end());
    const uint32_t expected = best <= 0 ? 1u : own == best ? 3u : 2u;
    uint32_t heard = 1;
    while (heard != expected) {
        auto push = alice->nextOf<CmUserInfoOp>(10000);
        if (!push)
            break;
        if (push->m_userId == alice->userId && (push->m_mask & CmUserInfoOp::Items) && push->m_itemCount == 1)
            heard = push->m_items[1][0];
    }
    EXPECT_EQ(heard, expected) << "scores seen: own " << own << ", best " << best;
    EXPECT_EQ(stageOf(alice->userId), expected);
}

}

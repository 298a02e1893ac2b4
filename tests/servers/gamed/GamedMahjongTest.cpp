// Mahjong tables against a real gamed on loopback, with scripted players.
#include "GamedTestFixture.h"
#include "LobbyTreeFiles.h"
#include "MahjongTestClient.h"
#include "TempFolder.h"

#include "servers/gamed/GameServer.h"
#include "servers/gamed/TableGame.h"

#include "foundation/commands/CommonCommands.h"
#include "pavilion/commands/MjPlayCommands.h"
#include "pavilion/commands/MjRequestCommands.h"
#include "pavilion/commands/MjStartCommands.h"
#include "pavilion/rules/CgMjGameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <numeric>
#include <thread>

namespace {

constexpr int kTimeoutMs = 30000;
constexpr uint32_t kRefused = gamed::GameServer::kNoticeRefused;

using Players = std::vector<MahjongTestClient*>;

int refusals(const MahjongTestClient& c)
{
    return static_cast<int>(std::count(c.notices.begin(), c.notices.end(), kRefused));
}

int handsEnded(const MahjongTestClient& c)
{
    return static_cast<int>(c.wins.size()) + c.drawnGames;
}

class GamedMahjongTest : public gamedtest::GamedTest {
protected:
    void start(gamed::ServerConfig config)
    {
        if (config.seed == 0)
            config.seed = 4321;
        config.maxFramesPerSecond = 5000;
        GamedTest::start(config, "mahjong");
    }

    void TearDown() override
    {
        m_players.clear();
        GamedTest::TearDown();
    }

    MahjongTestClient* player(uint32_t userId, uint32_t table, uint32_t seat)
    {
        m_players.push_back(GamedTest::player<MahjongTestClient>(userId, table, seat));
        return m_players.back().get();
    }

    Players fullTable(uint32_t table, uint32_t firstUser)
    {
        Players p;
        for (uint32_t s = 0; s < 4; ++s)
            p.push_back(player(firstUser + s, table, s));
        return p;
    }

    static bool pollAll(const Players& players, const std::function<bool()>& done, int timeoutMs = kTimeoutMs)
    {
        return GamedTest::pollAll(players, done, timeoutMs);
    }

    std::vector<std::unique_ptr<MahjongTestClient>> m_players;
};

// Every player saw the same results, with scores that add up to zero.
void expectSameResults(const Players& players)
{
    for (MahjongTestClient* p : players) {
        SCOPED_TRACE(p->userId());
        EXPECT_EQ(p->wins.size(), players.front()->wins.size());
        EXPECT_EQ(p->drawnGames, players.front()->drawnGames);
        EXPECT_EQ(p->lastScores, players.front()->lastScores);
        EXPECT_EQ(std::accumulate(p->lastScores.begin(), p->lastScores.end(), int64_t(0)), 0);
        EXPECT_EQ(p->leaks, 0);
        EXPECT_EQ(p->badOffers, 0);
    }
}

}

TEST_F(GamedMahjongTest, FourPlayersPlayToAWinWithScoresByTheWinRule)
{
    start(fullTableConfig());
    Players p = fullTable(1, 101);
    ASSERT_TRUE(pollAll(p, [&] {
        return std::all_of(p.begin(), p.end(), [](auto* c) { return !c->wins.empty() && c->recordLists >= handsEnded(*c); });
    }));
    expectSameResults(p);
    for (MahjongTestClient* c : p) {
        SCOPED_TRACE(c->userId());
        EXPECT_EQ(c->joinAnswers, 1);
        EXPECT_GE(c->verifyRequests, 1);
        EXPECT_EQ(refusals(*c), 0);
        EXPECT_EQ(c->showOthers, handsEnded(*c));
    }
    // Nobody doubled: the winner takes 10 x the rule's multiplier from each of three.
    const MahjongTestClient::Win& win = p[0]->wins.back();
    auto at = std::find(p[0]->lastScorePlayers.begin(), p[0]->lastScorePlayers.end(), win.winner);
    ASSERT_NE(at, p[0]->lastScorePlayers.end());
    int64_t gain = p[0]->lastScores[static_cast<size_t>(at - p[0]->lastScorePlayers.begin())];
    EXPECT_EQ(gain, 30 * int64_t(pavilion::CgMjGameState::multiplierOf(win.rule)));
}

TEST_F(GamedMahjongTest, AHandWithoutWinsEndsDrawnWhenTheWallRunsOut)
{
    start(fullTableConfig());
    Players p = fullTable(2, 201);
    for (MahjongTestClient* c : p) {
        c->mayWin = false;
        c->mayKong = false;
        c->peng = MahjongTestClient::Peng::Never;
    }
    ASSERT_TRUE(pollAll(p, [&] { return std::all_of(p.begin(), p.end(), [](auto* c) { return c->recordLists >= 1; }); }));
    expectSameResults(p);
    for (MahjongTestClient* c : p) {
        SCOPED_TRACE(c->userId());
        EXPECT_EQ(c->drawnGames, 1);
        EXPECT_EQ(c->lastScores, std::vector<int64_t>(4, 0));
        // Every tile but the deal, the indicator's stack and the places
        // between the indicator and the break was drawn.
        EXPECT_EQ(c->draws, 136 - 53 - 2 - (2 * c->wall().throw3() - 2));
        EXPECT_EQ(refusals(*c), 0);
    }
}

TEST_F(GamedMahjongTest, ClaimsGoOnlyToTheSeatThatCanMakeThemAndRogueClaimsAreRefused)
{
    start(fullTableConfig());
    Players p = fullTable(3, 301);
    for (MahjongTestClient* c : p) {
        c->mayWin = false;
        c->peng = MahjongTestClient::Peng::Always;
    }
    MahjongTestClient* rogue = p[3];
    rogue->rogueClaims = true;
    ASSERT_TRUE(pollAll(p, [&] { return std::all_of(p.begin(), p.end(), [](auto* c) { return c->recordLists >= 1; }); }));
    expectSameResults(p);
    int offers = 0;
    for (MahjongTestClient* c : p)
        offers += c->offers;
    EXPECT_GT(offers, 0);
    EXPECT_GT(p[0]->pengs, 0);
    EXPECT_GT(rogue->rogueClaimsSent, 0);
    EXPECT_GT(refusals(*rogue), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(refusals(*p[static_cast<size_t>(i)]), 0);
}

TEST_F(GamedMahjongTest, AConcealedKongIsNeverShownToTheOthers)
{
    start(fullTableConfig());
    Players p = fullTable(4, 401);
    for (MahjongTestClient* c : p)
        c->mayWin = false; // longer hands, more kongs
    auto kongs = [&] {
        int n = 0;
        for (auto* c : p)
            n += c->ownConcealedKongs;
        return n;
    };
    ASSERT_TRUE(pollAll(p, [&] {
        return kongs() > 0 && std::all_of(p.begin(), p.end(), [](auto* c) { return !c->handRunning(); });
    }, 60000));
    for (MahjongTestClient* c : p) {
        SCOPED_TRACE(c->userId());
        EXPECT_EQ(c->leaks, 0);
        EXPECT_EQ(c->otherConcealedKongs, kongs() - c->ownConcealedKongs);
    }
}

TEST_F(GamedMahjongTest, APlayerWhoDropsIsPlayedForAndComesBackFromTheSnapshot)
{
    gamed::ServerConfig config = fullTableConfig();
    config.botActMs = 150; // the absent seat plays slowly enough to come back mid-hand
    start(config);
    Players p = fullTable(5, 501);
    MahjongTestClient* b = p[1];
    ASSERT_TRUE(pollAll(p, [&] { return b->handRunning() && b->discards >= 6; }));
    b->disconnect();
    Players rest{p[0], p[2], p[3]};
    int before = p[0]->discards;
    ASSERT_TRUE(pollAll(rest, [&] { return p[0]->discards >= before + 2 || !p[0]->handRunning(); }));
    ASSERT_TRUE(p[0]->handRunning()) << "the hand ended before the player could return";

    MahjongTestClient* back = player(502, 5, 1);
    Players all{back, p[0], p[2], p[3]};
    ASSERT_TRUE(pollAll(all, [&] { return back->snapshots >= 1; }));
    EXPECT_EQ(back->needReconnects, 1);
    EXPECT_EQ(back->reconnectOps, 1);
    EXPECT_EQ(back->joinReplies, 0); // the seat was still its own
    size_t sets = back->hand().sets.size();
    uint32_t held = back->lastSnapshotTiles + 3 * static_cast<uint32_t>(sets);
    EXPECT_TRUE(held == 13 || held == 14) << held;
    ASSERT_TRUE(pollAll(all, [&] { return back->recordLists >= 1 && p[0]->recordLists >= 1; }));
    EXPECT_EQ(back->leaks, 0);
    EXPECT_EQ(back->lastScores, p[0]->lastScores);
    EXPECT_EQ(refusals(*back), 0);
}

TEST_F(GamedMahjongTest, AReturningPlayersSnapshotShowsEveryMeldAndTheWallAsTheTableHasThem)
{
    start(fullTableConfig());
    // The returning player sees the tile of his own concealed kong, never
    // that of another's.
    struct Case {
        const char* name;
        bool kongsOwnerReturns;
        uint32_t table;
    };
    const Case cases[] = {{"another seat returns", false, 6}, {"the kong's own seat returns", true, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Players p = fullTable(c.table, c.table * 100 + 1);
        for (MahjongTestClient* player : p)
            player->mayWin = false; // longer hands, more kongs
        int kongSeat = -1;
        auto findConcealedKong = [&] {
            for (size_t s = 0; s < p.size() && kongSeat < 0; ++s)
                for (const pavilion::CgMjLaidSet& set : p[s]->hand().sets)
                    if (set.kind == pavilion::MjSetKind::ConcealedKong && p[s]->handRunning())
                        kongSeat = static_cast<int>(s);
        };
        // Which seat holds its turn: with the kong's own player coming back,
        // the kong's player plays on until another seat's turn.
        auto turnSeat = [&] {
            for (size_t s = 0; s < p.size(); ++s)
                if (p[s]->holding() && !(c.kongsOwnerReturns && static_cast<int>(s) == kongSeat))
                    return static_cast<int>(s);
            return -1;
        };
        // Once a concealed kong is down, nobody takes a turn: the table stops on
        // the next seat to move, with every seat having heard the same moves.
        ASSERT_TRUE(pollAll(p, [&] {
            if (kongSeat < 0)
                findConcealedKong();
            if (kongSeat >= 0)
                for (size_t s = 0; s < p.size(); ++s)
                    p[s]->holdTurn = !(c.kongsOwnerReturns && static_cast<int>(s) == kongSeat);
            return kongSeat >= 0 && turnSeat() >= 0 &&
                   std::all_of(p.begin(), p.end(), [&](auto* x) { return x->tableEvents == p[0]->tableEvents; });
        }, 60000));
        const int turn = turnSeat();
        int away = 0;
        if (c.kongsOwnerReturns)
            away = kongSeat;
        else
            while (away == kongSeat || away == turn)
                ++away;
        SCOPED_TRACE(testing::Message() << "kong seat " << kongSeat << ", turn seat " << turn << ", away " << away);

        MahjongTestClient* gone = p[static_cast<size_t>(away)];
        gone->disconnect();
        MahjongTestClient* back = player(gone->userId(), c.table, static_cast<uint32_t>(away));
        back->holdTurn = true;
        Players all = p;
        all[static_cast<size_t>(away)] = back;
        ASSERT_TRUE(pollAll(all, [&] { return back->snapshots >= 1; }));

        // Each seat's melds as its own player laid them; another seat's concealed
        // kong shows its kind but not its tile.
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(testing::Message() << "seat " << s);
            const auto& sets = p[static_cast<size_t>(s)]->hand().sets;
            for (size_t k = 0; k < 4; ++k) {
                uint8_t kind = static_cast<uint8_t>(pavilion::MjSetKind::None);
                uint8_t tile = pavilion::CgMjTile::kNone;
                if (k < sets.size()) {
                    kind = static_cast<uint8_t>(sets[k].kind);
                    bool hidden = sets[k].kind == pavilion::MjSetKind::ConcealedKong && s != away;
                    tile = hidden ? pavilion::CgMjTile::kNone : sets[k].tile;
                }
                EXPECT_EQ(back->lastSnapshotSets[8 * s + 2 * k], kind) << "set " << k;
                EXPECT_EQ(back->lastSnapshotSets[8 * s + 2 * k + 1], tile) << "set " << k;
            }
        }
        // The wall comes back as the seats at the table see it.
        const pavilion::CgMjWall& seen = p[static_cast<size_t>(turn)]->wall();
        EXPECT_GE(seen.takenFromEnd(), 1u);
        EXPECT_EQ(back->wall().takenFromStart(), seen.takenFromStart());
        EXPECT_EQ(back->wall().takenFromEnd(), seen.takenFromEnd());
        EXPECT_EQ(back->wall().isThereHaveCardToDeliver(), seen.isThereHaveCardToDeliver());

        // The hand plays out with the returned player in it.
        std::vector<int> scored;
        for (MahjongTestClient* x : all) {
            x->holdTurn = false;
            scored.push_back(x->recordLists);
        }
        ASSERT_TRUE(pollAll(all, [&] {
            for (size_t s = 0; s < all.size(); ++s)
                if (all[s]->recordLists <= scored[s])
                    return false;
            return true;
        }));
        EXPECT_EQ(back->leaks, 0);
        EXPECT_EQ(back->lastScores, p[static_cast<size_t>(turn)]->lastScores);
        EXPECT_EQ(refusals(*back), 0);
    }
}

TEST_F(GamedMahjongTest, TheFirstHandsDealerMaySit)
{
    start(fullTableConfig());
    Players p = fullTable(8, 801);
    MahjongTestClient* dealer = p[0];
    // The dealer sits as soon as the first hand begins, passes on the pull back, then plays on.
    dealer->autoPlay = false;
    bool sat = false;
    dealer->onCommand = [&](NzMessaging::CzCommand& c) {
        if (!sat && dynamic_cast<CmMJDoubleWeightBegin*>(&c)) {
            sat = true;
            CmMJDoubleWeight sit;
            dealer->send(sit);
        }
        auto* op = dynamic_cast<CmMJDoubleWeightOp*>(&c);
        if (op && op->m_playerId == dealer->userId() && op->m_canContinue == 1) {
            CmMJGiveUpDoubleWeight pass;
            dealer->send(pass);
        }
        if (dynamic_cast<CmMJDoubleWeightEnd*>(&c))
            dealer->autoPlay = true;
    };
    std::vector<std::pair<uint32_t, uint8_t>> choices; // player, choice, as a rival saw them
    p[2]->onCommand = [&](NzMessaging::CzCommand& c) {
        if (auto* op = dynamic_cast<CmMJDoubleWeightOp*>(&c))
            choices.emplace_back(op->m_playerId, op->m_doubleWeightType);
    };
    ASSERT_TRUE(pollAll(p, [&] { return p[2]->recordLists >= 1; }));
    EXPECT_EQ(dealer->userId(), 801u);
    EXPECT_EQ(refusals(*dealer), 0);
    EXPECT_NE(std::find(choices.begin(), choices.end(), std::make_pair(801u, uint8_t(0))), choices.end());
}

TEST_F(GamedMahjongTest, SomeoneNewInTheSeatOfADealerWhoKeepsTheDealMaySit)
{
    gamed::ServerConfig config = fullTableConfig();
    config.nextHandDelayMs = 1500; // time to change the players between the hands
    start(config);
    Players p = fullTable(9, 901);
    for (MahjongTestClient* c : p) {
        c->mayWin = false; // a drawn hand: the dealer keeps the deal and its wind code
        c->mayKong = false;
        c->peng = MahjongTestClient::Peng::Never;
    }
    ASSERT_TRUE(pollAll(p, [&] { return std::all_of(p.begin(), p.end(), [](auto* c) { return c->drawnGames >= 1; }); }));
    for (MahjongTestClient* c : p)
        c->autoReady = false;
    p[0]->quit();
    ASSERT_TRUE(pollAll(p, [&] { return p[0]->quitOps == 1; }));
    MahjongTestClient* newcomer = player(905, 9, 0);
    Players table{newcomer, p[1], p[2], p[3]};
    ASSERT_TRUE(pollAll(table, [&] {
        return newcomer->verifyRequests >= 1 && p[1]->verifyRequests >= 2 && p[2]->verifyRequests >= 2
               && p[3]->verifyRequests >= 2;
    }));
    uint32_t dealer = 0;
    newcomer->onCommand = [&](NzMessaging::CzCommand& c) {
        if (auto* begin = dynamic_cast<CmMJDoubleWeightBegin*>(&c))
            dealer = begin->m_hostId;
    };
    for (MahjongTestClient* c : table)
        c->verify();
    // The newcomer deals and, knowing of no hand before, sits or passes: the server asks the same.
    ASSERT_TRUE(pollAll(table, [&] { return newcomer->recordLists >= 1; }));
    EXPECT_EQ(dealer, 905u);
    EXPECT_EQ(refusals(*newcomer), 0);
}

TEST_F(GamedMahjongTest, HostileMovesAreRefusedAndTheHandPlaysOn)
{
    start(fullTableConfig());
    Players p = fullTable(6, 601);
    MahjongTestClient* dealer = p[0];
    MahjongTestClient* other = p[2];
    // The dealer decides the doubling itself, then holds its first turn.
    dealer->onCommand = [&](NzMessaging::CzCommand& c) {
        if (dynamic_cast<CmMJDoubleWeightEnd*>(&c))
            dealer->autoPlay = false;
    };
    ASSERT_TRUE(pollAll(p, [&] { return dealer->myTurn() && !dealer->autoPlay; }));
    ASSERT_EQ(dealer->seat(), 0u);
    const auto& counts = dealer->hand().counts;
    uint8_t notHeld = 0, fewerThanFour = 0;
    while (counts[notHeld] != 0 || !pavilion::CgMjTile::isValid(notHeld))
        ++notHeld;
    while (counts[fewerThanFour] == 0 || counts[fewerThanFour] == 4)
        ++fewerThanFour;
    uint8_t otherTile = 0;
    while (other->hand().counts[otherTile] == 0)
        ++otherTile;

    struct Hostile {
        const char* name;
        MahjongTestClient* from;
        std::function<void(MahjongTestClient&)> send;
    } moves[] = {
        {"discard out of turn", other, [&](MahjongTestClient& c) { CmPlayOneCard m; m.m_card = otherTile; c.send(m); }},
        {"discard of a tile not held", dealer, [&](MahjongTestClient& c) { CmPlayOneCard m; m.m_card = notHeld; c.send(m); }},
        {"kong of fewer than four", dealer, [&](MahjongTestClient& c) { CmHidenGangCmd m; m.m_card = fewerThanFour; c.send(m); }},
        {"peng without a discard", other, [](MahjongTestClient& c) { CmCardPeng m; c.send(m); }},
        {"doubling after it ended", dealer, [](MahjongTestClient& c) { CmMJDoubleWeight m; c.send(m); }},
        {"drawn game with a full wall", dealer, [](MahjongTestClient& c) { CmNoneSuccess m; c.send(m); }},
        {"a win that is no win", dealer, [](MahjongTestClient& c) { CmMJGameSuccess m; m.m_ruleId = 0x0401; c.send(m); }},
    };
    for (const Hostile& h : moves) {
        SCOPED_TRACE(h.name);
        int before = refusals(*h.from);
        h.send(*h.from);
        ASSERT_TRUE(pollAll(p, [&] { return refusals(*h.from) == before + 1; }, kTimeoutMs));
        EXPECT_TRUE(dealer->myTurn());
    }
    // The false win is announced: the dealer may not win any more this hand.
    ASSERT_TRUE(pollAll(p, [&] { return std::all_of(p.begin(), p.end(), [](auto* c) { return c->failFlags == 1; }); }));

    dealer->autoPlay = true;
    ASSERT_TRUE(pollAll(p, [&] { return std::all_of(p.begin(), p.end(), [](auto* c) { return c->recordLists >= 1; }); }));
    expectSameResults(p);
    for (const auto& w : dealer->wins)
        EXPECT_NE(w.winner, dealer->userId());
}

TEST_F(GamedMahjongTest, TakeOverIsGrantedInAHandReleasedAndForcedWhenTheClockRunsOut)
{
    gamed::ServerConfig config = fastConfig();
    config.turnSeconds = 1; // the clients' clocks get the shortest turn
    start(config);
    MahjongTestClient* a = player(701, 7, 2);
    a->autoReady = false;
    CmRequestTakeOver early;
    a->send(early);
    ASSERT_TRUE(a->pollUntil([&] { return a->lastTakeOverResult >= 0; }, kTimeoutMs));
    EXPECT_EQ(a->lastTakeOverResult, 1); // no hand to play for

    // In a hand with three server-side players: asked for, the server plays the seat.
    a->verify();
    ASSERT_TRUE(a->pollUntil([&] { return a->handRunning(); }, kTimeoutMs));
    a->autoPlay = false;
    CmRequestTakeOver ask;
    a->send(ask);
    ASSERT_TRUE(a->pollUntil([&] { return a->recordLists >= 1; }, kTimeoutMs));
    EXPECT_EQ(a->lastTakeOverResult, 0);
    CmReleaseTakeOver release;
    a->send(release);
    ASSERT_TRUE(a->pollUntil([&] { return a->lastReleaseResult >= 0; }, kTimeoutMs));
    EXPECT_EQ(a->lastReleaseResult, 2);

    // Next hand: the player decides the doubling, then lets the clock run out.
    a->autoPlay = true;
    a->verify();
    a->onCommand = [&](NzMessaging::CzCommand& c) {
        if (dynamic_cast<CmMJDoubleWeightEnd*>(&c))
            a->autoPlay = false;
    };
    ASSERT_TRUE(a->pollUntil([&] { return a->obligated >= 1 && a->recordLists >= 2; }, kTimeoutMs));
    EXPECT_EQ(a->leaks, 0);
}

TEST_F(GamedMahjongTest, JoinsAreAnsweredAndPlayersLeave)
{
    start(fastConfig());
    MahjongTestClient* a = player(801, 8, 0);
    ASSERT_TRUE(a->pollUntil([&] { return a->joinAnswers == 1 && a->verifyRequests == 1; }, kTimeoutMs));
    a->autoReady = false;

    // A seat someone holds: refused with the code the client shows, answering the join.
    MahjongTestClient* b = player(802, 8, 0);
    uint32_t answered = 0;
    b->onCommand = [&](NzMessaging::CzCommand& c) {
        if (auto* n = dynamic_cast<CmThrownMsg*>(&c))
            answered = n->sourceId;
    };
    ASSERT_TRUE(b->pollUntil([&] { return !b->notices.empty(); }, kTimeoutMs));
    EXPECT_EQ(b->notices, std::vector<uint32_t>{2005});
    EXPECT_EQ(answered, b->lastJoinRequest());

    // Leaving between hands answers the player; leaving the server too.
    a->quit();
    ASSERT_TRUE(a->pollUntil([&] { return a->quitOps == 1; }, kTimeoutMs));
    MahjongTestClient* c = player(803, 8, 1);
    c->autoReady = false;
    ASSERT_TRUE(c->pollUntil([&] { return c->joinAnswers == 1; }, kTimeoutMs));
    // The answer names the player's own chair: the client rejoins with it.
    EXPECT_EQ(c->answeredChair, 80001u);
    CmUserLeaveGameServer bye;
    c->send(bye);
    ASSERT_TRUE(c->pollUntil([&] { return c->leaveServerOps == 1; }, kTimeoutMs));
    EXPECT_EQ(c->quitOps, 1);
}

TEST_F(GamedMahjongTest, APlayerWhoNeverPressesStartGivesUpTheSeat)
{
    gamed::ServerConfig config = fastConfig();
    config.verifySeconds = 1;
    start(config);
    MahjongTestClient* idle = player(901, 9, 0);
    idle->autoReady = false;
    MahjongTestClient* keen = player(902, 9, 1);
    struct Left {
        uint32_t chair = 0;
        int reason = -1;
    };
    Left idleSawItself, keenSawIdle, keenSawItself;
    auto watch = [](Left& idleLeft, Left* selfLeft, uint32_t self) {
        return [&idleLeft, selfLeft, self](NzMessaging::CzCommand& c) {
            auto* leave = dynamic_cast<CmUserLeaveThisTable*>(&c);
            if (leave && leave->m_userId == 901)
                idleLeft = {leave->m_chairId, leave->m_leaveReason};
            if (leave && selfLeft && leave->m_userId == self)
                *selfLeft = {leave->m_chairId, leave->m_leaveReason};
        };
    };
    idle->onCommand = watch(idleSawItself, nullptr, 901);
    keen->onCommand = watch(keenSawIdle, &keenSawItself, 902);

    // The one who pressed start plays on with a server-side player in the idle seat.
    ASSERT_TRUE(pollAll({idle, keen}, [&] { return idleSawItself.reason >= 0 && keen->handsBegun >= 1; }));
    EXPECT_GE(idle->verifyRequests, 1);
    EXPECT_EQ(idleSawItself.chair, 90000u);
    EXPECT_EQ(idleSawItself.reason, 4); // leaves without a message
    EXPECT_EQ(keenSawIdle.chair, 90000u);
    EXPECT_EQ(keenSawItself.reason, -1);
    EXPECT_EQ(idle->handsBegun, 0);
    EXPECT_NE(keen->seatUsers[0], 901u);
}

namespace {

// The lobby's location tree for a mahjong room: tables 10010000 and 10010005,
// each with chairs numbered after it (10010001-4 and 10010006-9).
const char* kMahjongRoomFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<config><locations>
  <location attribute="table" name="桌" count="2"><location attribute="chair" capacity="1" count="4"/></location>
</locations></config>)";

class GamedMahjongTreeTest : public GamedMahjongTest {
protected:
    void startWithTree(gamed::ServerConfig config)
    {
        config.game = "mahjong";
        config.port = 0;
        config.seed = 4321;
        config.quiet = true;
        config.maxFramesPerSecond = 5000;
        m_folder.write("LocationCfg/room_lord.xml", kMahjongRoomFile);
        std::string tree = m_folder.write("LocationCfg/locations.xml", testsupport::lobbyTreeMainFile());
        gamed::registerServerCommands("mahjong");
        m_server = std::make_unique<gamed::GameServer>(config, m_key);
        ASSERT_TRUE(m_server->useLocations(tree));
        ASSERT_TRUE(m_server->listen());
        m_thread = std::thread([this] { m_server->run(); });
    }

    // A player at a chair of the tree, with the lobby's ticket for it.
    MahjongTestClient* seated(uint32_t userId, uint32_t chair, uint32_t seat)
    {
        auto c = std::make_unique<MahjongTestClient>(m_server->port(), userId, m_key);
        EXPECT_TRUE(c->connect());
        servers::SeatClaim claim{userId, chair, static_cast<uint64_t>(std::time(nullptr)) + 600};
        c->joinAs(chair, seat, m_key.sign(claim));
        m_players.push_back(std::move(c));
        return m_players.back().get();
    }

    testsupport::TempFolder m_folder;
};

}

TEST_F(GamedMahjongTreeTest, ChairsAreNamedByTheLobbysTree)
{
    gamed::ServerConfig config = fastConfig();
    config.botActMs = 150; // slow enough to come back mid-hand
    startWithTree(config);

    // Leaving before the hand: the others are told the chair the tree names.
    MahjongTestClient* a = seated(701, 10010002, 1);
    a->autoReady = false;
    ASSERT_TRUE(a->pollUntil([&] { return a->joinAnswers == 1; }, kTimeoutMs));
    EXPECT_EQ(a->answeredChair, 10010002u);
    MahjongTestClient* b = seated(702, 10010003, 2);
    uint32_t leftChair = 0;
    b->onCommand = [&](NzMessaging::CzCommand& c) {
        if (auto* leave = dynamic_cast<CmUserLeaveThisTable*>(&c); leave && leave->m_userId == 701)
            leftChair = leave->m_chairId;
    };
    ASSERT_TRUE(pollAll({a, b}, [&] { return b->joinAnswers == 1; }));
    a->quit();
    ASSERT_TRUE(pollAll({a, b}, [&] { return leftChair != 0; }));
    EXPECT_EQ(leftChair, 10010002u);

    // Dropping mid-hand and returning: the reconnect offer names the same chair.
    ASSERT_TRUE(b->pollUntil([&] { return b->handRunning() && b->discards >= 2; }, kTimeoutMs));
    b->disconnect();
    MahjongTestClient* back = seated(702, 10010003, 2);
    uint32_t offeredChair = 0;
    back->onCommand = [&](NzMessaging::CzCommand& c) {
        if (auto* held = dynamic_cast<CmNeedReconnect*>(&c))
            offeredChair = held->value1;
    };
    ASSERT_TRUE(back->pollUntil([&] { return back->snapshots >= 1; }, kTimeoutMs));
    EXPECT_EQ(back->needReconnects, 1);
    EXPECT_EQ(offeredChair, 10010003u);
    EXPECT_EQ(back->leaks, 0);
}

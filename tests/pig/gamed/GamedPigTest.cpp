// Whole pig hands, one deck and two, against a real gamed on loopback with
// scripted players that follow the hand from the notices alone.
#include "GamedTestFixture.h"
#include "PigTestClient.h"

#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "pig/commands/PigCommands.h"
#include "servers/gamed/games/PigGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using gamedtest::kHandTimeoutMs;
using Players = std::vector<std::unique_ptr<PigTestClient>>;

constexpr uint32_t kRefused = gamed::GameServer::kNoticeRefused;

class GamedPigTest : public gamedtest::GamedTest {
protected:
    // Server-side players fill empty seats only when asked: four scripted
    // players take every seat.
    void startPig(uint32_t ruleMode, uint32_t trickPauseMs = 0, bool serverPlayers = false)
    {
        gamed::ServerConfig config = serverPlayers ? fastConfig() : fullTableConfig();
        config.ruleMode = ruleMode;
        config.trickPauseMs = trickPauseMs;
        start(config, "pig");
    }

    Players seatFour(uint32_t table, uint32_t firstUser)
    {
        Players players;
        for (uint32_t s = 0; s < 4; ++s)
            players.push_back(player<PigTestClient>(firstUser + s, table, s));
        for (auto& p : players)
            p->ready();
        return players;
    }

    static std::vector<PigTestClient*> raw(const Players& players)
    {
        std::vector<PigTestClient*> out;
        for (auto& p : players)
            out.push_back(p.get());
        return out;
    }

    bool playUntilScored(const Players& players, int hands)
    {
        return pollAll(raw(players), [&] {
            return std::all_of(players.begin(), players.end(), [&](auto& p) { return p->scoresSeen >= hands; });
        }, kHandTimeoutMs * hands);
    }
};

// The game notices of one hand in the order a player must see them.
std::vector<std::string> expectedHand(bool showing, int tricks)
{
    std::vector<std::string> out{"CgGameStart"};
    if (showing)
        out.insert(out.end(), 4, "CgGameShow");
    for (int t = 0; t < tricks; ++t) {
        out.push_back("CgGameFirstDiscardPlayer");
        out.insert(out.end(), 4, "CgGameDiscard");
    }
    out.push_back("CmGameScore");
    out.push_back("CmGameEnd");
    out.push_back("CmNextGameCanStart");
    return out;
}

std::vector<std::string> gameNotices(const PigTestClient& p)
{
    static const std::vector<std::string> kGame{"CgGameStart", "CgGameShow", "CgGameFirstDiscardPlayer",
                                                "CgGameDiscard", "CmGameScore", "CmGameEnd", "CmNextGameCanStart"};
    std::vector<std::string> out;
    for (const std::string& name : p.order)
        if (std::find(kGame.begin(), kGame.end(), name) != kGame.end())
            out.push_back(name);
    return out;
}

// The relative scores worked out from what every player saw: the taken
// cards and the shown kinds of the mirror, by the one-deck rule.
std::array<int64_t, 4> oneDeckScoresSeen(const pig::CGameAL& g)
{
    std::array<int64_t, 4> s{}, out{};
    for (size_t i = 0; i < 4; ++i)
        s[i] = g.seats[i].won.seatScore(g.kindShown);
    for (size_t i = 0; i < 4; ++i)
        out[i] = s[i] - (s[0] + s[1] + s[2] + s[3] - s[i]) / 3;
    return out;
}

void expectNothingLeaked(const PigTestClient& p)
{
    for (const pig::CCard& c : p.othersSeenCards)
        EXPECT_EQ(c, pig::kHiddenCard);
}

TEST_F(GamedPigTest, OneDeckHandsRunInTheNoticeOrderAndLeakNoCards)
{
    startPig(0);
    Players players = seatFour(1, 101);
    players[0]->showKinds = true;
    players[2]->showKinds = true;
    std::vector<pig::CCard> firstCards;
    players[1]->onCommand = [&](NzMessaging::CzCommand& c) {
        if (auto* d = dynamic_cast<pig::CgGameDiscard*>(&c); d && firstCards.size() < 1)
            firstCards.push_back(d->m_cards.cards()[0]);
    };
    ASSERT_TRUE(playUntilScored(players, 2));
    ASSERT_TRUE(pollAll(raw(players), [&] {
        return std::all_of(players.begin(), players.end(), [](auto& p) { return p->handsStarted >= 3; });
    }, kHandTimeoutMs));
    // The first trick of a new seating is led with the two of clubs.
    ASSERT_EQ(firstCards.size(), 1u);
    EXPECT_EQ(firstCards[0], pig::kClubTwo);
    std::vector<std::string> want = expectedHand(true, 13);
    std::vector<std::string> twoHands = want;
    twoHands.insert(twoHands.end(), want.begin(), want.end());
    twoHands.push_back("CgGameStart");
    for (auto& p : players) {
        SCOPED_TRACE(p->userId());
        std::vector<std::string> seen = gameNotices(*p);
        seen.resize(std::min(seen.size(), twoHands.size()));
        EXPECT_EQ(seen, twoHands);
        expectNothingLeaked(*p);
        EXPECT_TRUE(p->mirrorHandsEmptyAtEnd); // hidden hands empty with the last trick
        EXPECT_EQ(std::count(p->notices.begin(), p->notices.end(), kRefused), 0);
        EXPECT_EQ(p->lastBase, gamed::PigGame::kBaseScore);
    }
    EXPECT_EQ(players[0]->othersSeenCards.size(), 3u * 13u * 3u); // three deals seen
}

// What a player's table adds to the balances is what the server paid: the
// score changes are the payments, which sum to zero and stay within a point
// of the relative scores of the taken cards, and every balance worked out
// from them is the server's own record of the player.
TEST_F(GamedPigTest, OneDeckScoresAreThePaymentsTheServerRecords)
{
    startPig(0);
    Players players = seatFour(2, 201);
    players[1]->showKinds = true;
    std::array<int64_t, 4> fromMirror{}, added{};
    int unevenHands = 0, recordsChecked = 0;
    const int64_t start = fastConfig().startWealth;
    PigTestClient& watcher = *players[3];
    watcher.onCommand = [&](NzMessaging::CzCommand& c) {
        if (auto* record = dynamic_cast<CmUserInfoOp*>(&c)) {
            // Answers come in order behind the scores: every change told so far is in the record.
            SCOPED_TRACE(record->m_userId);
            EXPECT_EQ(static_cast<int64_t>(record->m_goldCredit), start + added[record->m_userId - 201]);
            ++recordsChecked;
            return;
        }
        if (!dynamic_cast<CmGameScore*>(&c) || !watcher.mirror())
            return;
        fromMirror = oneDeckScoresSeen(*watcher.mirror());
        int64_t relativeSum = 0, paid = 0;
        for (size_t s = 0; s < 4; ++s) {
            SCOPED_TRACE(s);
            EXPECT_EQ(watcher.lastScores[s], watcher.lastGains[s]);
            EXPECT_LE(std::abs(watcher.lastGains[s] - fromMirror[s]), 1);
            relativeSum += fromMirror[s];
            paid += watcher.lastGains[s];
            added[s] += watcher.lastScores[s];
            CmUserInfo ask;
            ask.userId = 201 + static_cast<uint32_t>(s);
            ask.infoMask = 4;
            watcher.send(ask);
        }
        EXPECT_EQ(paid, 0);
        unevenHands += relativeSum != 0;
    };
    ASSERT_TRUE(playUntilScored(players, 4));
    EXPECT_GT(unevenHands, 0) << "no hand whose relative scores leave a remainder";
    // Every scoring card was taken by someone: the piles hold all sixteen.
    const pig::CGameAL& g = *players[3]->mirror();
    uint32_t taken = 0;
    for (const pig::SeatHand& s : g.seats)
        taken += s.won.count();
    EXPECT_EQ(taken, 16u);
    ASSERT_TRUE(pollAll(raw(players), [&] { return recordsChecked >= 16; }, kHandTimeoutMs));
}

// The remainder of truncated relative scores, settled one point a seat
// towards the exact scores (worked out by hand from each seat's pile).
TEST(PigPayments, SettleTheRemainderSoEveryHandSumsToZero)
{
    struct Row {
        const char* name;
        std::array<int64_t, 4> piles; // each seat's one-deck pile score
        std::array<int64_t, 4> scores; // the relative scores, truncated
        std::array<int64_t, 4> paid;
    };
    const Row rows[] = {
        // Exact: 116 2/3, -83 1/3, -16 2/3, -16 2/3; one point is owed: the
        // first of the seats that truncation favoured most pays it.
        {"one point short", {100, -50, 0, 0}, {116, -83, -16, -16}, {116, -83, -17, -16}},
        // Exact: -66 2/3, -66 2/3, 66 2/3, 66 2/3; two points too many.
        {"two points over", {-100, -100, 0, 0}, {-67, -67, 66, 66}, {-67, -67, 67, 67}},
        {"already even", {30, 30, 30, -90}, {40, 40, 40, -120}, {40, 40, 40, -120}},
        {"nothing taken", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int64_t total = 0;
        for (int64_t p : row.piles)
            total += p;
        std::array<int64_t, 4> thirds{};
        for (size_t s = 0; s < 4; ++s)
            thirds[s] = 4 * row.piles[s] - total;
        EXPECT_EQ(gamed::settledPayments(row.scores, thirds), row.paid);
    }
}

TEST_F(GamedPigTest, TwoDeckHandsAreZeroSumWithoutAShowingPhase)
{
    startPig(1);
    Players players = seatFour(3, 301);
    ASSERT_TRUE(playUntilScored(players, 2));
    std::vector<std::string> want = expectedHand(false, 26);
    for (auto& p : players) {
        SCOPED_TRACE(p->userId());
        EXPECT_EQ(p->ruleMode, 1u);
        std::vector<std::string> seen = gameNotices(*p);
        seen.resize(std::min(seen.size(), want.size()));
        EXPECT_EQ(seen, want);
        expectNothingLeaked(*p);
        EXPECT_EQ(p->othersSeenCards.size() % (3u * 26u), 0u);
        EXPECT_TRUE(p->mirrorHandsEmptyAtEnd);
        int64_t sum = 0;
        for (int64_t s : p->lastScores)
            sum += s;
        EXPECT_EQ(sum, 0);
        EXPECT_EQ(std::count(p->notices.begin(), p->notices.end(), kRefused), 0);
    }
    // Both decks' 32 scoring cards end in the piles.
    uint32_t taken = 0;
    for (const pig::SeatHand& s : players[0]->mirror()->seats)
        taken += s.won.count();
    EXPECT_EQ(taken, 32u);
}

TEST_F(GamedPigTest, OnePlayerWithThreeServerPlayersFinishesHandsInBothModes)
{
    for (uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode);
        startPig(mode, 0, true);
        auto a = player<PigTestClient>(401, 4, 2);
        a->ready();
        ASSERT_TRUE(a->pollUntil([&] { return a->handsEnded >= 1; }, kHandTimeoutMs));
        expectNothingLeaked(*a);
        EXPECT_EQ(a->scoresSeen, 1);
        a.reset();
        TearDown();
        m_server.reset();
    }
}

TEST_F(GamedPigTest, APlayerWhoLetsTheClockRunOutIsTakenOver)
{
    gamed::ServerConfig config = fullTableConfig();
    config.turnSeconds = 1;
    config.trickPauseMs = 0;
    start(config, "pig");
    Players players = seatFour(5, 501);
    // Passes the showing, then never plays: the server plays for it and takes it over.
    players[0]->autoPlay = false;
    pig::CgGameShow pass;
    pass.m_userId = players[0]->userId();
    ASSERT_TRUE(pollAll(raw(players), [&] { return players[0]->handsStarted == 1; }, kHandTimeoutMs));
    players[0]->send(pass);
    ASSERT_TRUE(playUntilScored(players, 1));
    EXPECT_GE(players[0]->entrustOn, 1);
    EXPECT_EQ(players[0]->movesMade, 0);
    EXPECT_EQ(std::count(players[0]->notices.begin(), players[0]->notices.end(), kRefused), 0);
}

TEST_F(GamedPigTest, PlayerWhoDropsMidHandResumesFromTheSnapshot)
{
    startPig(0, 0);
    Players players = seatFour(6, 601);
    PigTestClient* b = players[1].get();
    ASSERT_TRUE(pollAll(raw(players), [&] { return b->tricksSeen >= 3; }, kHandTimeoutMs));
    b->disconnect();
    // The others play on (the server plays for b) until a few tricks later.
    std::vector<PigTestClient*> rest{players[0].get(), players[2].get(), players[3].get()};
    int tricksAtDrop = players[0]->tricksSeen;
    ASSERT_TRUE(pollAll(rest, [&] { return players[0]->tricksSeen >= tricksAtDrop + 2; }, kHandTimeoutMs));
    for (PigTestClient* p : rest)
        p->autoPlay = false;
    // Moves already sent are seen by everyone before the player returns.
    ASSERT_TRUE(pollAll(rest, [&] {
        return std::none_of(rest.begin(), rest.end(), [](PigTestClient* p) { return p->moveInFlight(); })
            && rest[1]->playsSeen == rest[0]->playsSeen && rest[2]->playsSeen == rest[0]->playsSeen
            && rest[0]->mirror()->toPlay != 0 && rest[0]->mirror()->toPlay != 602; // a human's turn: all hold still
    }, kHandTimeoutMs));
    ASSERT_EQ(players[0]->scoresSeen, 0) << "the hand ended before the player came back";

    auto back = std::make_unique<PigTestClient>(m_server->port(), 602, m_key);
    ASSERT_TRUE(back->connect());
    back->join(6, 1);
    ASSERT_TRUE(back->pollUntil([&] { return back->snapshots > 0; }, kHandTimeoutMs));
    const pig::CGameAL& seen = *back->mirror();
    const pig::CGameAL& other = *players[0]->mirror();
    EXPECT_EQ(seen.phase, pig::CGameAL::kPlaying);
    EXPECT_EQ(seen.tricksPlayed, other.tricksPlayed);
    for (size_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        // Counts are current; only the returning player's own cards are real.
        EXPECT_EQ(seen.seats[s].hand.count(), other.seats[s].hand.count());
        EXPECT_EQ(seen.seats[s].won, other.seats[s].won);
        for (const pig::CCard& c : seen.seats[s].hand)
            EXPECT_EQ(s == 1, pig::isValidCard(c));
    }
    expectNothingLeaked(*back);
    for (const pig::CCard& c : seen.deck)
        EXPECT_TRUE(c.isEmpty());
    // And the hand plays to its end with the player back.
    for (PigTestClient* p : rest)
        p->autoPlay = true;
    std::vector<PigTestClient*> all{back.get(), players[0].get(), players[2].get(), players[3].get()};
    ASSERT_TRUE(pollAll(all, [&] { return back->scoresSeen >= 1 && players[0]->scoresSeen >= 1; }, kHandTimeoutMs));
    EXPECT_TRUE(back->mirrorHandsEmptyAtEnd);
}

TEST_F(GamedPigTest, HostileMovesAreRefusedAndChangeNothing)
{
    gamed::ServerConfig config = fullTableConfig();
    config.turnSeconds = 60;
    start(config, "pig");
    Players players = seatFour(7, 701);
    for (auto& p : players)
        p->autoPlay = false;
    ASSERT_TRUE(pollAll(raw(players), [&] {
        return std::all_of(players.begin(), players.end(), [](auto& p) { return p->handsStarted == 1; });
    }, kHandTimeoutMs));
    PigTestClient* a = players[0].get();
    const pig::CardList hand = a->mirror()->seats[0].hand;
    pig::CCard notHeld;
    for (uint32_t v = 2; v <= 14; ++v)
        if (!hand.contains(pig::CCard(v, pig::kSpades))) {
            notHeld = pig::CCard(v, pig::kSpades);
            break;
        }
    pig::CCard plain = hand[0];
    for (const pig::CCard& c : hand)
        if (pig::kindOf(c) == pig::CardKind::None) {
            plain = c;
            break;
        }
    pig::CCard kindNotHeld = pig::CCard::empty();
    for (pig::CCard k : {pig::kPig, pig::kSheep, pig::kTransformer, pig::kHeartAce})
        if (!hand.contains(k))
            kindNotHeld = k;
    auto sent = [&](auto command, uint32_t user, pig::CardList cards) {
        command.m_userId = user;
        command.m_cards.assign(cards);
        a->send(command);
    };
    struct Row {
        const char* name;
        bool applies;
        std::function<void()> move;
    } rows[] = {
        {"show of a card that is not showable", true, [&] { sent(pig::CgGameShow(), 701, {plain}); }},
        {"show of a card not held", !kindNotHeld.isEmpty(), [&] { sent(pig::CgGameShow(), 701, {kindNotHeld}); }},
        {"show for another user", true, [&] { sent(pig::CgGameShow(), 702, {}); }},
        {"play during the showing", true, [&] { sent(pig::CgGameDiscard(), 701, {plain}); }},
        {"play of a card not held", true, [&] { sent(pig::CgGameDiscard(), 701, {notHeld}); }},
    };
    size_t refusals = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.applies)
            continue;
        size_t before = static_cast<size_t>(std::count(a->notices.begin(), a->notices.end(), kRefused));
        row.move();
        ASSERT_TRUE(a->pollUntil([&] {
            return static_cast<size_t>(std::count(a->notices.begin(), a->notices.end(), kRefused)) > before;
        }, kHandTimeoutMs));
        ++refusals;
    }
    EXPECT_GE(refusals, 4u);
    // Nothing was shown or played: the others saw no show and no play.
    for (int i = 0; i < 20; ++i)
        for (auto& p : players)
            p->poll();
    for (auto& p : players) {
        EXPECT_EQ(std::count(p->order.begin(), p->order.end(), "CgGameShow"), 0);
        EXPECT_EQ(p->playsSeen, 0);
    }

    // Everyone passes the showing; then a play out of turn and a play of two cards.
    for (auto& p : players) {
        pig::CgGameShow pass;
        pass.m_userId = p->userId();
        p->send(pass);
    }
    ASSERT_TRUE(pollAll(raw(players), [&] {
        return std::all_of(players.begin(), players.end(), [](auto& p) {
            return std::count(p->order.begin(), p->order.end(), "CgGameFirstDiscardPlayer") == 1;
        });
    }, kHandTimeoutMs));
    const pig::CGameAL& g = *a->mirror();
    PigTestClient* idle = nullptr;
    for (auto& p : players)
        if (p->userId() != g.toPlay)
            idle = p.get();
    ASSERT_NE(idle, nullptr);
    pig::CgGameDiscard outOfTurn;
    outOfTurn.m_userId = idle->userId();
    outOfTurn.m_cards.assign(pig::CardList{g.seats[static_cast<size_t>(g.seatOf(idle->userId()))].hand[0]});
    size_t before = static_cast<size_t>(std::count(idle->notices.begin(), idle->notices.end(), kRefused));
    idle->send(outOfTurn);
    ASSERT_TRUE(idle->pollUntil([&] {
        return static_cast<size_t>(std::count(idle->notices.begin(), idle->notices.end(), kRefused)) > before;
    }, kHandTimeoutMs));
    PigTestClient* leader = nullptr;
    for (auto& p : players)
        if (p->userId() == g.toPlay)
            leader = p.get();
    ASSERT_NE(leader, nullptr);
    const pig::CardList& own = leader->mirror()->seats[static_cast<size_t>(g.seatOf(leader->userId()))].hand;
    pig::CgGameDiscard two;
    two.m_userId = leader->userId();
    two.m_cards.assign(pig::CardList{own[0], own[1]});
    before = static_cast<size_t>(std::count(leader->notices.begin(), leader->notices.end(), kRefused));
    leader->send(two);
    ASSERT_TRUE(leader->pollUntil([&] {
        return static_cast<size_t>(std::count(leader->notices.begin(), leader->notices.end(), kRefused)) > before;
    }, kHandTimeoutMs));
    for (auto& p : players)
        EXPECT_EQ(p->playsSeen, 0);
}

}

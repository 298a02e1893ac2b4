// Whole landlord hands against a real gamed on loopback, with scripted players.
#include "GamedTestFixture.h"

#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "lord/commands/LordCommands.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <random>
#include <thread>

namespace {

using gamedtest::kHandTimeoutMs;
class GamedLordTest : public gamedtest::GamedTest {};

void expectZeroSum(const LordTestClient& c)
{
    int64_t sum = 0;
    for (int64_t s : c.lastScores)
        sum += s;
    EXPECT_EQ(sum, 0);
    EXPECT_NE(c.lastScores[0], 0);
}

TEST_F(GamedLordTest, ThreePlayersPlayTwoWholeHands)
{
    start(fullTableConfig());
    auto a = player(101, 1, 0), b = player(102, 1, 1), c = player(103, 1, 2);
    for (auto* p : {a.get(), b.get(), c.get()})
        p->ready();
    ASSERT_TRUE(pollAll({a.get(), b.get(), c.get()},
                        [&] { return a->scoresSeen >= 2 && b->scoresSeen >= 2 && c->scoresSeen >= 2; }, kHandTimeoutMs));
    for (auto* p : {a.get(), b.get(), c.get()}) {
        SCOPED_TRACE(p->userId());
        expectZeroSum(*p);
        EXPECT_EQ(p->handsEnded, 2);
        EXPECT_GT(p->movesMade, 0);
        // Another seat's cards never travel in the clear before they are played.
        for (const lord::CCard& card : p->othersSeenCards)
            EXPECT_FALSE(lord::isRealCard(card));
        EXPECT_TRUE(std::find(p->notices.begin(), p->notices.end(), gamed::GameServer::kNoticeRefused) == p->notices.end());
    }
}

TEST_F(GamedLordTest, AfterTheLastPlayEveryPlayerSeesTheRemainingHandsFaceUp)
{
    start(fullTableConfig());
    auto a = player(111, 4, 0), b = player(112, 4, 1), c = player(113, 4, 2);
    for (auto* p : {a.get(), b.get(), c.get()})
        p->ready();
    ASSERT_TRUE(pollAll({a.get(), b.get(), c.get()},
                        [&] { return a->scoresSeen >= 1 && b->scoresSeen >= 1 && c->scoresSeen >= 1; }, kHandTimeoutMs));
    for (auto* p : {a.get(), b.get(), c.get()}) {
        SCOPED_TRACE(p->userId());
        // One reveal, as the reconnect snapshot, before the end of the hand.
        ASSERT_EQ(p->snapshots, 1);
        const lord::LordGameState& st = p->lastSnapshot;
        EXPECT_EQ(st.phase, lord::LordPhase::Playing);
        int empty = 0;
        std::vector<lord::CCard> seen;
        for (const lord::SeatHand& seat : st.seats) {
            empty += seat.hand.empty();
            for (const lord::CCard& card : seat.hand) {
                EXPECT_TRUE(lord::isRealCard(card));
                EXPECT_EQ(std::count(seen.begin(), seen.end(), card), 0);
                seen.push_back(card);
            }
        }
        EXPECT_EQ(empty, 1); // the winner's
        EXPECT_NE(st.lastPlayerId, 0u);
        EXPECT_TRUE(st.seatFor(st.lastPlayerId)->hand.empty());
    }
}

TEST_F(GamedLordTest, OnePlayerAndTwoServerPlayersFinishAHand)
{
    start(fastConfig());
    auto a = player(201, 2, 1);
    a->ready();
    ASSERT_TRUE(a->pollUntil([&] { return a->scoresSeen >= 1; }, kHandTimeoutMs));
    expectZeroSum(*a);
    for (uint32_t u : a->seatUsers)
        EXPECT_NE(u, 0u);
}

// Sorted copies compare as card multisets.
std::vector<lord::CCard> sortedCards(lord::CardList cards)
{
    cards.sortByValue();
    return std::vector<lord::CCard>(cards.begin(), cards.end());
}

// Every card of the deck that a snapshot for seat shows anywhere (any seat's
// hand, the deck, the bottom cards, the last play) is the seat's own or public:
// the last play, and the bottom cards once the landlord has taken them.
void expectOnlyOwnOrPublicCards(const lord::LordGameState& snap, uint32_t seat)
{
    auto holds = [](const auto& cards, const lord::CCard& c) {
        return std::find(cards.begin(), cards.end(), c) != cards.end();
    };
    const bool bottomPublic = snap.phase == lord::LordPhase::Playing;
    for (const lord::CCard& c : lord::LordGameState::orderedDeck()) {
        if (holds(snap.seats[seat].hand, c) || holds(snap.lastPlay, c) || (bottomPublic && holds(snap.bottomCards, c)))
            continue;
        SCOPED_TRACE(testing::Message() << "card " << int(c.value) << "/" << int(c.suit));
        for (uint32_t s = 0; s < lord::LordGameState::kSeats; ++s)
            EXPECT_FALSE(holds(snap.seats[s].hand, c)) << "in the hand of seat " << s;
        EXPECT_FALSE(holds(snap.deck, c)) << "in the deck";
        EXPECT_FALSE(holds(snap.bottomCards, c)) << "in the bottom cards";
    }
}

TEST_F(GamedLordTest, PlayerWhoDropsMidHandIsPlayedForAndResumesFromTheSnapshot)
{
    gamed::ServerConfig config = fullTableConfig();
    start(config);
    auto a = player(301, 3, 0), b = player(302, 3, 1), c = player(303, 3, 2);
    for (auto* p : {a.get(), b.get(), c.get()})
        p->ready();
    ASSERT_TRUE(pollAll({a.get(), b.get(), c.get()}, [&] { return b->movesSeen >= 4 && !b->bidding(); }, kHandTimeoutMs));
    // b stops playing; every move of b's is then seen by all before b drops.
    b->autoPlay = false;
    ASSERT_TRUE(pollAll({a.get(), b.get(), c.get()},
                        [&] { return !b->moveInFlight() && a->movesSeen == b->movesSeen && c->movesSeen == b->movesSeen; },
                        kHandTimeoutMs));
    lord::CardList handAtDrop = b->hand();
    b->disconnect();

    // The server plays the empty seat once; then the others hold still (the
    // next seat is c's), so the hand is still running when b comes back.
    bool serverMoved = false;
    lord::CardList playedForB;
    for (LordTestClient* p : {a.get(), c.get()})
        p->onCommand = [&, p](NzMessaging::CzCommand& command) {
            uint32_t mover = 0;
            if (auto* play = dynamic_cast<CgLordDiscard*>(&command)) {
                mover = play->userId;
                if (mover == 302 && p == a.get())
                    playedForB = play->play();
            } else if (auto* pass = dynamic_cast<CgLordGiveUpDiscard*>(&command)) {
                mover = pass->userId();
            }
            if (mover == 302) {
                serverMoved = true;
                p->autoPlay = false;
            }
        };
    ASSERT_TRUE(pollAll({a.get(), c.get()}, [&] { return serverMoved && !a->autoPlay && !c->autoPlay; },
                        kHandTimeoutMs));
    ASSERT_EQ(a->scoresSeen, 0) << "the hand ended before the player came back";

    auto back = std::make_unique<LordTestClient>(m_server->port(), 302, m_key);
    ASSERT_TRUE(back->connect());
    back->join(3, 1);
    ASSERT_TRUE(pollAll({back.get(), a.get(), c.get()}, [&] { return back->snapshots > 0; }, kHandTimeoutMs));
    EXPECT_EQ(back->joinReplies, 1);
    EXPECT_EQ(back->snapshots, 1);
    const lord::LordGameState& snap = back->lastSnapshot;
    EXPECT_EQ(snap.phase, lord::LordPhase::Playing);
    EXPECT_EQ(snap.currentPlayerId, 303u);
    // The hand as it was when the player dropped, less what the server played for it.
    lord::CardList expected;
    for (const lord::CCard& card : handAtDrop)
        if (!playedForB.contains(card))
            expected.add(card);
    EXPECT_EQ(sortedCards(snap.seats[1].hand), sortedCards(expected));
    expectOnlyOwnOrPublicCards(snap, 1);

    // Everybody plays on to the end of the hand.
    for (LordTestClient* p : {a.get(), c.get()}) {
        p->onCommand = nullptr;
        p->autoPlay = true;
    }
    ASSERT_TRUE(pollAll({back.get(), a.get(), c.get()}, [&] { return back->scoresSeen >= 1 && a->scoresSeen >= 1; },
                        kHandTimeoutMs));
    expectZeroSum(*back);
    EXPECT_GT(back->movesMade, 0);
}

// A seat comes back during the hand while another seat is taken over: only
// the returning player gets the seat list (a client closes its take-over on
// every seat list it gets, and sends the release); the others hear of the
// return as a fresh record of the player.
TEST_F(GamedLordTest, AReturningSeatLeavesTheOthersTakeOverAlone)
{
    start(fullTableConfig());
    auto a = player(1101, 11, 0), b = player(1102, 11, 1), c = player(1103, 11, 2);
    for (auto* p : {a.get(), b.get(), c.get()})
        p->ready();
    ASSERT_TRUE(pollAll({a.get(), b.get(), c.get()}, [&] { return a->handRunning() && c->handRunning(); },
                        kHandTimeoutMs));
    // a hands its play to the server; c holds still, so the hand waits on c.
    a->autoPlay = false;
    c->autoPlay = false;
    bool takenOver = false;
    int seatListsToA = 0, seatListsToC = 0, recordsOfB = 0;
    a->onCommand = [&](NzMessaging::CzCommand& command) {
        if (auto* entrust = dynamic_cast<CgLordEntrust*>(&command); entrust && entrust->userId == 1101)
            takenOver = entrust->on != 0;
        if (dynamic_cast<CmJoinGameCmdOp*>(&command))
            ++seatListsToA;
        if (auto* info = dynamic_cast<CmUserInfoOp*>(&command); info && info->m_userId == 1102)
            ++recordsOfB;
    };
    c->onCommand = [&](NzMessaging::CzCommand& command) {
        if (dynamic_cast<CmJoinGameCmdOp*>(&command))
            ++seatListsToC;
    };
    CgLordEntrust takeOver;
    takeOver.userId = 1101;
    takeOver.on = 1;
    a->send(takeOver);
    ASSERT_TRUE(pollAll({a.get(), b.get(), c.get()}, [&] { return takenOver; }, kHandTimeoutMs));
    b->disconnect();

    auto back = std::make_unique<LordTestClient>(m_server->port(), 1102, m_key);
    ASSERT_TRUE(back->connect());
    back->autoPlay = false;
    back->join(11, 1);
    ASSERT_TRUE(pollAll({back.get(), a.get(), c.get()}, [&] { return back->snapshots > 0 && recordsOfB > 0; },
                        kHandTimeoutMs));
    EXPECT_EQ(back->joinReplies, 1);
    EXPECT_EQ(back->seatUsers[1], 1102u);
    EXPECT_EQ(seatListsToA, 0);
    EXPECT_EQ(seatListsToC, 0);
    EXPECT_TRUE(takenOver);
    EXPECT_TRUE(back->lastSnapshot.seats[0].entrusted);
}

// Seat A passes, B bids 1, C bids 2: the client shows A the bid buttons, and
// the server takes A's bid. Then hands of random bidding, each player bidding
// only when its client says so: the server never refuses a bid or a pass.
TEST_F(GamedLordTest, BiddingFollowsTheOrderTheClientsInfer)
{
    gamed::ServerConfig config = fullTableConfig();
    config.turnSeconds = 1; // a stalled bid turn shows soon
    start(config);
    auto a = player(941, 25, 0), b = player(942, 25, 1), c = player(943, 25, 2);
    std::vector<LordTestClient*> all{a.get(), b.get(), c.get()};

    const uint32_t script[] = {0, 1, 2, 3};
    size_t scripted = 0;
    std::mt19937 rng(17);
    uint32_t firstBidder = 0, landlord = 0;
    int landlordsDecided = 0;
    for (LordTestClient* p : all) {
        p->chooseBid = [&](uint32_t highest) -> uint32_t {
            if (scripted < std::size(script))
                return script[scripted++];
            uint32_t wanted = highest + 1 + rng() % 2;
            return rng() % 3 == 0 || wanted > 3 ? 0 : wanted;
        };
        p->onCommand = [&, p](NzMessaging::CzCommand& command) {
            if (p != a.get())
                return;
            if (auto* first = dynamic_cast<CgLordFirstCallMu*>(&command); first && firstBidder == 0)
                firstBidder = first->userId();
            if (auto* decided = dynamic_cast<CgLordDecideLord*>(&command)) {
                if (++landlordsDecided == 1)
                    landlord = decided->landlordId;
            }
        };
        p->ready();
    }
    ASSERT_TRUE(pollAll(all, [&] { return landlordsDecided >= 1; }, kHandTimeoutMs));
    EXPECT_EQ(landlord, firstBidder); // the seat that passed first took the bid of 3

    ASSERT_TRUE(pollAll(all, [&] { return a->scoresSeen >= 6; }, 6 * kHandTimeoutMs));
    for (LordTestClient* p : all) {
        SCOPED_TRACE(p->userId());
        EXPECT_FALSE(gamedtest::noticed(*p, gamed::GameServer::kNoticeRefused));
    }
}


struct BadInputCase {
    const char* name;
    std::function<void(LordTestClient& intruder, GamedLordTest* test)> act;
    bool expectClosed;
    bool expectRefusal;
};

TEST_F(GamedLordTest, BadInputIsRefusedAndTheTablePlaysOn)
{
    start(fastConfig());
    const BadInputCase cases[] = {
        {"garbage bytes", [](LordTestClient& p, GamedLordTest*) { p.sendRaw({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE}); },
         true, false},
        {"oversized frame length", [](LordTestClient& p, GamedLordTest*) { p.sendRaw({0xAB, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0}); },
         true, false},
        {"move before joining",
         [](LordTestClient& p, GamedLordTest*) {
             CgLordGiveUpDiscard pass;
             pass.setUserId(p.userId());
             p.send(pass);
         },
         true, false},
        {"forged ticket",
         [](LordTestClient& p, GamedLordTest*) { p.joinWithTicket(1, 0, "101.10000.99999999999.deadbeef"); }, false, false},
        {"flood of frames",
         [](LordTestClient& p, GamedLordTest*) {
             p.join(9, 0);
             CmGameReady ready;
             ready.setUserId(p.userId());
             for (int i = 0; i < 400; ++i)
                 p.send(ready);
         },
         true, false},
    };
    for (const BadInputCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        LordTestClient intruder(m_server->port(), 666, m_key);
        ASSERT_TRUE(intruder.connect());
        intruder.autoPlay = false;
        tc.act(intruder, this);
        // Each ends in a close or in a refusal notice, however long the server takes.
        if (tc.expectClosed) {
            intruder.pollUntil([&] { return !intruder.connected(); }, kHandTimeoutMs);
            EXPECT_FALSE(intruder.connected()) << "the connection stays open";
        } else {
            EXPECT_TRUE(intruder.pollUntil([&] { return !intruder.notices.empty(); }, kHandTimeoutMs));
            EXPECT_TRUE(intruder.connected());
            EXPECT_EQ(intruder.notices, std::vector<uint32_t>{3011});
        }
    }
    // A table with players is not disturbed by any of it.
    auto a = player(401, 4, 0);
    a->ready();
    ASSERT_TRUE(a->pollUntil([&] { return a->scoresSeen >= 1; }, kHandTimeoutMs));
}

TEST_F(GamedLordTest, IllegalMovesAreRefusedWithoutChangingTheHand)
{
    gamed::ServerConfig config = fullTableConfig();
    start(config);
    auto a = player(501, 5, 0), b = player(502, 5, 1), c = player(503, 5, 2);
    std::vector<LordTestClient*> all{a.get(), b.get(), c.get()};
    for (auto* p : all)
        p->ready();
    ASSERT_TRUE(pollAll(all, [&] { return a->handsStarted > 0 && a->handRunning() && !a->bidding(); }, kHandTimeoutMs));
    // Everyone holds still while the test looks at the hand.
    for (auto* p : all)
        p->autoPlay = false;
    ASSERT_TRUE(pollAll(all, [&] { return !a->moveInFlight() && !b->moveInFlight() && !c->moveInFlight(); }, kHandTimeoutMs));

    // Out of turn, for another user, with cards not held: each one refused.
    LordTestClient* idle = nullptr;
    for (auto* p : all)
        if (p->seat() != 0)
            idle = p;
    const lord::CardList handBefore = idle->hand();
    const size_t refusalsBefore = idle->notices.size();
    const int movesBefore = idle->movesSeen;
    CgLordDiscard notMine;
    notMine.userId = a->userId() == idle->userId() ? b->userId() : a->userId();
    lord::CardList one;
    one.add(idle->hand()[0]);
    notMine.setPlay(one);
    idle->send(notMine);
    CgLordDiscard notHeld;
    notHeld.userId = idle->userId();
    lord::CardList rocket;
    rocket.add(16, 1);
    rocket.add(17, 1);
    rocket.add(16, 1); // never a card held three times
    notHeld.setPlay(rocket);
    idle->send(notHeld);
    ASSERT_TRUE(idle->pollUntil([&] { return idle->notices.size() >= refusalsBefore + 2; }, kHandTimeoutMs));
    EXPECT_EQ(std::vector<uint32_t>(idle->notices.begin() + static_cast<std::ptrdiff_t>(refusalsBefore), idle->notices.end()),
              (std::vector<uint32_t>{gamed::GameServer::kNoticeRefused, gamed::GameServer::kNoticeRefused}));

    // The server's hand is unchanged: a rejoin's snapshot shows the same cards.
    idle->join(5, idle->seat());
    ASSERT_TRUE(idle->pollUntil([&] { return idle->snapshots > 0; }, kHandTimeoutMs));
    EXPECT_EQ(idle->movesSeen, movesBefore) << "a refused move was announced";
    EXPECT_EQ(sortedCards(idle->lastSnapshot.seats[idle->seat()].hand), sortedCards(handBefore));

    // The hand still ends normally for everyone.
    for (auto* p : all)
        p->autoPlay = true;
    ASSERT_TRUE(pollAll(all, [&] { return a->scoresSeen >= 1 && b->scoresSeen >= 1 && c->scoresSeen >= 1; },
                        kHandTimeoutMs));
    expectZeroSum(*a);
}

}

namespace {

TEST_F(GamedLordTest, JoinsAreRefusedWithTheCodeTheClientExpects)
{
    gamed::ServerConfig config = fullTableConfig();
    start(config);
    auto holder = player(601, 6, 0);
    ASSERT_TRUE(holder->pollUntil([&] { return holder->joinReplies > 0; }, kHandTimeoutMs));

    struct Case {
        const char* name;
        uint32_t ticketSeat; // the seat of the chair the ticket names
        uint32_t index;      // the seat index the join asks for
        uint32_t userId;
        uint32_t code;
        int64_t goodForSeconds = 600; // from now; the ticket has expired when negative
    };
    const Case cases[] = {
        {"seat the table does not have", 3, 3, 602, 3011},
        {"seat already taken", 0, 0, 603, 3001},
        {"seat other than the ticket's", 1, 2, 604, 3011},
        // With no lobby server to ask whether the seating is current, expiry decides.
        {"expired ticket, no lobby server to ask", 1, 1, 605, 3011, -60},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto p = std::make_unique<LordTestClient>(m_server->port(), tc.userId, m_key);
        ASSERT_TRUE(p->connect());
        const uint64_t expiry = static_cast<uint64_t>(std::time(nullptr) + tc.goodForSeconds);
        p->joinAs(6 * 10000 + tc.ticketSeat, tc.index,
                  m_key.sign(servers::SeatClaim{tc.userId, 6 * 10000 + tc.ticketSeat, expiry}));
        p->autoPlay = false;
        ASSERT_TRUE(p->pollUntil([&] { return !p->notices.empty(); }, kHandTimeoutMs));
        EXPECT_EQ(p->notices.front(), tc.code);
        EXPECT_EQ(p->joinReplies, 0);
    }
}

TEST_F(GamedLordTest, AJoinWithoutEnoughWealthIsRefused)
{
    gamed::ServerConfig config = fastConfig();
    config.startWealth = 100;
    config.minWealth = 500;
    start(config);
    auto p = player(701, 7, 0);
    ASSERT_TRUE(p->pollUntil([&] { return !p->notices.empty(); }, kHandTimeoutMs));
    EXPECT_EQ(p->notices.front(), 3006u);
}

TEST_F(GamedLordTest, UserInformationAndLeavingBetweenHands)
{
    gamed::ServerConfig config = fullTableConfig();
    start(config);
    auto a = player(801, 8, 0);
    // The nickname the lobby signed into the ticket is the one the others see.
    auto b = std::make_unique<LordTestClient>(m_server->port(), 802, m_key);
    ASSERT_TRUE(b->connect());
    b->joinWithTicket(8, 1, m_key.issue(802, "小明", 8 * 10000 + 1, static_cast<uint64_t>(std::time(nullptr)) + 600));
    int infos = 0;
    bool sawLeave = false;
    a->onCommand = [&](NzMessaging::CzCommand& command) {
        if (auto* info = dynamic_cast<CmUserInfoOp*>(&command)) {
            ++infos;
            EXPECT_EQ(info->m_userId, 802u);
            EXPECT_EQ(info->getNickName().utf8(), "小明");
            EXPECT_EQ(info->m_goldCredit, 10000u);
        }
        if (auto* leave = dynamic_cast<CmUserLeaveThisTable*>(&command))
            sawLeave = leave->m_userId == 802u;
    };
    ASSERT_TRUE(pollAll({a.get(), b.get()}, [&] { return a->joinReplies >= 2 && b->joinReplies >= 1; }, kHandTimeoutMs));
    CmUserInfo ask;
    ask.userId = 802;
    ask.infoMask = 13;
    a->send(ask);
    ASSERT_TRUE(pollAll({a.get(), b.get()}, [&] { return infos == 1; }, kHandTimeoutMs));

    b->quit();
    ASSERT_TRUE(pollAll({a.get(), b.get()}, [&] { return sawLeave; }, kHandTimeoutMs));
}

}

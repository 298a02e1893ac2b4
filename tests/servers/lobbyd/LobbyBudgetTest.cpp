// What lobbyd grants one client so that no client starves the rest: a
// deadline to log in, a work budget counted per command, and a slowing of
// password guesses on both doors (the lobby port and the web token form).
#include "LobbyFixture.h"

#include "servers/lobbyd/WebService.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

namespace {

using lobbyd::LobbyServer;
using Clock = std::chrono::steady_clock;

class LobbyBudgetTest : public LobbyFixture {
protected:
    std::unique_ptr<LobbyTestClient> clientFrom(uint32_t loopbackSource)
    {
        auto c = std::make_unique<LobbyTestClient>(m_port);
        EXPECT_TRUE(c->connectFrom(loopbackSource));
        return c;
    }
    // The round trip of one question about the player himself, in ms; -1
    // when no answer came.
    static double roundTrip(LobbyTestClient& c)
    {
        CmUserInfo ask;
        ask.userId = c.userId;
        ask.infoMask = CmUserInfoOp::Base;
        auto began = Clock::now();
        if (!c.reply(c.send(ask), 10000))
            return -1;
        return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    }
};

TEST_F(LobbyBudgetTest, LoggedInPlayersOutliveTheLoginDeadlineSilentConnectionsDoNot)
{
    m_config.limits.settleDeadlineMs = 300;
    start();
    auto alice = player("alice");
    auto silent = client();
    auto typing = client(); // a wrong password first, then nothing
    uint32_t refusal = 0;
    EXPECT_EQ(typing->login("alice", "wrongpass", &refusal), 0u);
    EXPECT_TRUE(silent->waitClosed(5000));
    EXPECT_TRUE(typing->waitClosed(5000));
    // Past the deadline, the player is still served.
    EXPECT_GE(roundTrip(*alice), 0);
}

// Silent connections from many addresses, more than the server holds: a
// player still logs in (the oldest of them make room), and one already in
// stays served.
TEST_F(LobbyBudgetTest, APlayerLogsInWhileSilentConnectionsFillTheServer)
{
    m_config.limits.maxConnections = 40;
    m_config.limits.reservedForSettled = 10;
    start();
    auto alice = player("alice");
    std::vector<std::unique_ptr<LobbyTestClient>> silent;
    for (uint32_t address = 0; address < 4; ++address)
        for (int i = 0; i < 15; ++i)
            silent.push_back(clientFrom(0x7F000401 + address));
    auto bob = clientFrom(0x7F000410);
    EXPECT_NE(bob->login("bob_1", password()), 0u);
    EXPECT_GE(roundTrip(*alice), 0);
    EXPECT_TRUE(silent.front()->waitClosed(10000));
}

// The server closed by now, as a read tells.
bool closedNow(LobbyTestClient& c)
{
    c.next(0);
    return c.waitClosed(0);
}

// Silent connections flood a server whose players have places kept for them.
// However many come, no more of them stay open than the server lets silent
// ones hold; the one it closes to make room comes from the address holding
// the most, so a player who connected before the flood, alone at his
// address, is still at the login screen when it ends and logs in; and
// players log in into the places kept for them.
TEST_F(LobbyBudgetTest, AFloodOfSilentConnectionsMakesRoomOutOfItsOwn)
{
    constexpr uint32_t kPlayerAddress = 0x7F000601, kFlood = 0x7F000610;
    constexpr uint32_t kCapacity = 40, kReserved = 10, kSilentCap = kCapacity - kReserved;
    struct Row {
        const char* name;
        uint32_t addresses; // the flood comes from this many, in turn
        uint32_t connections;
    };
    const Row rows[] = {
        {"from one address", 1, 120},
        {"from several addresses", 4, 120},
        {"from ten addresses", 10, 120},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        m_config.limits.maxConnections = kCapacity;
        m_config.limits.reservedForSettled = kReserved;
        start();
        auto earlier = player("alice");
        auto waiting = clientFrom(kPlayerAddress); // at the login screen, alone at his address
        std::vector<std::unique_ptr<LobbyTestClient>> flood;
        for (uint32_t i = 0; i < r.connections; ++i)
            flood.push_back(clientFrom(kFlood + i % r.addresses));
        // The flood is closed down to what silent connections may hold.
        auto openSilent = [&] {
            size_t open = closedNow(*waiting) ? 0 : 1;
            for (auto& c : flood)
                open += closedNow(*c) ? 0 : 1;
            return open;
        };
        size_t open = openSilent();
        for (auto deadline = Clock::now() + std::chrono::seconds(30); open > kSilentCap && Clock::now() < deadline;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            open = openSilent();
        }
        EXPECT_LE(open, kSilentCap) << "silent connections left open";
        EXPECT_NE(waiting->login("bob_1", password()), 0u) << "the player who waited alone logs in";
        // A newcomer takes a silent one's place and logs in; the earlier player is served throughout.
        auto newcomer = clientFrom(kPlayerAddress + 1);
        EXPECT_NE(newcomer->login("carol", password()), 0u);
        EXPECT_GE(roundTrip(*earlier), 0);
        std::printf("silent flood %s: %zu of %u left open (at most %u), the waiting player %s\n", r.name, open,
                    r.connections + 1, kSilentCap, waiting->userId ? "logged in" : "was closed");
        flood.clear();
        stopServer();
    }
}

// Two hundred players behind one router each reach the login screen and any
// of them logs in; the same address still cannot take more than its share.
TEST_F(LobbyBudgetTest, ARoomBehindOneAddressLogsInButCannotFillTheServer)
{
    start();
    constexpr uint32_t kCafe = 0x7F000501, kElsewhere = 0x7F000502;
    std::vector<std::unique_ptr<LobbyTestClient>> room;
    for (int i = 0; i < 200; ++i)
        room.push_back(clientFrom(kCafe));
    EXPECT_NE(room.back()->login("alice", password()), 0u);
    EXPECT_NE(room.front()->login("bob_1", password()), 0u);
    const uint32_t share = m_config.limits.maxConnectionsPerAddress;
    while (room.size() < share)
        room.push_back(clientFrom(kCafe));
    auto over = clientFrom(kCafe);
    EXPECT_TRUE(over->waitClosed(10000));
    auto other = clientFrom(kElsewhere);
    EXPECT_NE(other->login("carol", password()), 0u);
    // Each of the room's connections is still open (a close would be read now).
    int closed = 0;
    for (auto& c : room) {
        c->drop();
        c->next(0);
        closed += c->waitClosed(0);
    }
    EXPECT_EQ(closed, 0);
}

// One frame may carry hundreds of questions, each a look-up in the account
// store when the user is not online; a connection that keeps asking more than
// its budget is closed, and another player's questions are answered meanwhile.
TEST_F(LobbyBudgetTest, AFloodOfUserQuestionsIsCutOffWhileOthersAreAnswered)
{
    start();
    auto attacker = player("alice");
    auto honest = player("bob_1");
    NzMessaging::CzMessage flood;
    flood.userId = attacker->userId;
    for (uint32_t i = 0; i < 800; ++i) {
        CmUserInfo ask;
        ask.requestId = 1 + i;
        ask.userId = 1000 + i; // nobody
        ask.infoMask = CmUserInfoOp::Base;
        flood.setCommand(ask);
    }
    NzFoundation::CzByteStream encoded(16 * 1024);
    flood.encode(encoded);
    ASSERT_LT(encoded.size(), m_config.limits.maxInputBytes) << "the flood fits in one frame the lobby takes";
    double worst = 0;
    int unanswered = 0;
    int sent = 0;
    long answered = 0; // the attacker's questions answered before the close
    auto countAnswers = [&](int waitMs) {
        while (attacker->nextOf<CmUserInfoOp>(waitMs))
            ++answered;
    };
    auto began = Clock::now();
    // At most 50 frames, at most 20 s: the attack the lobby must survive.
    for (; sent < 50 && Clock::now() - began < std::chrono::seconds(20); ++sent) {
        if (attacker->sendMessage(flood) != 0)
            break;
        countAnswers(0);
        double ms = roundTrip(*honest);
        if (ms < 0)
            ++unanswered;
        worst = std::max(worst, ms);
    }
    for (auto deadline = Clock::now() + std::chrono::seconds(10); !attacker->waitClosed(0) && Clock::now() < deadline;)
        countAnswers(50);
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    std::printf("user question flood: %d frames of 800 sent, %ld answered; the other player's worst round trip %.1f ms, "
                "%d unanswered\n",
                sent, answered, worst, unanswered);
    EXPECT_EQ(unanswered, 0);
    // Each question about somebody not online costs its command's unit and 16
    // for the store: the attacker gets no more answers than the burst and what
    // refilled while the attack ran buy at that price.
    const double rate = m_config.limits.workPerSecond;
    const double burst = std::max<double>(m_config.limits.workBurst, 2 * rate);
    EXPECT_LE(answered, static_cast<long>((burst + rate * seconds) / (1 + 16)));
    // The attacker is cut off, unless the server (a loaded one, under the
    // sanitizers) answered slower than the budget refills, so it never ran out.
    const bool slowerThanTheRefill = answered < static_cast<long>(rate * seconds / (1 + 16));
    EXPECT_TRUE(attacker->waitClosed(0) || slowerThanTheRefill) << answered << " answered in " << seconds << " s";
    EXPECT_TRUE(sent < 50 || slowerThanTheRefill);
    // Questions about online players come from memory and cost no look-up:
    // a full room's worth in one frame is within the budget.
    NzMessaging::CzMessage room;
    room.userId = honest->userId;
    for (uint32_t i = 0; i < 400; ++i) {
        CmUserInfo ask;
        ask.requestId = 200000 + i;
        ask.userId = honest->userId;
        ask.infoMask = CmUserInfoOp::Base;
        room.setCommand(ask);
    }
    ASSERT_EQ(honest->sendMessage(room), 0);
    int answers = 0;
    while (answers < 400 && honest->nextOf<CmUserInfoOp>(5000))
        ++answers;
    EXPECT_EQ(answers, 400);
}

// The largest friend list the lobby keeps, asked about as the lobby asks (in
// frames under the input cap, all at once), most of it offline: every
// question is answered and the connection stays open.
TEST_F(LobbyBudgetTest, TheLargestFriendListIsAnsweredInFull)
{
    start();
    auto owner = player("alice");
    auto online = player("bob_1");
    constexpr uint32_t kFriends = 1000, kPerFrame = 512;
    for (uint32_t first = 0; first < kFriends; first += kPerFrame) {
        NzMessaging::CzMessage frame;
        frame.userId = owner->userId;
        for (uint32_t i = first; i < std::min(kFriends, first + kPerFrame); ++i) {
            CmUserInfo ask;
            ask.requestId = 1 + i;
            ask.userId = i == 0 ? online->userId : 100000 + i; // the rest offline
            ask.infoMask = CmUserInfoOp::Base | CmUserInfoOp::Group2 | CmUserInfoOp::Wealth | CmUserInfoOp::Group16;
            frame.setCommand(ask);
        }
        ASSERT_EQ(owner->sendMessage(frame), 0);
    }
    std::set<uint32_t> answered;
    while (answered.size() < kFriends)
        if (auto a = owner->nextOf<CmUserInfoOp>(10000))
            answered.insert(a->sourceId);
        else
            break;
    EXPECT_EQ(answered.size(), kFriends);
    EXPECT_GE(roundTrip(*owner), 0) << "the connection stays open";
}

// Logins sent from one address by connections that close at once cost the
// password checks nobody waits for: they are dropped, one address queues only
// a few, and another address's player takes his turn among them.
TEST_F(LobbyBudgetTest, HitAndRunLoginsDoNotHoldUpAnotherAddress)
{
    m_config.hashCost = lobbyd::HashCost::interactive(); // checks at the full cost
    m_config.loginThreads = 2;
    start();
    constexpr uint32_t kAttacker = 0x7F000201, kPlayer = 0x7F000202;
    int sent = 0;
    auto began = Clock::now();
    for (; sent < 200 && Clock::now() - began < std::chrono::seconds(20); ++sent) {
        auto c = std::make_unique<LobbyTestClient>(m_port);
        if (!c->connectFrom(kAttacker))
            continue;
        CmLogin login;
        login.userName = NzFoundation::CzString(("nobody" + std::to_string(sent)).c_str());
        login.password = NzFoundation::CzString("guess");
        c->send(login, 0);
    }
    // The player tries again, as he would, while the lobby answers that it is
    // busy: on a loaded machine the lobby may not yet have seen the closed
    // connections whose checks still fill the queue.
    auto player = clientFrom(kPlayer);
    auto asked = Clock::now();
    uint32_t user = 0, refusal = 0;
    int busy = 0;
    for (;;) {
        refusal = 0;
        user = player->login("alice", password(), &refusal); // each gives up after 20 s
        if (user || refusal != LobbyServer::kBusy || Clock::now() - asked > std::chrono::seconds(30))
            break;
        ++busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
    std::printf("hit-and-run logins: %d sent and dropped; another address's login answered in %.0f ms, after %d busy answers\n",
                sent, ms, busy);
    EXPECT_NE(user, 0u) << "refused with " << refusal;
}

// Wrong passwords for one account slow down the next check, on the lobby
// port and on the web token form alike, wherever they come from; the owner,
// at the address he logs in from, is not locked out, and the wait ends.
TEST_F(LobbyBudgetTest, PasswordGuessesAreSlowedOnBothDoorsButTheOwnerGetsIn)
{
    constexpr uint32_t kOwner = 0x7F000105, kGuesser = 0x7F000106, kOtherGuesser = 0x7F000107;
    auto guesses = std::make_shared<lobbyd::GuessLimiter>();
    auto now = lobbyd::GuessLimiter::Clock::now();
    guesses->setNow(now);
    start();
    m_server->shareGuesses(guesses);
    std::string error;
    lobbyd::WebOptions options;
    options.version = "1";
    options.hashCost = lobbyd::HashCost::minimal();
    options.guesses = guesses;
    lobbyd::WebService web(lobbyd::AccountStore::open(m_config.database, error), options);
    auto token = [&](const std::string& name, const std::string& pass, const std::string& from) {
        platform::http::Request r;
        r.method = "POST";
        r.path = "/login/token";
        r.params = {{"username", name}, {"password", pass}};
        r.form = r.params; // posted in the body, as the lobby does
        r.remoteAddress = from;
        return web.handle(r).status;
    };
    {
        auto owner = clientFrom(kOwner);
        ASSERT_NE(owner->login("alice", password()), 0u);
    }
    struct Row {
        const char* name;
        bool web;
        uint32_t from;
        const char* pass;
        uint32_t lobbyAnswer; // 0: logged in
        int webStatus;
    };
    const Row rows[] = {
        {"first wrong guess", false, kGuesser, "guess1", LobbyServer::kBadLogin, 0},
        {"second, on the web", true, kGuesser, "guess2", 0, 403},
        {"third, from elsewhere", false, kOtherGuesser, "guess3", LobbyServer::kBadLogin, 0},
        {"the next must wait", false, kGuesser, "guess4", LobbyServer::kTooManyGuesses, 0},
        {"on the web too", true, kOtherGuesser, "guess5", 0, 429},
        {"even the right password waits", false, kGuesser, password(), LobbyServer::kTooManyGuesses, 0},
        {"the owner gets in", false, kOwner, password(), 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.web) {
            EXPECT_EQ(token("alice", r.pass, platform::net::dottedAddress(htonl(r.from))), r.webStatus);
            continue;
        }
        auto c = clientFrom(r.from);
        uint32_t refusal = 0;
        uint32_t user = c->login("alice", r.pass, &refusal);
        EXPECT_EQ(user != 0 ? 0u : refusal, r.lobbyAnswer);
    }
    // The wait ends: a guess a minute later is checked again.
    guesses->setNow(now + std::chrono::seconds(61));
    auto later = clientFrom(kGuesser);
    uint32_t refusal = 0;
    EXPECT_EQ(later->login("alice", "guess6", &refusal), 0u);
    EXPECT_EQ(refusal, uint32_t(LobbyServer::kBadLogin));
}

}

// Password guessing and hashing load on both doors that check a password (the
// lobby port and the web token form), which share one guess count and one
// pool of password checks: guesses sent at once are held to the limit, the
// owner gets in while his account is guessed at (and after a restart), a name
// without an account is checked like a wrong password, a weak stored hash is
// remade at a good login, a player who logged in before is served while many
// addresses hold wrong logins open, even addresses other accounts logged in
// from, and the owner is checked next while a crowd of accounts keeps logins
// waiting, a newcomer (a login, a page token, a registration) within a turn
// or two, and the owner of standing at his address within a few hashes
// beside a burst of fresh accounts; a check refused as busy or given up
// counts as no guess.
#include "HeldWorker.h"
#include "LobbyFixture.h"

#include "servers/lobbyd/WebService.h"

#include "atrium/commands/LobbyCommands.h"
#include "platform/os/Net.h"

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <future>
#include <thread>

namespace {

using lobbyd::LobbyServer;
using Clock = std::chrono::steady_clock;

// Each door with an account of its own, so that one's guesses do not count at the other.
struct Door {
    const char* name;
    bool web;
    const char* account;
};
const Door kDoors[] = {{"lobby port", false, "alice"}, {"web token form", true, "bob_1"}};

std::string dotted(uint32_t address)
{
    return platform::net::dottedAddress(htonl(address));
}

class LobbyGuessingTest : public LobbyFixture {
protected:
    // Starts the server with the doors' shared count and checks.
    void startShared(std::chrono::milliseconds maxWait = lobbyd::LoginWorkers::kMaxWait,
                     size_t maxQueued = lobbyd::LoginWorkers::kMaxQueued)
    {
        m_checks = std::make_shared<lobbyd::LoginWorkers>(m_config.loginThreads, m_config.hashCost, maxQueued,
                                                          lobbyd::LoginWorkers::kMaxQueuedPerAddress, maxWait);
        start();
        m_server->shareGuesses(m_guesses);
        m_server->shareLoginWorkers(m_checks);
        std::string error;
        lobbyd::WebOptions options;
        options.version = "1";
        options.hashCost = m_config.hashCost;
        options.guesses = m_guesses;
        options.checks = m_checks;
        m_web = std::make_unique<lobbyd::WebService>(lobbyd::AccountStore::open(m_config.database, error), options);
    }
    void restart(std::chrono::milliseconds maxWait = lobbyd::LoginWorkers::kMaxWait,
                 size_t maxQueued = lobbyd::LoginWorkers::kMaxQueued)
    {
        m_web.reset();
        stopServer();
        m_guesses = std::make_shared<lobbyd::GuessLimiter>(); // what was counted in memory is gone
        m_guesses->setNow(m_now);
        startShared(maxWait, maxQueued);
    }
    std::unique_ptr<LobbyTestClient> clientFrom(uint32_t address)
    {
        auto c = std::make_unique<LobbyTestClient>(m_port);
        EXPECT_TRUE(c->connectFrom(address));
        return c;
    }
    // The lobby port's answer: 0 logged in, else the refusal.
    uint32_t lobbyLogin(const std::string& name, const std::string& pass, uint32_t from)
    {
        auto c = clientFrom(from);
        uint32_t refusal = 0;
        return c->login(name, pass, &refusal) != 0 ? 0 : refusal;
    }
    int registration(const std::string& name, const std::string& pass, uint32_t from)
    {
        platform::http::Request r;
        r.method = "POST";
        r.path = "/GameDBService/free_reg/free.jsp";
        r.params = {{"username", name}, {"password", pass}, {"password2", pass}};
        r.form = r.params;
        r.remoteAddress = dotted(from);
        return m_web->handle(r).status;
    }
    int token(const std::string& name, const std::string& pass, uint32_t from)
    {
        platform::http::Request r;
        r.method = "POST";
        r.path = "/login/token";
        r.params = {{"username", name}, {"password", pass}};
        r.form = r.params; // in the body, as the lobby posts it
        r.remoteAddress = dotted(from);
        return m_web->handle(r).status;
    }
    // Wrong guesses at the account from ever new addresses, one a second
    // (on the limiter's clock): the account ends up waiting.
    void guessAt(const std::string& name, int count)
    {
        for (int i = 0; i < count; ++i, ++m_nextGuesser) {
            advance(std::chrono::milliseconds(1000));
            lobbyLogin(name, "guess" + std::to_string(i), m_nextGuesser);
        }
    }
    // Waits until cond holds; false when it did not within a generous deadline.
    template <class Cond>
    static bool waitFor(Cond cond)
    {
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (!cond()) {
            if (Clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // A password check that holds nothing but a place in the queue.
    static lobbyd::LoginWorkers::Job filler(uint32_t address)
    {
        lobbyd::LoginWorkers::Job j;
        j.address = address;
        j.hash = lobbyd::PasswordHash::make("filler99", lobbyd::HashCost::minimal());
        j.password = "wrong";
        j.finished = [](lobbyd::LoginWorkers::Job&) {};
        return j;
    }
    // Sends a login and waits until its check waits in the queue (0) or it
    // is refused (the code). The client is read a few milliseconds at a time:
    // a wait under one millisecond reads nothing.
    uint32_t sendUntilQueued(LobbyTestClient& c, const std::string& name, const std::string& pass)
    {
        const size_t before = m_checks->queued();
        CmLogin login;
        login.userName = NzFoundation::CzString(name.c_str());
        login.password = NzFoundation::CzString(pass.c_str());
        const uint32_t request = c.send(login, 0);
        uint32_t refusal = 0;
        EXPECT_TRUE(waitFor([&] {
            if (m_checks->queued() > before)
                return true;
            NzMessaging::CzCommandPtr answer = c.reply(request, 5);
            refusal = refusalCode(answer);
            return answer != nullptr;
        })) << name;
        return refusal;
    }
    // The owner's login through the lobby port or the web form, sent at once
    // and answered later.
    struct OwnerAsks {
        bool web = false;
        std::unique_ptr<LobbyTestClient> client;
        uint32_t request = 0;
        std::future<int> tokenStatus;
        NzMessaging::CzCommandPtr answer;

        // Whether his answer came; the port is read up to readMs at a time.
        bool answered(int readMs)
        {
            if (web)
                return tokenStatus.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
            if (!answer)
                answer = client->reply(request, readMs);
            return answer != nullptr;
        }
        // He is in: a page token bought, or the login taken.
        void expectIn()
        {
            if (web)
                EXPECT_EQ(tokenStatus.get(), 200);
            else
                EXPECT_TRUE(dynamic_cast<CmLoginOp*>(answer.get())) << refusalCode(answer);
        }
    };
    std::unique_ptr<OwnerAsks> ownerAsks(bool web, const std::string& owner, const std::string& pass, uint32_t from)
    {
        auto asks = std::make_unique<OwnerAsks>();
        asks->web = web;
        if (web) {
            asks->tokenStatus
                = std::async(std::launch::async, [this, owner, pass, from] { return token(owner, pass, from); });
        } else {
            asks->client = clientFrom(from);
            CmLogin login;
            login.userName = NzFoundation::CzString(owner.c_str());
            login.password = NzFoundation::CzString(pass.c_str());
            asks->request = asks->client->send(login, 0);
        }
        return asks;
    }
    void advance(std::chrono::milliseconds by)
    {
        m_now += by;
        m_guesses->setNow(m_now);
    }

    Clock::time_point m_now = Clock::now();
    std::shared_ptr<lobbyd::GuessLimiter> m_guesses = std::make_shared<lobbyd::GuessLimiter>();
    std::shared_ptr<lobbyd::LoginWorkers> m_checks;
    std::unique_ptr<lobbyd::WebService> m_web;
    uint32_t m_nextGuesser = 0x7F020001;
};

TEST_F(LobbyGuessingTest, WrongLoginsSentAtOnceForOneAccountAreCheckedOnlyUpToTheLimit)
{
    m_guesses->setNow(m_now); // all arrive within the same moment
    startShared();
    constexpr int kAtOnce = 64, kLimit = 3;
    for (const Door& r : kDoors) {
        SCOPED_TRACE(r.name);
        int checked = 0, held = 0;
        if (r.web) {
            std::atomic<bool> go{false};
            std::vector<std::future<int>> answers;
            for (int i = 0; i < kAtOnce; ++i)
                answers.push_back(std::async(std::launch::async, [&, i] {
                    while (!go)
                        std::this_thread::yield();
                    return token(r.account, "wrongpass", 0x7F000001 + i);
                }));
            go = true;
            for (auto& a : answers) {
                int status = a.get();
                checked += status == 403;
                held += status == 429;
            }
        } else {
            // Each from its own address; every login is sent before any answer is read.
            std::vector<std::unique_ptr<LobbyTestClient>> clients;
            std::vector<uint32_t> requests;
            for (int i = 0; i < kAtOnce; ++i)
                clients.push_back(clientFrom(0x7F000001 + i));
            for (auto& c : clients) {
                CmLogin login;
                login.userName = NzFoundation::CzString(r.account);
                login.password = NzFoundation::CzString("wrongpass");
                requests.push_back(c->send(login, 0));
            }
            for (int i = 0; i < kAtOnce; ++i) {
                uint32_t code = refusalCode(clients[i]->reply(requests[i], 30000));
                checked += code == LobbyServer::kBadLogin;
                held += code == LobbyServer::kTooManyGuesses;
            }
        }
        EXPECT_EQ(checked, kLimit);
        EXPECT_EQ(held, kAtOnce - kLimit);
    }
}

TEST_F(LobbyGuessingTest, TheOwnerGetsInWhileHisAccountIsGuessedAtAndAfterARestart)
{
    constexpr uint32_t kOwner = 0x7F000105, kOwnerElsewhere = 0x7F000177;
    startShared();
    ASSERT_EQ(lobbyLogin("alice", password(), kOwner), 0u); // his usual address
    m_guesses->setNow(m_now);
    struct Row {
        const char* name;
        bool restartFirst;
        bool web;
        uint32_t from;
        std::chrono::milliseconds after; // since the guesses
        uint32_t lobbyAnswer;            // 0: logged in
        int webStatus;
    };
    using std::chrono::milliseconds;
    const Row rows[] = {
        {"from elsewhere he waits like a guesser", false, false, kOwnerElsewhere, milliseconds(0), LobbyServer::kTooManyGuesses, 0},
        {"from his usual address he gets in", false, false, kOwner, milliseconds(0), 0, 0},
        {"on the web too", false, true, kOwner, milliseconds(0), 0, 200},
        {"after a restart", true, false, kOwner, milliseconds(0), 0, 0},
        {"after a restart, on the web", true, true, kOwner, milliseconds(0), 0, 200},
        // However long the guessing went on, the account's wait is short.
        {"from elsewhere, a little later", false, false, kOwnerElsewhere, milliseconds(5000), 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.restartFirst)
            restart();
        guessAt("alice", 40);
        advance(r.after);
        if (r.web)
            EXPECT_EQ(token("alice", password(), r.from), r.webStatus);
        else
            EXPECT_EQ(lobbyLogin("alice", password(), r.from), r.lobbyAnswer);
    }
}

// A name nobody has costs the same work as a wrong password: a check at the
// server's cost, counted among the others (how long either takes on a busy
// machine is measured in bench/lobbyd/lobbyd_logins, not here).
TEST_F(LobbyGuessingTest, ANameWithoutAnAccountIsCheckedAmongTheOthersLikeAWrongPassword)
{
    m_config.hashCost = lobbyd::HashCost::interactive();
    m_config.loginThreads = 1;
    startShared();
    const uint64_t before = m_checks->checksRun();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lobbyLogin("nobody" + std::to_string(i), "guess", 0x7F000301 + i), uint32_t(LobbyServer::kBadLogin));
        EXPECT_EQ(token("nobody_web" + std::to_string(i), "guess", 0x7F000311 + i), 403);
    }
    EXPECT_EQ(m_checks->checksRun(), before + 8) << "each checked against the stand-in hash";
    EXPECT_EQ(lobbyLogin("alice", "wrongpass", 0x7F000321), uint32_t(LobbyServer::kBadLogin));
    EXPECT_EQ(m_checks->checksRun(), before + 9) << "a real account is checked";
    EXPECT_EQ(token("bob_1", "wrongpass", 0x7F000322), 403);
    EXPECT_EQ(m_checks->checksRun(), before + 10) << "the web form's checks run among the same few";
}

TEST_F(LobbyGuessingTest, AGoodLoginRemakesAHashWeakerThanTheServersCost)
{
    m_config.hashCost = lobbyd::HashCost::interactive();
    startShared();
    // The fixture's accounts were hashed at the cheapest cost.
    for (const Door& r : kDoors) {
        SCOPED_TRACE(r.name);
        auto store = openStore();
        ASSERT_TRUE(lobbyd::PasswordHash::needsRehash(store->findByName(r.account)->passwordHash,
                                                      lobbyd::HashCost::interactive()));
        if (r.web)
            ASSERT_EQ(token(r.account, password(), 0x7F000401), 200);
        else
            ASSERT_EQ(lobbyLogin(r.account, password(), 0x7F000401), 0u);
        std::string stored = store->findByName(r.account)->passwordHash;
        EXPECT_FALSE(lobbyd::PasswordHash::needsRehash(stored, lobbyd::HashCost::interactive()));
        EXPECT_TRUE(lobbyd::PasswordHash::verify(stored, password()));
    }
}

// Many addresses each hold a few wrong logins open, at the full hashing cost:
// a player who logged in from his address before is still answered well
// within the lobby's 30 s.
TEST_F(LobbyGuessingTest, APlayerIsServedWhileManyAddressesHoldWrongLoginsOpen)
{
    constexpr int kAddresses = 150, kPerAddress = 4;
    constexpr uint32_t kPlayer = 0x7F000502;
    m_config.hashCost = lobbyd::HashCost::interactive();
    m_config.loginThreads = 2;
    {
        // Accounts to guess at, all with one real hash (made once: it is slow).
        auto store = openStore();
        std::string hash = lobbyd::PasswordHash::make("victim-pass1", m_config.hashCost);
        for (int i = 0; i < kAddresses * kPerAddress / 2; ++i)
            ASSERT_EQ(store->insertHashed("victim" + std::to_string(i), hash),
                      lobbyd::AccountStore::CreateResult::Created);
    }
    startShared();
    ASSERT_EQ(lobbyLogin("carol", password(), kPlayer), 0u); // he played from here before
    const uint64_t checksBefore = m_checks->checksRun();
    std::vector<std::unique_ptr<LobbyTestClient>> attackers;
    int victim = 0, nobody = 0;
    for (int a = 0; a < kAddresses; ++a)
        for (int k = 0; k < kPerAddress; ++k) {
            attackers.push_back(clientFrom(0x7F030001 + a));
            CmLogin login;
            // Half at real accounts, half at names nobody has.
            std::string name = k % 2 ? "victim" + std::to_string(victim++) : "new" + std::to_string(nobody++);
            login.userName = NzFoundation::CzString(name.c_str());
            login.password = NzFoundation::CzString("guess");
            attackers.back()->send(login, 0);
        }
    auto began = Clock::now();
    auto player = clientFrom(kPlayer);
    uint32_t refusal = 0;
    uint32_t user = player->login("carol", password(), &refusal);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    uint64_t checksMeanwhile = m_checks->checksRun() - checksBefore - 1; // less his own
    std::printf("%d addresses x %d open wrong logins, one check ~%lld ms on %u threads: the player logged in after "
                "%.0f ms; %llu checks run meanwhile\n",
                kAddresses, kPerAddress, static_cast<long long>(m_checks->typicalCheck().count()), m_config.loginThreads,
                ms, static_cast<unsigned long long>(checksMeanwhile));
    EXPECT_NE(user, 0u) << refusal; // the client gives up after 20 s
    // He went ahead of the queue, not behind a turn of every address.
    EXPECT_LT(checksMeanwhile, uint64_t(kAddresses * 3 / 4));
}

// Throwaway accounts that each logged in once from an address of their own
// do not make those addresses go first for every account: the player's login
// from his own address is checked ahead of the wrong logins they then send
// for accounts not theirs.
TEST_F(LobbyGuessingTest, AnAddressGoesFirstOnlyForTheAccountsThatLoggedInFromIt)
{
    constexpr int kThrowaway = 20;
    constexpr uint32_t kPlayer = 0x7F000602, kFirst = 0x7F040001;
    m_config.hashCost = lobbyd::HashCost::interactive();
    m_config.loginThreads = 1;
    const std::string hash = lobbyd::PasswordHash::make("throwaway1", m_config.hashCost);
    {
        auto store = openStore();
        for (int i = 0; i < kThrowaway; ++i)
            ASSERT_EQ(store->insertHashed("throw" + std::to_string(i), hash), lobbyd::AccountStore::CreateResult::Created);
    }
    // All of them wait in the queue, however slow the machine makes a check.
    startShared(std::chrono::minutes(30));
    for (int i = 0; i < kThrowaway; ++i)
        ASSERT_EQ(lobbyLogin("throw" + std::to_string(i), "throwaway1", kFirst + i), 0u) << i;
    ASSERT_EQ(lobbyLogin("carol", password(), kPlayer), 0u); // he played from here before

    // The only check thread held: every login queues behind it, in the order sent.
    lobbyd::LoginWorkers::Job first;
    first.address = 0x7F0000FF;
    first.hash = hash;
    first.password = "x";
    HeldWorker held(*m_checks, std::move(first));
    auto waitQueued = [&](size_t count) {
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (m_checks->queued() < count && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return m_checks->queued();
    };
    std::vector<std::unique_ptr<LobbyTestClient>> attackers;
    for (int i = 0; i < kThrowaway; ++i) {
        attackers.push_back(clientFrom(kFirst + i));
        CmLogin login;
        login.userName = NzFoundation::CzString(("throw" + std::to_string((i + 1) % kThrowaway)).c_str());
        login.password = NzFoundation::CzString("guess");
        attackers.back()->send(login, 0);
    }
    ASSERT_EQ(waitQueued(kThrowaway), size_t(kThrowaway));
    auto player = clientFrom(kPlayer);
    CmLogin login;
    login.userName = NzFoundation::CzString("carol");
    login.password = NzFoundation::CzString(password());
    const uint32_t request = player->send(login, 0);
    ASSERT_EQ(waitQueued(kThrowaway + 1), size_t(kThrowaway + 1));
    const uint64_t before = m_checks->checksRun();
    held.release();
    NzMessaging::CzCommandPtr reply = player->reply(request, 120000);
    const uint64_t meanwhile = m_checks->checksRun() - before - 1; // less his own
    std::printf("%d wrong logins queued from addresses throwaway accounts logged in from: %llu checked before the "
                "player's own\n", kThrowaway, static_cast<unsigned long long>(meanwhile));
    EXPECT_TRUE(dynamic_cast<CmLoginOp*>(reply.get())) << refusalCode(reply);
    EXPECT_LT(meanwhile, uint64_t(kThrowaway / 2)) << "he waited behind the throwaway accounts' addresses";
}


// A crowd of accounts, each logging in again and again from an address of its
// own that it logged in from before, keeps 8 logins with its right password
// waiting per address. The owner of another account logs in (or buys a page
// token) from his own address: his check is the next to run, whether the
// queue has room or is full of the crowd's.
TEST_F(LobbyGuessingTest, TheOwnerIsCheckedNextWhileACrowdOfAccountsKeepsLoginsWaiting)
{
    constexpr int kCrowd = 12, kPending = 8;
    constexpr uint32_t kCrowdFrom = 0x7F050001, kOwnerFrom = 0x7F060001;
    m_config.hashCost = lobbyd::HashCost::interactive();
    m_config.loginThreads = 1;
    const std::string kPass = "crowdpass1";
    {
        // Real hashes, so the crowd's checks take their time; made once.
        auto store = openStore();
        const std::string hash = lobbyd::PasswordHash::make(kPass, m_config.hashCost);
        auto add = [&](const std::string& name, uint32_t from) {
            uint32_t id = 0;
            ASSERT_EQ(store->insertHashed(name, hash, &id), lobbyd::AccountStore::CreateResult::Created);
            ASSERT_TRUE(store->rememberLoginAddress(id, dotted(from)));
        };
        for (int i = 0; i < kCrowd; ++i)
            add("crowd" + std::to_string(i), kCrowdFrom + i);
        for (int i = 0; i < 4; ++i)
            add("owner" + std::to_string(i), kOwnerFrom + i);
    }
    struct Row {
        const char* name;
        bool web;
        bool full; // the queue holds no more than one login of each crowd account
    };
    const Row rows[] = {
        {"lobby port", false, false},
        {"web token form", true, false},
        {"lobby port, the queue full", false, true},
        {"web token form, the queue full", true, true},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string owner = "owner" + std::to_string(n);
        const uint32_t ownerFrom = kOwnerFrom + n++;
        // However slow the machine, nobody is refused for the wait.
        restart(std::chrono::minutes(30), r.full ? size_t(kCrowd) : lobbyd::LoginWorkers::kMaxQueued);
        // Each crowd account has logged in lately; the owner not.
        for (int i = 0; i < kCrowd; ++i)
            ASSERT_EQ(lobbyLogin("crowd" + std::to_string(i), kPass, kCrowdFrom + i), 0u) << i;

        HeldWorker held(*m_checks, filler(0x7F0000FF));
        std::vector<std::unique_ptr<LobbyTestClient>> crowd;
        for (int i = 0; i < kCrowd; ++i)
            for (int k = 0; k < kPending; ++k) {
                crowd.push_back(clientFrom(kCrowdFrom + i));
                const uint32_t refusal = sendUntilQueued(*crowd.back(), "crowd" + std::to_string(i), kPass);
                EXPECT_TRUE(refusal == 0 || refusal == LobbyServer::kBusy) << refusal;
            }
        const size_t crowdQueued = m_checks->queued();

        // The owner's login goes in: it waits, or it took a crowd login's
        // place, or it is refused.
        const std::unique_ptr<OwnerAsks> asks = ownerAsks(r.web, owner, kPass, ownerFrom);
        auto answered = [&] { return asks->answered(5); };
        ASSERT_TRUE(waitFor([&] {
            if (answered() || m_checks->queued() > crowdQueued)
                return true;
            for (auto& c : crowd)
                if (c->reply(1, 5))
                    return true; // a crowd login gave up its place
            return false;
        }));
        const uint64_t before = m_checks->checksRun();
        held.release();
        ASSERT_TRUE(waitFor(answered));
        const uint64_t meanwhile = m_checks->checksRun() - before - 1; // less his own
        std::printf("%s: %d accounts x %d logins waiting, %zu of them in the queue; %llu checks ran before the "
                    "owner's\n",
                    r.name, kCrowd, kPending, crowdQueued, static_cast<unsigned long long>(meanwhile));
        asks->expectIn();
        // His was the next; the one thread may have taken a crowd login or
        // two more before his answer was read.
        EXPECT_LE(meanwhile, 2u);
    }
}

// A burst of 600 fresh throwaway accounts, each of which logged in once
// before from an address of its own, each sends one login with its right
// password. The owner of an account of standing at his address (he first
// logged in there forty days ago, and came back twice since), who logged in
// a few times just now, logs in (or buys a page token) from it after them:
// his check runs within a few hashes, whether the queue has room or is full
// of theirs.
TEST_F(LobbyGuessingTest, TheOwnerOfStandingIsCheckedWithinAFewHashesBesideABurstOfFreshAccounts)
{
    constexpr int kCrowd = 600;
    constexpr uint32_t kCrowdFrom = 0x7F0D0001, kOwnerFrom = 0x7F0E0001;
    constexpr int64_t kDay = lobbyd::AccountStore::kDay;
    m_config.hashCost = lobbyd::HashCost::interactive();
    m_config.loginThreads = 1;
    const std::string kPass = "crowdpass1";
    {
        // Real hashes, so the crowd's checks take their time; made once.
        auto store = openStore();
        const std::string hash = lobbyd::PasswordHash::make(kPass, m_config.hashCost);
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        auto add = [&](const std::string& name, uint32_t from, std::vector<int64_t> daysAgo) {
            uint32_t id = 0;
            ASSERT_EQ(store->insertHashed(name, hash, &id), lobbyd::AccountStore::CreateResult::Created);
            for (int64_t d : daysAgo)
                ASSERT_TRUE(store->rememberLoginAddress(id, dotted(from), now - d * kDay));
        };
        for (int i = 0; i < kCrowd; ++i)
            add("fresh" + std::to_string(i), kCrowdFrom + i, {0});
        for (int i = 0; i < 4; ++i) {
            add("elder" + std::to_string(i), kOwnerFrom + i, {40, 20, 3});
            ASSERT_EQ(store->standingAt(store->findByName("elder" + std::to_string(i))->id, dotted(kOwnerFrom + i)),
                      std::optional<uint32_t>(3));
        }
        ASSERT_EQ(store->standingAt(store->findByName("fresh0")->id, dotted(kCrowdFrom)), std::optional<uint32_t>(0));
    }
    struct Row {
        const char* name;
        bool web;
        bool full; // the queue holds the crowd's logins and no more
    };
    const Row rows[] = {
        {"lobby port", false, false},
        {"web token form", true, false},
        {"lobby port, the queue full", false, true},
        {"web token form, the queue full", true, true},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string owner = "elder" + std::to_string(n);
        const uint32_t ownerFrom = kOwnerFrom + n++;
        // However slow the machine, nobody is refused for the wait.
        restart(std::chrono::minutes(30), r.full ? size_t(kCrowd) : lobbyd::LoginWorkers::kMaxQueued);
        // He logged in a few times just now; the crowd not since its one login.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(lobbyLogin(owner, kPass, ownerFrom), 0u) << i;

        HeldWorker held(*m_checks, filler(0x7F0000FF));
        std::vector<std::unique_ptr<LobbyTestClient>> crowd;
        for (int i = 0; i < kCrowd; ++i) {
            crowd.push_back(clientFrom(kCrowdFrom + i));
            ASSERT_EQ(sendUntilQueued(*crowd.back(), "fresh" + std::to_string(i), kPass), 0u) << i;
        }
        ASSERT_EQ(m_checks->queued(), size_t(kCrowd));

        const std::unique_ptr<OwnerAsks> asks = ownerAsks(r.web, owner, kPass, ownerFrom);
        auto answered = [&] { return asks->answered(2); };
        // His check waits: in a full queue in the place of the crowd's
        // latest, which is told busy.
        NzMessaging::CzCommandPtr displaced;
        ASSERT_TRUE(waitFor([&] {
            if (answered())
                return true;
            if (!r.full)
                return m_checks->queued() > size_t(kCrowd);
            displaced = crowd.back()->reply(1, 2);
            return displaced != nullptr;
        }));
        if (r.full) {
            EXPECT_EQ(refusalCode(displaced), uint32_t(LobbyServer::kBusy));
        }
        const uint64_t before = m_checks->checksRun();
        held.release();
        ASSERT_TRUE(waitFor(answered));
        const uint64_t meanwhile = m_checks->checksRun() - before - 1; // less his own
        std::printf("%s: %d fresh accounts' logins waiting; %llu checks ran before the owner's\n", r.name, kCrowd,
                    static_cast<unsigned long long>(meanwhile));
        asks->expectIn();
        // His was the next; the one thread may have taken a crowd login or
        // two more before his answer was read.
        EXPECT_LE(meanwhile, 2u);
    }
}

// A crowd of accounts, each with a login waiting from an address of its own
// that it logged in from before. A newcomer's check from an address no
// account of his knows (a login, a page token, a registration) takes turns
// with theirs: one of the crowd's runs before it, not all.
TEST_F(LobbyGuessingTest, ANewcomerIsCheckedWithinATurnWhileACrowdOfAccountsKeepsLoginsWaiting)
{
    constexpr int kCrowd = 16;
    constexpr uint32_t kCrowdFrom = 0x7F0B0001, kNewFrom = 0x7F0C0001;
    m_config.hashCost = lobbyd::HashCost::interactive();
    m_config.loginThreads = 1;
    const std::string kPass = "crowdpass1";
    {
        // Real hashes, so the crowd's checks take their time; made once.
        auto store = openStore();
        const std::string hash = lobbyd::PasswordHash::make(kPass, m_config.hashCost);
        for (int i = 0; i < kCrowd; ++i) {
            uint32_t id = 0;
            ASSERT_EQ(store->insertHashed("crowd" + std::to_string(i), hash, &id),
                      lobbyd::AccountStore::CreateResult::Created);
            ASSERT_TRUE(store->rememberLoginAddress(id, dotted(kCrowdFrom + i)));
        }
    }
    enum class Kind { Login, Token, Registration };
    struct Row {
        const char* name;
        Kind kind;
    };
    const Row rows[] = {
        {"a login from an address his account has not used", Kind::Login},
        {"a page token from an address his account has not used", Kind::Token},
        {"a registration", Kind::Registration},
    };
    startShared();
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const uint32_t from = kNewFrom + n++;
        // However slow the machine, nobody is refused for the wait.
        restart(std::chrono::minutes(30));
        HeldWorker held(*m_checks, filler(0x7F0000FF));
        std::vector<std::unique_ptr<LobbyTestClient>> crowd;
        for (int i = 0; i < kCrowd; ++i) {
            crowd.push_back(clientFrom(kCrowdFrom + i));
            ASSERT_EQ(sendUntilQueued(*crowd.back(), "crowd" + std::to_string(i), kPass), 0u) << i;
        }
        ASSERT_EQ(m_checks->queued(), size_t(kCrowd));

        std::unique_ptr<LobbyTestClient> newcomer;
        NzMessaging::CzCommandPtr loginAnswer;
        std::future<int> status;
        switch (r.kind) {
        case Kind::Login:
            newcomer = clientFrom(from);
            ASSERT_EQ(sendUntilQueued(*newcomer, "carol", password()), 0u);
            break;
        case Kind::Token:
            status = std::async(std::launch::async, [&] { return token("bob_1", password(), from); });
            break;
        case Kind::Registration:
            status = std::async(std::launch::async, [&] { return registration("fresh" + std::to_string(n), "freshpass1", from); });
            break;
        }
        auto answered = [&] {
            if (newcomer) {
                if (!loginAnswer)
                    loginAnswer = newcomer->reply(1, 2);
                return loginAnswer != nullptr;
            }
            return status.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        };
        ASSERT_TRUE(waitFor([&] { return m_checks->queued() > size_t(kCrowd) || answered(); }));
        const uint64_t before = m_checks->checksRun();
        held.release();
        ASSERT_TRUE(waitFor(answered));
        const uint64_t meanwhile = m_checks->checksRun() - before - 1; // less his own
        std::printf("%s: %d crowd logins waiting; %llu checks ran before the newcomer's\n", r.name, kCrowd,
                    static_cast<unsigned long long>(meanwhile));
        if (newcomer)
            EXPECT_TRUE(dynamic_cast<CmLoginOp*>(loginAnswer.get())) << refusalCode(loginAnswer);
        else
            EXPECT_EQ(status.get(), 200);
        // One of the crowd's, then his; the one thread goes on with the
        // crowd's while his answer travels, and may have taken one or two
        // more before it was read.
        EXPECT_LE(meanwhile, 4u);
    }
}

// Logins the server was too busy to check, and checks given up before their
// turn, tried no password: after any number of them the owner still gets in
// at once from an address his account does not know, on both doors.
TEST_F(LobbyGuessingTest, ABusyAnswerOrACheckGivenUpIsNoGuess)
{
    constexpr int kTimes = 5;
    constexpr uint32_t kHome = 0x7F070001, kElsewhere = 0x7F080001, kNew = 0x7F090001;
    m_config.loginThreads = 1;
    struct Row {
        const char* name;
        bool web;
        bool givenUp; // else refused as busy: the queue is full
        const char* account;
    };
    const Row rows[] = {
        {"lobby port, busy", false, false, "alice"},
        {"web token form, busy", true, false, "bob_1"},
        {"lobby port, given up before its turn", false, true, "carol"},
    };
    m_guesses->setNow(m_now); // the limiter's clock stands still: no wait runs out
    startShared();
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        restart(lobbyd::LoginWorkers::kMaxWait, 4);
        const uint32_t home = kHome + n, elsewhere = kElsewhere + 16 * n, fresh = kNew + n++;
        ASSERT_EQ(lobbyLogin(r.account, password(), home), 0u); // his own address
        {
            HeldWorker held(*m_checks, filler(0x7F0000FF));
            using Submitted = lobbyd::LoginWorkers::Submitted;
            for (uint32_t a = 1; !r.givenUp && m_checks->submit(filler(0x7F000100 + a)) == Submitted::Queued; ++a)
                ASSERT_LE(a, 4u);
            for (int i = 0; i < kTimes; ++i) {
                SCOPED_TRACE(i);
                if (r.givenUp) {
                    // From elsewhere, and gone before the check's turn.
                    auto c = clientFrom(elsewhere + i);
                    ASSERT_EQ(sendUntilQueued(*c, r.account, password()), 0u);
                    c->disconnect();
                    ASSERT_TRUE(waitFor([&] { return m_checks->queued() == 0; }));
                } else if (r.web) {
                    EXPECT_EQ(token(r.account, password(), home), 503);
                } else {
                    EXPECT_EQ(lobbyLogin(r.account, password(), home), uint32_t(LobbyServer::kBusy));
                }
            }
        }
        ASSERT_TRUE(waitFor([&] { return m_checks->outstanding() == 0; }));
        if (r.web)
            EXPECT_EQ(token(r.account, password(), fresh), 200);
        else
            EXPECT_EQ(lobbyLogin(r.account, password(), fresh), 0u);
    }
}


// A name nobody has is checked like a wrong password, in the same queue: it
// waits its turn behind the checks under way, and is refused as busy when the
// queue is full, so neither its time nor its answer tells that nobody has it.
TEST_F(LobbyGuessingTest, ANameNobodyHasWaitsItsTurnLikeAWrongPassword)
{
    m_config.loginThreads = 1;
    struct Row {
        const char* name;
        bool web;
        bool full; // else the queue has room, and its one thread is held
    };
    const Row rows[] = {
        {"lobby port, the queue held", false, false},
        {"web token form, the queue held", true, false},
        {"lobby port, the queue full", false, true},
        {"web token form, the queue full", true, true},
    };
    const char* const kNames[] = {"alice", "nobody"}; // a wrong password, and a name without an account
    m_guesses->setNow(m_now);
    startShared();
    uint32_t from = 0x7F0A0001;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        restart(lobbyd::LoginWorkers::kMaxWait, 4);
        std::vector<std::unique_ptr<LobbyTestClient>> clients;
        std::vector<std::future<int>> tokens;
        {
            HeldWorker held(*m_checks, filler(0x7F0000FF));
            using Submitted = lobbyd::LoginWorkers::Submitted;
            for (uint32_t a = 1; r.full && m_checks->submit(filler(0x7F000100 + a)) == Submitted::Queued; ++a)
                ASSERT_LE(a, 4u);
            for (const char* name : kNames) {
                SCOPED_TRACE(name);
                const size_t before = m_checks->queued();
                if (r.web) {
                    const uint32_t address = from++;
                    tokens.push_back(std::async(std::launch::async, [this, name, address] {
                        return token(name, "wrongpass1", address);
                    }));
                    ASSERT_TRUE(waitFor([&] {
                        return m_checks->queued() > before
                            || tokens.back().wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
                    }));
                    if (r.full)
                        EXPECT_EQ(tokens.back().get(), 503);
                    else
                        EXPECT_EQ(m_checks->queued(), before + 1) << "it waits its turn";
                } else {
                    clients.push_back(clientFrom(from++));
                    EXPECT_EQ(sendUntilQueued(*clients.back(), name, "wrongpass1"), r.full ? uint32_t(LobbyServer::kBusy) : 0u);
                }
            }
        }
        if (r.full)
            continue;
        // Once their turns come, both are told the same.
        for (auto& t : tokens)
            EXPECT_EQ(t.get(), 403);
        for (auto& c : clients)
            EXPECT_EQ(refusalCode(c->reply(1, 60000)), uint32_t(LobbyServer::kBadLogin));
    }
}

}

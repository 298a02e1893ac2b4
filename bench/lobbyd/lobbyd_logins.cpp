// lobbyd_logins: how long the real lobbyd (interactive Argon2id, its two
// check threads) takes to answer a login, measured side by side with an
// anchor in the same run (SideBySide.h: goal_ms, anchor_ms, ratio).
//
// BM_OwnerInCrowd/<addresses>/<web>: a crowd of accounts, each logging in
// from an address of its own that it logged in from before, keeps 8 logins
// with the right password waiting per address (a login answered or refused
// is sent again: at once after an answer, after a second after a refusal).
// The goal: an owner's login (web 0) or page token (web 1) from his own
// address, each frame another owner, given up after 60 s. The anchor: one
// check at the same cost on the bench's thread. Counters: busy (2013 or 503),
// held (2012 or 429), unanswered, the slowest answer (worst_ms), and the
// crowd's logins answered a second.
//
// BM_NewcomerInCrowd/<addresses>/<what>: the same crowd; the goal is a
// newcomer's hash from an address no account of his used: a login (what 0),
// a registration (1) or a page token (2), each frame from another address.
// The same anchor and counters (busy counts 503 and 2013; any other refusal
// or status is odd). Run with BM_OwnerInCrowd (--benchmark_filter=InCrowd)
// to see both lines of the queue served under one crowd.
//
// BM_OwnerBesideFreshBurst/<accounts>: before each goal frame, the owner of
// an account of standing at his address (he first logged in there forty days
// ago, came back twenty and three days ago) logs in three times, then a burst
// of that many fresh accounts, each of which logged in once from an address of
// its own just before the run, each sends one login with its right password
// from there, all at once (burst_ms: how long sending them took). The
// goal: the owner's next login from his own address, given up after 60 s. The
// anchor: one check at the same cost. Each frame another owner and another
// burst; the last burst's connections are closed first, which gives up its
// checks still waiting.
//
// BM_AtFullQueue/<what>: 4,608 accounts over 576 addresses (8 each, of no
// standing) each keep a login with the right password waiting, sent again at
// once after an answer and 0.1 s after a refusal: the queue stays at its
// 4,096. The goal: the owner's login from his own address, as above (what 0),
// or a newcomer's login from an address no account of his used (what 1),
// which is told busy while the queue is full. The same anchor and counters.
//
// BM_UnknownNameBesideWrongPassword/<spinners>: a login with a name nobody
// has (goal) beside a wrong password for an account (anchor), each from an
// address of its own, with that many busy threads of the bench loading the
// machine beside whatever else runs on it.
//
// Run by hand from a release build: build/release/bench/lobbyd/lobbyd_logins
// [--lobbyd PATH] (another lobbyd program, an earlier build say).
#include "FrameTestClient.h"
#include "LoopbackSource.h"
#include "RawHttpClient.h"
#include "ServerProcess.h"
#include "SideBySide.h"

#include "servers/lobbyd/AccountStore.h"
#include "servers/lobbyd/PasswordHash.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "platform/os/Poller.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using NzMessaging::CzCommandPtr;
using lobbyd::HashCost;

constexpr int kPendingPerAddress = 8;
constexpr int kGiveUpMs = 60000;
const char* const kPassword = "crowdpass1";
std::string g_lobbyd = LOBBYD_PATH;

std::string dotted(uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "."
        + std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// Crowd accounts log in from 127.2.x.y, owners from 127.3.x.y, the timing
// client from 127.4.x.y, newcomers from 127.5.x.y, fresh accounts from 127.6.x.y.
uint32_t crowdAddress(int i) { return 0x7F020001u + static_cast<uint32_t>(i); }
uint32_t freshAddress(int i) { return 0x7F060001u + static_cast<uint32_t>(i); }
uint32_t ownerAddress(int i) { return 0x7F030001u + static_cast<uint32_t>(i); }
uint32_t probeAddress(int i) { return 0x7F040001u + static_cast<uint32_t>(i); }
uint32_t newcomerAddress(int i) { return 0x7F050001u + static_cast<uint32_t>(i); }

// The accounts of a run, each with the password kPassword.
struct Accounts {
    int crowd = 0;           // crowd<i>, from crowdAddress(i / crowdPerAddress), logged in there once
    int crowdPerAddress = 1;
    int fresh = 0;           // fresh<i>, from freshAddress(i), logged in there once
    bool ownersOfStanding = false; // else the owners logged in from their addresses once, just now
};

// A run folder with the accounts, and lobbyd started on it.
class Lobbyd {
public:
    static constexpr int kOwners = 256;
    static constexpr int kVictims = 128;

    explicit Lobbyd(int crowd) : Lobbyd(Accounts{crowd, 1, 0, false}) {}
    explicit Lobbyd(const Accounts& accounts)
    {
        char pattern[] = "/tmp/lobbyd-logins-XXXXXX";
        m_folder = ::mkdtemp(pattern);
        writeLocations();
        m_hash = lobbyd::PasswordHash::make(kPassword, HashCost::interactive());
        std::string error;
        auto store = lobbyd::AccountStore::open(m_folder + "/lobbyd.db", error);
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        auto add = [&](const std::string& name, uint32_t from, std::vector<int64_t> daysAgo) {
            uint32_t id = 0;
            store->insertHashed(name, m_hash, &id);
            for (int64_t d : daysAgo)
                store->rememberLoginAddress(id, dotted(from), now - d * lobbyd::AccountStore::kDay);
        };
        for (int i = 0; i < accounts.crowd; ++i)
            add("crowd" + std::to_string(i), crowdAddress(i / accounts.crowdPerAddress), {0});
        for (int i = 0; i < accounts.fresh; ++i)
            add("fresh" + std::to_string(i), freshAddress(i), {0});
        for (int i = 0; i < kOwners; ++i)
            add("owner" + std::to_string(i), ownerAddress(i),
                accounts.ownersOfStanding ? std::vector<int64_t>{40, 20, 3} : std::vector<int64_t>{0});
        for (int i = 0; i < kVictims; ++i)
            add("victim" + std::to_string(i), 0, {});
        store.reset();
        m_server.start(g_lobbyd,
                       {"--port", "0", "--web-port", "0", "--database", m_folder + "/lobbyd.db", "--locations",
                        m_folder + "/LocationCfg/locations.xml", "--ticket-key", m_folder + "/key", "--gamed",
                        "lord=127.0.0.1:7101", "--no-link-needed", "--demo-name", "", "--quiet"},
                       m_folder + "/lobbyd.log");
        m_port = m_server.port(0);
        m_webPort = m_server.port(1);
    }
    ~Lobbyd()
    {
        m_server.stop();
        std::filesystem::remove_all(m_folder);
    }
    bool up() const { return m_port != 0 && m_webPort != 0; }
    uint16_t port() const { return m_port; }
    uint16_t webPort() const { return m_webPort; }
    const std::string& hash() const { return m_hash; }

private:
    void writeLocations()
    {
        std::filesystem::create_directories(m_folder + "/LocationCfg");
        std::ofstream(m_folder + "/LocationCfg/locations.xml")
            << "<config><locations><location attribute=\"POKER\" ids=\"1\" count=\"1\">"
               "<location attribute=\"zone\" ids=\"10\" count=\"1\" serviceType=\"1\">"
               "<location attribute=\"room\" ids=\"1001\" count=\"1\" limit=\"100000\">"
               "<location url=\"LocationCfg/room.xml\" ids=\"1001\" count=\"1\"/></location></location></location>"
               "</locations></config>";
        std::ofstream(m_folder + "/LocationCfg/room.xml")
            << "<config><locations><location attribute=\"table\" count=\"4\">"
               "<location attribute=\"chair\" capacity=\"1\" count=\"3\"/></location></locations></config>";
    }

    std::string m_folder;
    std::string m_hash;
    e2e::ServerProcess m_server;
    uint16_t m_port = 0;
    uint16_t m_webPort = 0;
};

// Sends a login and reads until its answer: the user id, else the refusal
// code (0: none within the wait, or the connection closed).
struct LoginAnswer {
    bool loggedIn = false;
    uint32_t refusal = 0;
};
class Client : public FrameTestClient {
public:
    using FrameTestClient::FrameTestClient;
    bool sendLogin(const std::string& name, const std::string& password)
    {
        CmLogin login;
        login.userName = NzFoundation::CzString(name.c_str());
        login.password = NzFoundation::CzString(password.c_str());
        login.requestId = 1;
        NzMessaging::CzMessage m;
        m.setCommand(login);
        return sendMessage(m) == 0;
    }
    LoginAnswer login(const std::string& name, const std::string& password, int timeoutMs)
    {
        LoginAnswer answer;
        if (!sendLogin(name, password))
            return answer;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            CzCommandPtr c = left > 0 ? next(int(left)) : nullptr;
            if (!c)
                break;
            if (dynamic_cast<CmLoginOp*>(c.get()))
                answer.loggedIn = true;
            else if (auto* thrown = dynamic_cast<CmThrownMsg*>(c.get()))
                answer.refusal = thrown->m_msgId;
            if (answer.loggedIn || answer.refusal)
                break;
        }
        return answer;
    }
};

// The crowd: its own thread keeps kPendingPerAddress logins waiting from
// each address: of one account per address (each sent again a second after a
// refusal), or of one account each (accountEach: again 0.1 s after a refusal).
class Crowd {
public:
    Crowd(uint16_t port, int addresses, bool accountEach = false)
        : m_port(port), m_slots(size_t(addresses) * kPendingPerAddress),
          m_again(accountEach ? std::chrono::milliseconds(100) : std::chrono::milliseconds(1000))
    {
        for (size_t i = 0; i < m_slots.size(); ++i) {
            m_slots[i].account = accountEach ? int(i) : int(i / kPendingPerAddress);
            m_slots[i].address = int(i / kPendingPerAddress);
        }
        m_thread = std::thread([this] { run(); });
    }
    ~Crowd()
    {
        m_stop = true;
        m_thread.join();
        for (Slot& s : m_slots)
            s.channel.close();
    }
    // Every slot has sent its first login.
    bool started() const { return m_started.load(); }
    uint64_t answered() const { return m_answered.load(); }

private:
    struct Slot {
        int account = 0;
        int address = 0; // crowdAddress's number
        NzMessaging::CzMsgChannel channel;
        Clock::time_point nextAt{};
        bool waiting = false;
    };
    // Connects if need be and sends the slot's login.
    void send(size_t i)
    {
        Slot& s = m_slots[i];
        if (!s.channel.isValid()) {
            int fd = bench::connectFromAddress(m_port, crowdAddress(s.address));
            if (fd < 0) {
                s.nextAt = Clock::now() + std::chrono::milliseconds(100);
                return;
            }
            s.channel = NzMessaging::CzMsgChannel::adopt(fd);
            m_poller.add(fd, i);
        }
        CmLogin login;
        login.userName = NzFoundation::CzString(("crowd" + std::to_string(s.account)).c_str());
        login.password = NzFoundation::CzString(kPassword);
        login.requestId = 1;
        NzMessaging::CzMessage m;
        m.setCommand(login);
        if (s.channel.send(m, 1000) != 0) {
            drop(s, 100);
            return;
        }
        s.waiting = true;
    }
    void drop(Slot& s, int againMs)
    {
        m_poller.remove(s.channel.fd());
        s.channel.close();
        s.channel = NzMessaging::CzMsgChannel();
        s.waiting = false;
        s.nextAt = Clock::now() + std::chrono::milliseconds(againMs);
    }
    void read(Slot& s)
    {
        for (;;) {
            NzMessaging::CzMessage m;
            int r = s.channel.receive(m);
            if (r == NzMessaging::kChannelNoData)
                return;
            if (r != NzMessaging::kChannelOk)
                return drop(s, 100);
            while (CzCommandPtr c = m.takeCommand()) {
                if (dynamic_cast<CmLoginOp*>(c.get())) {
                    ++m_answered;
                    return drop(s, 0); // a player now: the next login needs a new connection
                }
                if (dynamic_cast<CmThrownMsg*>(c.get())) {
                    s.waiting = false;
                    s.nextAt = Clock::now() + m_again;
                }
            }
        }
    }
    void run()
    {
        for (size_t i = 0; i < m_slots.size() && !m_stop; ++i)
            send(i);
        m_started = true;
        std::vector<platform::net::PollEvent> events;
        while (!m_stop) {
            m_poller.wait(events, 20);
            for (const auto& e : events)
                if (m_slots[e.userWord].channel.isValid())
                    read(m_slots[e.userWord]);
            const auto now = Clock::now();
            for (size_t i = 0; i < m_slots.size() && !m_stop; ++i)
                if (!m_slots[i].waiting && m_slots[i].nextAt <= now)
                    send(i);
        }
    }

    uint16_t m_port;
    std::vector<Slot> m_slots;
    const std::chrono::milliseconds m_again;
    platform::net::Poller m_poller;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_started{false};
    std::atomic<uint64_t> m_answered{0};
    std::thread m_thread;
};

// The status of a form posted to the web service (0: none within the wait).
int postForm(uint16_t webPort, const std::string& path, const std::string& body, uint32_t from)
{
    testsupport::RawClient client(dotted(from).c_str(), webPort);
    if (!client.send("POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                     "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body))
        return 0;
    if (!client.readAnswer(Clock::now() + std::chrono::milliseconds(kGiveUpMs)))
        return 0;
    const std::string& in = client.received();
    return in.size() > 12 ? std::stoi(in.substr(9, 3)) : 0;
}

int pageToken(uint16_t webPort, const std::string& name, uint32_t from)
{
    return postForm(webPort, "/login/token", "username=" + name + "&password=" + kPassword, from);
}

int registration(uint16_t webPort, const std::string& name, uint32_t from)
{
    return postForm(webPort, "/GameDBService/free_reg/free.jsp",
                    "username=" + name + "&password=" + kPassword + "&password2=" + kPassword, from);
}

// Starts lobbyd and a crowd of the given addresses, and waits until the
// crowd's logins fill the queue; no crowd when lobbyd did not start.
struct CrowdRun {
    explicit CrowdRun(int addresses) : CrowdRun(Accounts{addresses, 1, 0, false}, addresses, false) {}
    CrowdRun(const Accounts& accounts, int addresses, bool accountEach) : lobbyd(accounts)
    {
        if (!lobbyd.up())
            return;
        crowd = std::make_unique<Crowd>(lobbyd.port(), addresses, accountEach);
        const auto warm = Clock::now() + std::chrono::seconds(120);
        while (!crowd->started() && Clock::now() < warm)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::seconds(3)); // the queue fills
        answeredBefore = crowd->answered();
        began = Clock::now();
    }
    // Times one goal frame into worst_ms.
    template <class Frame>
    void timed(Frame frame)
    {
        const auto start = Clock::now();
        frame();
        worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    void report(benchmark::State& state, int busy, int held, int unanswered) const
    {
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        state.counters["busy"] = busy;
        state.counters["held"] = held;
        state.counters["unanswered"] = unanswered;
        state.counters["worst_ms"] = worstMs;
        state.counters["crowd_per_s"] = double(crowd->answered() - answeredBefore) / seconds;
    }

    Lobbyd lobbyd;
    std::unique_ptr<Crowd> crowd;
    uint64_t answeredBefore = 0;
    Clock::time_point began{};
    double worstMs = 0;
};

void BM_OwnerInCrowd(benchmark::State& state)
{
    const int addresses = int(state.range(0));
    const bool web = state.range(1) != 0;
    CrowdRun crowd(addresses);
    if (!crowd.crowd) {
        state.SkipWithError("lobbyd did not start");
        return;
    }
    Lobbyd& lobbyd = crowd.lobbyd;
    int owner = 0, busy = 0, held = 0, unanswered = 0;
    bench::SideBySide run;
    run.framesPerBlock = 1;
    run.goalFrame = [&] {
        crowd.timed([&] {
            const int i = owner++ % Lobbyd::kOwners;
            const std::string name = "owner" + std::to_string(i);
            if (web) {
                int status = pageToken(lobbyd.webPort(), name, ownerAddress(i));
                busy += status == 503;
                held += status == 429;
                unanswered += status == 0;
                return;
            }
            Client c(lobbyd.port());
            if (!c.connectFrom(ownerAddress(i))) {
                ++unanswered;
                return;
            }
            LoginAnswer a = c.login(name, kPassword, kGiveUpMs);
            busy += a.refusal == 2013;
            held += a.refusal == 2012;
            unanswered += !a.loggedIn && a.refusal == 0;
        });
    };
    run.anchorFrame = [&] { benchmark::DoNotOptimize(lobbyd::PasswordHash::verify(lobbyd.hash(), kPassword)); };
    run.run(state);
    crowd.report(state, busy, held, unanswered);
}

void BM_NewcomerInCrowd(benchmark::State& state)
{
    const int addresses = int(state.range(0));
    const int what = int(state.range(1));
    CrowdRun crowd(addresses);
    if (!crowd.crowd) {
        state.SkipWithError("lobbyd did not start");
        return;
    }
    Lobbyd& lobbyd = crowd.lobbyd;
    int newcomer = 0;
    int busy = 0, held = 0, unanswered = 0, odd = 0;
    auto webAnswer = [&](int status, int good) {
        busy += status == 503;
        held += status == 429;
        unanswered += status == 0;
        odd += status != good && status != 503 && status != 429 && status != 0;
    };
    bench::SideBySide run;
    run.framesPerBlock = 1;
    run.goalFrame = [&] {
        crowd.timed([&] {
            const int i = newcomer++;
            const uint32_t from = newcomerAddress(i);
            // Accounts that never logged in, each time from another address.
            const std::string victim = "victim" + std::to_string(i % Lobbyd::kVictims);
            if (what == 1)
                return webAnswer(registration(lobbyd.webPort(), "fresh" + std::to_string(i), from), 200);
            if (what == 2)
                return webAnswer(pageToken(lobbyd.webPort(), victim, from), 200);
            Client c(lobbyd.port());
            if (!c.connectFrom(from)) {
                ++unanswered;
                return;
            }
            LoginAnswer a = c.login(victim, kPassword, kGiveUpMs);
            busy += a.refusal == 2013;
            held += a.refusal == 2012;
            unanswered += !a.loggedIn && a.refusal == 0;
            odd += a.refusal != 0 && a.refusal != 2013 && a.refusal != 2012;
        });
    };
    run.anchorFrame = [&] { benchmark::DoNotOptimize(lobbyd::PasswordHash::verify(lobbyd.hash(), kPassword)); };
    run.run(state);
    crowd.report(state, busy, held, unanswered);
    state.counters["odd"] = odd;
}

// One login of an owner from his own address; what went wrong is counted.
struct OwnerCounts {
    int busy = 0, held = 0, unanswered = 0;
    void login(uint16_t port, int owner)
    {
        const int i = owner % Lobbyd::kOwners;
        Client c(port);
        if (!c.connectFrom(ownerAddress(i))) {
            ++unanswered;
            return;
        }
        LoginAnswer a = c.login("owner" + std::to_string(i), kPassword, kGiveUpMs);
        busy += a.refusal == 2013;
        held += a.refusal == 2012;
        unanswered += !a.loggedIn && a.refusal == 0;
    }
};

void BM_OwnerBesideFreshBurst(benchmark::State& state)
{
    constexpr int kFrames = 3; // as many as the iterations below
    const int accounts = int(state.range(0));
    Lobbyd lobbyd(Accounts{0, 1, accounts * kFrames, true});
    if (!lobbyd.up()) {
        state.SkipWithError("lobbyd did not start");
        return;
    }
    OwnerCounts goal, lately;
    int owner = 0, frame = 0, burstUnsent = 0;
    double worstMs = 0, burstMs = 0;
    std::vector<std::unique_ptr<Client>> burst;
    bench::SideBySide run;
    run.framesPerBlock = 1;
    run.beforeGoal = [&] {
        burst.clear(); // the last burst's checks still waiting are given up
        for (int k = 0; k < 3; ++k)
            lately.login(lobbyd.port(), owner);
        // Connected first, so that the logins go out at once.
        const int first = (frame++ % kFrames) * accounts;
        std::vector<bool> connected;
        for (int k = first; k < first + accounts; ++k) {
            burst.push_back(std::make_unique<Client>(lobbyd.port()));
            connected.push_back(burst.back()->connectFrom(freshAddress(k)));
        }
        const auto start = Clock::now();
        for (int k = 0; k < accounts; ++k)
            burstUnsent += !connected[k] || !burst[k]->sendLogin("fresh" + std::to_string(first + k), kPassword);
        burstMs = std::max(burstMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    run.goalFrame = [&] {
        const auto start = Clock::now();
        goal.login(lobbyd.port(), owner++);
        worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    run.anchorFrame = [&] { benchmark::DoNotOptimize(lobbyd::PasswordHash::verify(lobbyd.hash(), kPassword)); };
    run.run(state);
    burst.clear();
    state.counters["busy"] = goal.busy;
    state.counters["held"] = goal.held;
    state.counters["unanswered"] = goal.unanswered;
    state.counters["worst_ms"] = worstMs;
    state.counters["burst_ms"] = burstMs;
    state.counters["burst_unsent"] = burstUnsent;
    state.counters["lately_failed"] = lately.busy + lately.held + lately.unanswered;
}

void BM_AtFullQueue(benchmark::State& state)
{
    constexpr int kAddresses = 576;
    const bool newcomer = state.range(0) != 0;
    CrowdRun crowd(Accounts{kAddresses * kPendingPerAddress, kPendingPerAddress, 0, true}, kAddresses, true);
    if (!crowd.crowd) {
        state.SkipWithError("lobbyd did not start");
        return;
    }
    Lobbyd& lobbyd = crowd.lobbyd;
    OwnerCounts counts;
    int owner = 0, next = 0, odd = 0;
    bench::SideBySide run;
    run.framesPerBlock = 1;
    run.goalFrame = [&] {
        crowd.timed([&] {
            if (!newcomer)
                return counts.login(lobbyd.port(), owner++);
            const int i = next++;
            Client c(lobbyd.port());
            if (!c.connectFrom(newcomerAddress(i))) {
                ++counts.unanswered;
                return;
            }
            LoginAnswer a = c.login("victim" + std::to_string(i % Lobbyd::kVictims), kPassword, kGiveUpMs);
            counts.busy += a.refusal == 2013;
            counts.held += a.refusal == 2012;
            counts.unanswered += !a.loggedIn && a.refusal == 0;
            odd += a.refusal != 0 && a.refusal != 2013 && a.refusal != 2012;
        });
    };
    run.anchorFrame = [&] { benchmark::DoNotOptimize(lobbyd::PasswordHash::verify(lobbyd.hash(), kPassword)); };
    run.run(state);
    crowd.report(state, counts.busy, counts.held, counts.unanswered);
    state.counters["odd"] = odd;
}

void BM_UnknownNameBesideWrongPassword(benchmark::State& state)
{
    Lobbyd lobbyd(0);
    if (!lobbyd.up()) {
        state.SkipWithError("lobbyd did not start");
        return;
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    for (int64_t i = 0; i < state.range(0); ++i)
        spinners.emplace_back([&stop] {
            volatile uint64_t x = 0;
            while (!stop.load(std::memory_order_relaxed))
                x = x + 1;
        });
    // Each guess from an address of its own, at most three at one account:
    // none of them waits for the guess count.
    int probe = 0, wrong = 0, unknown = 0, odd = 0;
    auto answerOf = [&](const std::string& name) {
        Client c(lobbyd.port());
        if (!c.connectFrom(probeAddress(probe++ % 60000)))
            return ++odd, void();
        LoginAnswer a = c.login(name, "not-it-1", kGiveUpMs);
        odd += a.refusal != 2001;
    };
    bench::SideBySide run;
    run.framesPerBlock = 1;
    run.goalFrame = [&] { answerOf("nobody" + std::to_string(unknown++)); };
    run.anchorFrame = [&] { answerOf("victim" + std::to_string(wrong++ / 3 % Lobbyd::kVictims)); };
    run.run(state);
    stop = true;
    for (std::thread& t : spinners)
        t.join();
    state.counters["not_2001"] = odd;
}

}

BENCHMARK(BM_OwnerInCrowd)
    ->ArgNames({"addresses", "web"})
    ->Args({200, 0})
    ->Args({640, 0})
    ->Args({200, 1})
    ->Args({640, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_NewcomerInCrowd)
    ->ArgNames({"addresses", "what"})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Args({200, 2})
    ->Args({640, 0})
    ->Args({640, 1})
    ->Args({640, 2})
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OwnerBesideFreshBurst)
    ->ArgName("accounts")
    ->Arg(300)
    ->Arg(600)
    ->Arg(3000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_AtFullQueue)
    ->ArgName("newcomer")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_UnknownNameBesideWrongPassword)
    ->ArgName("spinners")
    ->Arg(0)
    ->Arg(8)
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    registerLobbyCommands();
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--lobbyd") {
            g_lobbyd = argv[i + 1];
            for (int j = i; j + 2 <= argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

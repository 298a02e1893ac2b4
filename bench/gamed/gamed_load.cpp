// gamed_load: one real gamed process on one core, thousands of landlord or
// mahjong tables of scripted clients on loopback. Prints the server's memory
// per table, its CPU use, the echo latency of moves to every seat (to the
// kernel's stamp of the notice's arrival, so the tool's own loop is not in
// it), a server-side player's move time, hands played, refusals and
// disconnects.
// Exits non-zero only when gamed fails to start or dies.
//
// --full-tables N seats a client at every seat of the first N tables (each
// other table holds one client beside server-side players); "all" fills every
// table. Where the descriptor limit cannot hold that many clients (each is a
// socket here and one in gamed), the last of those tables get one client.
//
//   gamed_load [--game lord|mahjong] [--gamed PATH] [--tables N] [--full-tables N|all] [--seconds N]
//              [--bot-wait-ms N] [--bot-act-ms N] [--next-hand-ms N] [--seed N]
//              [--setup-seconds N] [--batch N] [--core N] [--threads N]
#include "ArrivalStamp.h"
#include "GamedProcess.h"
#include "LoopbackEcho.h"
#include "LoopbackSource.h"

#include "LordTestClient.h"
#include "MahjongTestClient.h"

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "lord/commands/LordCommands.h"
#include "pavilion/commands/MjPlayCommands.h"
#include "pavilion/commands/MjStartCommands.h"
#include "platform/os/Poller.h"
#include "servers/gamed/TableGame.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <functional>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Steady clock, used for intervals and deadlines because it can't step when the system time is
// adjusted. Its values must not be compared with testsupport::wallClockNs(), which times moves
// against the kernel's arrival stamps.
int64_t nowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// Whole milliseconds on the same steady clock, rounded down. Setup deadlines, pump() and the end
// of the measuring window all use this scale.
int64_t nowMs()
{
    return nowNs() / 1000000;
}


// Filled once by parseOptions() and then trimmed in main(), which may lower fullTables to suit the
// descriptor limit. Each LoadRun keeps a reference to it, so it has to be final before the shards
// are built and outlive them.
struct Options {
    std::string game = "lord";
    std::string gamedPath;
    uint32_t tables = 2000;
    uint32_t fullTables = 100;
    uint32_t seconds = 30;
    uint32_t botWaitMs = 50;
    uint32_t botActMs = 300;
    int64_t nextHandMs = -1; // -1: gamed's own default
    uint64_t seed = 20240917;
    uint32_t setupSeconds = 120;
    uint32_t batch = 100;
    int core = 0;
    uint32_t threads = 1; // client threads, each with its own share of the tables
};

const char* kUsage =
    "usage: gamed_load [--game lord|mahjong] [--gamed PATH] [--tables N] [--full-tables N|all] [--seconds N]\n"
    "                  [--bot-wait-ms N] [--bot-act-ms N] [--next-hand-ms N] [--seed N]\n"
    "                  [--setup-seconds N] [--batch N] [--core N] [--threads N]\n";

// Reads strict name and value pairs and returns false on the first thing it can't use. Help also
// returns false, so main() prints the usage text and exits with 2 in both cases.
bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help" || name == "-h")
            return false;
        if (i + 1 >= argc) {
            std::fprintf(stderr, "gamed_load: %s needs a value\n", name.c_str());
            return false;
        }
        std::string value = argv[++i];
        char* end = nullptr;
        // The number is parsed for every option, even those taking text, and only counts where
        // number() is asked. The minus sign is tested separately because strtoull accepts "-5" and
        // wraps it to a huge value, and the end pointer rejects trailing text such as "10x".
        unsigned long long n = std::strtoull(value.c_str(), &end, 10);
        bool numeric = !value.empty() && end && *end == '\0' && value[0] != '-';
        auto number = [&](unsigned long long max) {
            return numeric && n <= max;
        };
        if (name == "--gamed")
            o.gamedPath = value;
        else if (name == "--game" && (value == "lord" || value == "mahjong"))
            o.game = value;
        else if (name == "--tables" && number(100000))
            o.tables = static_cast<uint32_t>(n);
        else if (name == "--full-tables" && value == "all")
            o.fullTables = UINT32_MAX; // a client at every seat of every table
        else if (name == "--full-tables" && number(100000))
            o.fullTables = static_cast<uint32_t>(n);
        else if (name == "--seconds" && number(3600))
            o.seconds = static_cast<uint32_t>(n);
        else if (name == "--bot-wait-ms" && number(600000))
            o.botWaitMs = static_cast<uint32_t>(n);
        else if (name == "--bot-act-ms" && number(60000))
            o.botActMs = static_cast<uint32_t>(n);
        else if (name == "--next-hand-ms" && number(600000))
            o.nextHandMs = static_cast<int64_t>(n);
        else if (name == "--seed" && number(ULLONG_MAX) && n != 0)
            o.seed = n;
        else if (name == "--setup-seconds" && number(3600))
            o.setupSeconds = static_cast<uint32_t>(n);
        else if (name == "--batch" && number(10000) && n > 0)
            o.batch = static_cast<uint32_t>(n);
        else if (name == "--core" && number(1023))
            o.core = static_cast<int>(n);
        else if (name == "--threads" && number(64) && n > 0)
            o.threads = static_cast<uint32_t>(n);
        else {
            std::fprintf(stderr, "gamed_load: unknown option or bad value: %s %s\n", name.c_str(), value.c_str());
            return false;
        }
    }
    if (o.tables == 0 || o.seconds == 0) {
        std::fprintf(stderr, "gamed_load: --tables and --seconds must be positive\n");
        return false;
    }
    // Turns the UINT32_MAX of "all" into the real table count and guarantees fullTables <= tables,
    // which the subtraction in main()'s descriptor estimate relies on to stay non-negative.
    o.fullTables = std::min(o.fullTables, o.tables);
    return true;
}

// The user whose move a notice announces; 0 when the command is not a move notice.
uint32_t moverOf(NzMessaging::CzCommand& command)
{
    // Tries each kind of move notice in turn: lord calls and discards, their passes, then the
    // mahjong discard. Zero can stand for "no mover" because the clients' user ids start at 1000.
    if (auto* c = dynamic_cast<CgLordCallMu*>(&command))
        return c->userId;
    if (auto* c = dynamic_cast<CgLordGiveUpCallMu*>(&command))
        return c->userId();
    if (auto* c = dynamic_cast<CgLordDiscard*>(&command))
        return c->userId;
    if (auto* c = dynamic_cast<CgLordGiveUpDiscard*>(&command))
        return c->userId();
    if (auto* c = dynamic_cast<CmPlayOneCardOp*>(&command))
        return c->m_userId;
    return 0;
}

// Mahjong's four seats, the larger of the two games; lord tables use the first three entries. The
// seat arrays are sized by it and the uint8_t mask in Pending must have a bit for each seat.
constexpr uint32_t kMaxSeats = 4;

// What one table's callbacks share. The client pointers are borrowed from LoadRun::m_clients,
// which never drops a client during a run, not even a disconnected one.
struct TableRun {
    uint32_t tableId = 0;
    std::vector<GamedTestClient*> clients; // by seat on full tables
    // A move sent by the client at a seat and the seats that have seen its notice.
    struct Pending {
        // Set when the move is sent and cleared when the last seat's notice is in, so a later
        // notice for the same mover is ignored until that client moves again.
        bool active = false;
        int64_t sentNs = 0; // testsupport::wallClockNs()
        // One bit per seat. With three clients the mask is complete at 0b111, which is 7; a second
        // notice at the same seat sets the same bit and changes nothing.
        uint8_t seen = 0;
        int64_t lastArrivalNs = 0; // of the notice at the seats that have it
    };
    std::array<Pending, kMaxSeats> pending{};
    // A server-side player's draw seen by the table's client, by seat.
    std::array<int64_t, kMaxSeats> serverDrawNs{};
};

// Samples of one shard. Only that shard's loop appends to them, so there is no lock; the lists are
// read after the client threads have been joined.
struct Latencies {
    bool measuring = false;
    int64_t windowStartNs = 0;
    int64_t windowWallNs = 0; // the same moment by testsupport::wallClockNs()
    std::vector<int64_t> echoNs;
    uint64_t unanswered = 0; // a move replaced before every seat saw its notice
    // From a server-side player's draw to its discard, as a client sees them.
    std::vector<int64_t> serverMoveNs;
};

// One event loop with its own poller, clients, tables and samples, sharing no mutable state with
// other instances. Tables are opened first, then pump() drives everything: it reads the sockets,
// and the clients call back into onNotice() or onServerPlayer(). The counting methods walk the
// plain client objects, so they must not run while another thread is inside pump().
class LoadRun {
public:
    LoadRun(const Options& options, uint16_t port, const servers::TicketKey& key)
        : m_options(options), m_port(port), m_key(key)
    {
        // Room for 1,048,576 samples, 8 MiB of address space, so the list doesn't have to be
        // copied to a larger block in the middle of the measuring window.
        m_latency.echoNs.reserve(1u << 20);
    }

    // Opens one table's clients, joins and readies them. False when a connect fails.
    bool openTable(uint32_t index)
    {
        // Allocated on its own because the callbacks capture its address, which has to stay the
        // same while m_tables grows.
        auto run = std::make_unique<TableRun>();
        run->tableId = index + 1;
        bool full = index < m_options.fullTables;
        const uint32_t tableSeats = mahjong() ? 4 : 3;
        uint32_t seats = full ? tableSeats : 1;
        TableRun* table = run.get();
        m_tables.push_back(std::move(run));
        for (uint32_t s = 0; s < seats; ++s) {
            // A lone client takes a different seat from table to table, so the load covers every
            // position: on lord tables 0, 1, 2 and 3 it sits at seats 0, 1, 2 and 0.
            uint32_t seat = full ? s : index % tableSeats;
            // The index is the table's number in the whole run, not within the shard. In lord,
            // seat 2 of table index 5 gets 1000 + 5 * 3 + 2 = 1017, and no other table can reach
            // that id.
            uint32_t userId = 1000 + index * tableSeats + s; // unique across shards
            std::unique_ptr<GamedTestClient> client;
            if (mahjong())
                client = std::make_unique<MahjongTestClient>(m_port, userId, m_key);
            else
                client = std::make_unique<LordTestClient>(m_port, userId, m_key);
            if (!client->adopt(bench::connectFromLoopback(m_port, index * tableSeats + s))) {
                ++m_connectFailures;
                continue;
            }
            GamedTestClient* c = client.get();
            // The slot travels through the poller as the event's user word and comes back in
            // pump() as the index into m_clients and m_live. Both vectors therefore grow together
            // and are never compacted.
            size_t slot = m_clients.size();
            m_clients.push_back(std::move(client));
            m_live.push_back(true);
            if (!m_poller.add(c->fd(), slot)) {
                ++m_connectFailures;
                // The failed client keeps its slot but is marked dead, so later slots still line
                // up and the client itself stays owned by m_clients.
                m_live.back() = false;
                c->disconnect();
                continue;
            }
            table->clients.push_back(c);
            if (full) {
                // A move is timed from its send to the kernel's stamp of its
                // notice at the last seat: what gamed takes, not what this
                // tool's loop takes to read thousands of sockets.
                c->stampArrivals();
                c->onMoveSent = [this, table, s](NzMessaging::CzCommand&) {
                    TableRun::Pending& p = table->pending[s];
                    // The earlier move has not been seen at every seat, so its timing is given up
                    // and counted. The entry is then overwritten, because a seat holds at most one
                    // pending move.
                    if (p.active && m_latency.measuring)
                        ++m_latency.unanswered;
                    p = {true, testsupport::wallClockNs(), 0, 0};
                };
                c->onCommand = [this, table, s](NzMessaging::CzCommand& command) { onNotice(*table, s, command); };
            } else if (mahjong()) {
                // Only lone mahjong clients watch the server-side players. Lone lord clients get
                // no callback and simply add load.
                c->onCommand = [this, table](NzMessaging::CzCommand& command) { onServerPlayer(*table, command); };
            }
            // The join comes after the callbacks are in place, so the first command that answers
            // it already finds them.
            c->join(table->tableId, seat);
            if (!mahjong())
                static_cast<LordTestClient*>(c)->ready(); // mahjong clients verify when asked
        }
        // A table with some failed connects still counts as opened; each failure has been added to
        // m_connectFailures already.
        return !table->clients.empty();
    }

    // The loopback round trip, pinged from this same loop.
    bool startAnchor(int core)
    {
        // The echo has to be started before its descriptor can be watched. When either step fails
        // the caller only prints a note, and the load run goes on without the comparison.
        return m_anchor.start(core) && m_poller.add(m_anchor.fd(), kAnchorWord);
    }
    std::vector<int64_t>& anchorNs() { return m_anchor.roundTripsNs(); }

    // Handles what arrives for up to waitMs.
    void pump(int waitMs)
    {
        // One pass sends a ping if one is due, waits for events and serves them, until the
        // deadline has gone by. A remaining time of 0 still makes a pass with a zero wait, and the
        // round limit bounds the loop whatever the clock does.
        int64_t deadline = nowMs() + waitMs;
        for (int rounds = 0; rounds < 100000; ++rounds) {
            int left = static_cast<int>(deadline - nowMs());
            if (left < 0)
                return;
            m_anchor.maybePing(nowNs(), kAnchorIntervalNs);
            // The wait is cut to 5 ms, the ping interval, so a quiet set of sockets doesn't hold
            // back the next ping. With 50 ms left the loop still wakes at least every 5 ms or so.
            m_poller.wait(m_events, std::min(left, 5));
            for (const platform::net::PollEvent& e : m_events) {
                if (e.userWord == kAnchorWord) {
                    m_anchor.onReadable(nowNs(), m_latency.measuring);
                    continue;
                }
                size_t slot = static_cast<size_t>(e.userWord);
                // An event for a client already marked dead must not reach poll() again, or the
                // same disconnect could be counted twice.
                if (slot >= m_clients.size() || !m_live[slot])
                    continue;
                GamedTestClient& c = *m_clients[slot];
                if (!c.poll()) {
                    m_live[slot] = false;
                    // The descriptor is taken out of the poller while the client still holds it,
                    // and only then given up. The client object stays, so its counters remain part
                    // of the totals.
                    m_poller.remove(c.fd());
                    c.disconnect();
                    ++m_disconnects;
                }
            }
        }
    }

    bool allStarted() const
    {
        // Tables whose connects all failed are passed over; waiting for them would use up the
        // whole setup time, since they can never be dealt. The first client speaks for its table.
        for (const auto& t : m_tables)
            if (!t->clients.empty() && t->clients.front()->handsStartedCount() == 0)
                return false;
        return true;
    }

    size_t startedTables() const
    {
        size_t n = 0;
        // Unlike allStarted(), a table without clients counts as not started here, so the printed
        // number shows tables that failed to connect.
        for (const auto& t : m_tables)
            n += !t->clients.empty() && t->clients.front()->handsStartedCount() > 0;
        return n;
    }

    // Hands whose scores reached the table's first client.
    uint64_t handsScored() const
    {
        // Counting one client per table keeps a hand from being counted several times: three lord
        // clients at one table would otherwise report the same hand three times.
        uint64_t n = 0;
        for (const auto& t : m_tables)
            if (!t->clients.empty())
                n += static_cast<uint64_t>(t->clients.front()->handsScoredCount());
        return n;
    }

    // The window's start is kept on the wall clock as well, since onNotice() compares it with the
    // send times of moves. LoadShards calls this before it creates the threads and stopMeasuring()
    // after joining them, so the plain bool needs no atomic.
    void startMeasuring()
    {
        m_latency.measuring = true;
        m_latency.windowStartNs = nowNs();
        m_latency.windowWallNs = testsupport::wallClockNs();
    }
    void stopMeasuring() { m_latency.measuring = false; }

    const Latencies& latency() const { return m_latency; }
    size_t clientCount() const { return m_clients.size(); }
    uint64_t disconnects() const { return m_disconnects; }
    uint64_t connectFailures() const { return m_connectFailures; }

    // Refusal notices the clients received: moves refused (3090) and others (joins).
    std::pair<uint64_t, uint64_t> refusals() const
    {
        // Walks every notice of every client since the start of the run. The caller subtracts an
        // earlier reading to get the figure for the window.
        uint64_t moves = 0, other = 0;
        for (const auto& c : m_clients)
            for (uint32_t code : c->noticeList())
                (code == 3090 ? moves : other) += 1;
        return {moves, other};
    }

    uint64_t movesMade() const
    {
        uint64_t n = 0;
        for (const auto& c : m_clients)
            n += static_cast<uint64_t>(c->movesMadeCount());
        return n;
    }

private:
    bool mahjong() const { return m_options.game == "mahjong"; }

    // Pairs a draw with the next discard from the same seat slot and records the time between.
    // Both moments are when this loop handled the command, not kernel stamps, so delays in the
    // loop are part of the sample.
    void onServerPlayer(TableRun& table, NzMessaging::CzCommand& command)
    {
        if (auto* draw = dynamic_cast<CmDeliverOneCardToUser*>(&command)) {
            // The remainder keeps the index inside the four slots whatever value arrives. The
            // discard below is reduced the same way, so that both land in the same slot.
            table.serverDrawNs[draw->m_value % kMaxSeats] = nowNs();
            return;
        }
        if (dynamic_cast<CmMJDoubleWeightBegin*>(&command)) {
            table.serverDrawNs.fill(0); // a dealer discards without a draw
            return;
        }
        auto* played = dynamic_cast<CmPlayOneCardOp*>(&command);
        if (!played)
            return;
        int64_t& drawn = table.serverDrawNs[played->m_userId % kMaxSeats];
        // The configured thinking time is taken off to leave the server's own share: with 300 ms
        // of thinking, a discard seen 302 ms after the draw gives a sample of 2 ms. A zero slot
        // means no draw was seen, so there is nothing to time.
        if (drawn != 0 && m_latency.measuring)
            m_latency.serverMoveNs.push_back(nowNs() - drawn - int64_t(m_options.botActMs) * 1000000);
        // Cleared even outside the window, so a draw can time one discard at most.
        drawn = 0;
    }

    // Called for each command a client on a full table receives. It finds the mover among the
    // table's clients, marks this seat as having seen the move, and takes a sample when the last
    // seat is marked.
    void onNotice(TableRun& table, uint32_t seat, NzMessaging::CzCommand& command)
    {
        uint32_t mover = moverOf(command);
        if (mover == 0)
            return;
        // The mover's own seat is included, so a move is complete only when its sender has been
        // told too. Four clients give (1 << 4) - 1 = 15.
        const uint32_t everySeat = (1u << table.clients.size()) - 1;
        for (uint32_t m = 0; m < table.clients.size() && m < kMaxSeats; ++m) {
            if (table.clients[m]->userId() != mover)
                continue;
            TableRun::Pending& p = table.pending[m];
            if (!p.active)
                return;
            p.seen = static_cast<uint8_t>(p.seen | (1u << seat));
            // Seats are read in whatever order the poller reports them, so the latest kernel stamp
            // has to be kept rather than the last one handled. Stamps of 5, 9 and 7 ms give 9 ms.
            p.lastArrivalNs = std::max(p.lastArrivalNs, table.clients[seat]->lastArrivalNs());
            if (p.seen == everySeat) {
                p.active = false;
                // A move sent before the window opened is dropped even when its last notice falls
                // inside, so setup traffic doesn't enter the percentiles. Both values are wall
                // clock times.
                if (m_latency.measuring && p.sentNs >= m_latency.windowWallNs)
                    m_latency.echoNs.push_back(p.lastArrivalNs - p.sentNs);
            }
            return;
        }
    }

    // All bits set, a value no client slot can reach, so one user word is enough to tell the
    // anchor from the clients.
    static constexpr uint64_t kAnchorWord = ~0ull;
    // 5 ms, at most 200 pings a second, or about 6000 round trips in a 30 second window.
    static constexpr int64_t kAnchorIntervalNs = 5'000'000;

    const Options& m_options;
    LoopbackEcho m_anchor;
    uint16_t m_port;
    const servers::TicketKey& m_key;
    platform::net::Poller m_poller;
    std::vector<platform::net::PollEvent> m_events;
    // Owns every client for the whole run, failed and disconnected ones included. TableRun and the
    // slot numbers depend on nothing being removed.
    std::vector<std::unique_ptr<GamedTestClient>> m_clients;
    std::vector<bool> m_live;
    std::vector<std::unique_ptr<TableRun>> m_tables;
    Latencies m_latency;
    uint64_t m_disconnects = 0;
    uint64_t m_connectFailures = 0;
};

// The tables split over client threads (table t goes to shard t mod N), so no
// single loop has to serve every socket; the anchor is pinged from shard 0.
class LoadShards {
public:
    LoadShards(const Options& options, uint16_t port, const servers::TicketKey& key)
    {
        // At least one shard exists because parseOptions() refuses --threads 0; front() and the
        // modulo in openTable() depend on that.
        for (uint32_t i = 0; i < options.threads; ++i)
            m_shards.push_back(std::make_unique<LoadRun>(options, port, key));
    }
    bool startAnchor(int core) { return m_shards.front()->startAnchor(core); }
    std::vector<int64_t>& anchorNs() { return m_shards.front()->anchorNs(); }
    void openTable(uint32_t index) { m_shards[index % m_shards.size()]->openTable(index); }
    void pump(int waitMs)
    {
        // Used during setup, when the shards are served one after another on the calling thread.
        // The wait is shared out: 50 ms over four shards is 12 ms each, and with more shards than
        // milliseconds each still gets 1 ms.
        for (auto& shard : m_shards)
            shard->pump(std::max(1, waitMs / static_cast<int>(m_shards.size())));
    }
    // Every shard on its own thread until endMs; sample() runs on this thread
    // once a second and stops the run when it returns false.
    bool runUntil(int64_t endMs, const std::function<bool()>& sample)
    {
        // The flag and the lock live on this stack frame and the threads hold references to them,
        // so every thread must be joined before the function returns.
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        std::mutex timesLock;
        for (auto& shard : m_shards)
            threads.emplace_back([&, endMs, run = shard.get()] {
                // Read inside the thread, at its start and end, because "thread-self" means
                // whichever thread asks. If the second reading fails it falls back to the first,
                // which adds zero.
                auto before = readSchedSeconds("thread-self").value_or(std::make_pair(0.0, 0.0));
                // Slices of at most 50 ms let a thread notice the stop flag soon after gamed has
                // died, and the last slice shrinks to what is left of the window.
                while (!stop.load() && nowMs() < endMs)
                    run->pump(static_cast<int>(std::min<int64_t>(50, std::max<int64_t>(0, endMs - nowMs()))));
                auto after = readSchedSeconds("thread-self").value_or(before);
                // Threads finish at about the same time and add to the same two sums. The getter
                // takes no lock, as it is read after runUntil() has joined them.
                std::lock_guard<std::mutex> lock(timesLock);
                m_threadRunSeconds += after.first - before.first;
                m_threadWaitSeconds += after.second - before.second;
            });
        bool ok = true;
        while (ok && nowMs() < endMs) {
            // Sleeps a second, or less when the end is nearer, so a 30 second window is sampled
            // about 30 times and the last sample falls near its end.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp<int64_t>(endMs - nowMs(), 0, 1000)));
            ok = sample();
        }
        stop.store(true);
        for (std::thread& t : threads)
            t.join();
        return ok;
    }
    // Running and waiting-for-a-core seconds of the client threads in runUntil.
    std::pair<double, double> threadSchedSeconds() const { return {m_threadRunSeconds, m_threadWaitSeconds}; }
    void startMeasuring()
    {
        for (auto& shard : m_shards)
            shard->startMeasuring();
    }
    void stopMeasuring()
    {
        for (auto& shard : m_shards)
            shard->stopMeasuring();
    }
    // Adds one for each shard that still has an undealt table; a total of zero means every shard
    // is ready.
    bool allStarted() const { return sum([](const LoadRun& r) { return r.allStarted() ? 0 : 1; }) == 0; }
    size_t startedTables() const { return sum([](const LoadRun& r) { return r.startedTables(); }); }
    size_t clientCount() const { return sum([](const LoadRun& r) { return r.clientCount(); }); }
    uint64_t handsScored() const { return sum([](const LoadRun& r) { return r.handsScored(); }); }
    uint64_t movesMade() const { return sum([](const LoadRun& r) { return r.movesMade(); }); }
    uint64_t disconnects() const { return sum([](const LoadRun& r) { return r.disconnects(); }); }
    uint64_t connectFailures() const { return sum([](const LoadRun& r) { return r.connectFailures(); }); }
    uint64_t unanswered() const { return sum([](const LoadRun& r) { return r.latency().unanswered; }); }
    std::pair<uint64_t, uint64_t> refusals() const
    {
        return {sum([](const LoadRun& r) { return r.refusals().first; }),
                sum([](const LoadRun& r) { return r.refusals().second; })};
    }
    std::vector<int64_t> echoNs() const { return merged(&Latencies::echoNs); }
    std::vector<int64_t> serverMoveNs() const { return merged(&Latencies::serverMoveNs); }

private:
    // Joins the raw samples of all shards into an unsorted copy. Percentiles have to be taken over
    // this joined list, as percentiles of single shards can't be combined into the right one.
    std::vector<int64_t> merged(std::vector<int64_t> Latencies::*field) const
    {
        std::vector<int64_t> all;
        for (const auto& shard : m_shards)
            all.insert(all.end(), (shard->latency().*field).begin(), (shard->latency().*field).end());
        return all;
    }
    // Adds f over all shards without any lock, so it may only be used while no client thread is
    // running.
    template <class F>
    uint64_t sum(F f) const
    {
        uint64_t n = 0;
        for (const auto& shard : m_shards)
            n += static_cast<uint64_t>(f(*shard));
        return n;
    }

    std::vector<std::unique_ptr<LoadRun>> m_shards;
    double m_threadRunSeconds = 0;
    double m_threadWaitSeconds = 0;
};

// Nearest-rank percentile in milliseconds; the input must be in ascending order already. An empty
// list gives 0.
double percentileMs(std::vector<int64_t>& sorted, double q)
{
    if (sorted.empty())
        return 0;
    // Adding just under one before the cast rounds up: 10 samples at 0.99 give 9.9, which becomes
    // rank 10, and 200 samples give exactly rank 198. The clamp keeps the rank within the list.
    size_t rank = static_cast<size_t>(q * static_cast<double>(sorted.size()) + 0.999999);
    rank = std::clamp<size_t>(rank, 1, sorted.size());
    return static_cast<double>(sorted[rank - 1]) / 1e6;
}

double ownCpuSeconds()
{
    // User plus system time of the whole process, all threads together, so with several client
    // threads the load tool's percentage can go above 100.
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Refusal lines and all lines gamed wrote to its log.
std::pair<uint64_t, uint64_t> countLogLines(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    uint64_t refused = 0, lines = 0;
    // A line counts once however often the word occurs in it. A file that can't be opened gives
    // zero for both counts.
    for (; lines < 100000000 && std::getline(in, line); ++lines)
        refused += line.find("refused") != std::string::npos;
    return {refused, lines};
}

void printTail(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
        // Holds at most 20 lines at any time, so a very large log isn't kept in memory.
        if (lines.size() > 20)
            lines.erase(lines.begin());
    }
    for (const std::string& l : lines)
        std::fprintf(stderr, "  gamed: %s\n", l.c_str());
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    // Just the first three fields, the averages over 1, 5 and 15 minutes.
    return one + " " + five + " " + fifteen;
}

// Keeps the load tool off the server's core.
void avoidCore(int core)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 means the calling thread, and threads created later inherit its mask. This is why
    // main() calls it after gamed has been started but before runUntil() creates the client
    // threads.
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return;
    // With a single allowed core there is nowhere else to go, so the mask stays as it is and both
    // processes share the core.
    if (CPU_COUNT(&set) > 1 && CPU_ISSET(core, &set)) {
        CPU_CLR(core, &set);
        ::sched_setaffinity(0, sizeof set, &set);
    }
}

// Descriptors gamed and this tool need beside one socket per client each.
constexpr uint64_t kOwnDescriptors = 64;

// Raises the descriptor limit to its hard limit (gamed inherits it) and
// returns how many clients it holds: each client is a socket here and one in
// gamed.
uint64_t raiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return UINT64_MAX;
    // A process may raise its soft limit up to the hard one without privileges. The limit is read
    // again afterwards, so the result reflects what is really in force even if the raise was
    // refused.
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    // A limit of 4096 leaves room for 4032 clients. A limit at or below the reserve gives 0 rather
    // than wrapping around.
    return limit.rlim_cur > kOwnDescriptors ? limit.rlim_cur - kOwnDescriptors : 0;
}

}

// Runs in fixed stages: options and limits, gamed's start, opening the tables, the measuring
// window, the report, and the stop. Returns 2 for bad options and 1 when the run folder can't be
// made, gamed doesn't start, dies or ends badly. Missed goals only show in the printed report.
int main(int argc, char** argv)
{
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (o.gamedPath.empty())
        o.gamedPath = defaultGamedPath();
    const uint64_t seats = o.game == "mahjong" ? 4 : 3;
    // Has to come before gamed is started, because a child process takes over the limits its
    // parent has at that moment.
    const uint64_t room = raiseDescriptorLimit();
    // Full tables need a client per seat and the others one each. With 2000 lord tables, 100 of
    // them full, that is 300 + 1900 = 2200 clients.
    if (uint64_t(o.fullTables) * seats + (o.tables - o.fullTables) > room) {
        // Connects past the limit would fail at random tables: the last full
        // tables get one client each instead, so every table still plays.
        uint64_t fit = room > o.tables ? (room - o.tables) / (seats - 1) : 0;
        std::fprintf(stderr, "gamed_load: the descriptor limit holds %llu clients: a client at every seat of %llu "
                             "tables instead of %u (raise it with ulimit -Hn for more)\n",
                     static_cast<unsigned long long>(room), static_cast<unsigned long long>(fit), o.fullTables);
        o.fullTables = static_cast<uint32_t>(std::min<uint64_t>(fit, o.fullTables));
    }
    // Warnings and errors only: the clients' sockets trace every connect.
    NzFoundation::CzLog::instance().setLevel(2);
    gamed::registerServerCommands(o.game);

    RunFolder folder("gamed-load");
    if (!folder.ready()) {
        std::fprintf(stderr, "gamed_load: cannot make a temporary folder with a ticket key\n");
        return 1;
    }
    const std::string& logPath = folder.logPath();
    // Port 0 lets the system choose a free port, which the clients then get from server.port(), so
    // several runs can share a machine.
    std::vector<std::string> args = {"--game", o.game, "--port", "0", "--bind", "127.0.0.1", "--quiet",
                                     "--ticket-key", folder.keyPath(), "--seed", std::to_string(o.seed),
                                     "--bot-wait-ms", std::to_string(o.botWaitMs),
                                     "--bot-act-ms", std::to_string(o.botActMs),
                                     // Each client comes from an address of its own; lift only the total.
                                     "--max-connections", "1000000"};
    // Left out when negative, so that gamed falls back to its own setting.
    if (o.nextHandMs >= 0) {
        args.push_back("--next-hand-ms");
        args.push_back(std::to_string(o.nextHandMs));
    }
    GamedProcess server;
    std::string error;
    if (!server.start(o.gamedPath, args, o.core, logPath, 10000, error)) {
        std::fprintf(stderr, "gamed_load: %s\n", error.c_str());
        printTail(logPath);
        folder.keep();
        return 1;
    }
    avoidCore(o.core);
    std::printf("gamed_load: gamed pid %d on core %d (%s), port %u\n", static_cast<int>(server.pid()), o.core,
                server.pinnedWithTaskset() ? "taskset" : "sched_setaffinity", server.port());
    std::printf("gamed_load: %u %s tables (%u with a client at every seat), bot wait %u ms, bot act %u ms, seed %llu\n",
                o.tables, o.game.c_str(), o.fullTables, o.botWaitMs, o.botActMs, static_cast<unsigned long long>(o.seed));
    std::fflush(stdout);

    // Returns true after it has already reported the death, printed the log's tail and kept the
    // folder, so callers have nothing to do but return 1.
    auto died = [&] {
        if (server.alive())
            return false;
        std::fprintf(stderr, "gamed_load: gamed died: %s (log %s)\n", server.exitReport().c_str(), logPath.c_str());
        printTail(logPath);
        folder.keep();
        return true;
    };

    // A short rest before the idle reading. It must be taken before the first table opens, because
    // the memory per table is the growth from this value.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    uint64_t rssIdle = server.rssKiB().value_or(0);

    // Open the tables in batches, serving what arrives in between.
    LoadShards run(o, server.port(), folder.key());
    if (!run.startAnchor(o.core))
        std::fprintf(stderr, "gamed_load: no loopback echo anchor\n");
    int64_t setupStart = nowMs();
    // Shared by both setup loops. Passing it is not an error: the measurement goes ahead with the
    // tables dealt so far, and the line printed next says how many those are.
    int64_t setupDeadline = setupStart + static_cast<int64_t>(o.setupSeconds) * 1000;
    for (uint32_t t = 0; t < o.tables; ++t) {
        run.openTable(t);
        // Served after each batch so that replies don't pile up unread while thousands of clients
        // connect. The deadline and gamed's health are checked at the same points.
        if ((t + 1) % o.batch == 0) {
            run.pump(5);
            if (died())
                return 1;
            if (nowMs() > setupDeadline)
                break;
        }
    }
    while (!run.allStarted() && nowMs() < setupDeadline) {
        run.pump(50);
        if (died())
            return 1;
    }
    std::printf("gamed_load: %zu clients connected, %zu of %u tables dealt after %.1f s\n", run.clientCount(),
                run.startedTables(), o.tables, static_cast<double>(nowMs() - setupStart) / 1000.0);
    std::fflush(stdout);

    // The measuring window.
    uint64_t rssStart = server.rssKiB().value_or(0);
    // Starts at the current value, then grows with each sample in the window and the final
    // reading. A failed reading counts as 0 and so can't lower the peak.
    uint64_t rssPeak = rssStart;
    double cpuStart = server.cpuSeconds().value_or(0);
    double ownStart = ownCpuSeconds();
    auto schedStart = server.schedSeconds().value_or(std::make_pair(0.0, 0.0));
    auto ownSchedStart = readSchedSeconds("self").value_or(std::make_pair(0.0, 0.0));
    // The counters run from the start of the program, so the window's figures are differences from
    // these readings. They are taken while no client thread exists, as the getters use no locks.
    uint64_t handsStart = run.handsScored();
    uint64_t movesStart = run.movesMade();
    auto refusalsStart = run.refusals();
    uint64_t disconnectsStart = run.disconnects();
    int64_t windowStart = nowMs();
    int64_t windowEnd = windowStart + static_cast<int64_t>(o.seconds) * 1000;
    run.startMeasuring();
    bool alive = run.runUntil(windowEnd, [&] {
        // This callback runs on the main thread while the shards are busy, so it touches the
        // server process and rssPeak and leaves the shards' data alone.
        rssPeak = std::max(rssPeak, server.rssKiB().value_or(0));
        return !died();
    });
    if (!alive)
        return 1;
    run.stopMeasuring();
    // The time really taken, including the joining of the threads, is what the rates are divided
    // by, not the number of seconds asked for.
    double windowSeconds = static_cast<double>(nowMs() - windowStart) / 1000.0;
    double cpuEnd = server.cpuSeconds().value_or(0);
    double ownEnd = ownCpuSeconds();
    auto schedEnd = server.schedSeconds().value_or(std::make_pair(0.0, 0.0));
    auto ownSchedEnd = readSchedSeconds("self").value_or(std::make_pair(0.0, 0.0));
    uint64_t rssEnd = server.rssKiB().value_or(0);
    rssPeak = std::max(rssPeak, rssEnd);
    uint64_t hands = run.handsScored() - handsStart;
    uint64_t moves = run.movesMade() - movesStart;
    auto refusalsEnd = run.refusals();
    if (died())
        return 1;

    std::vector<int64_t> echo = run.echoNs();
    std::sort(echo.begin(), echo.end());
    // 18 CPU seconds over a 30 second window come out as 60 percent. The report calls it ok below
    // 90.
    double cpuPercent = (cpuEnd - cpuStart) / windowSeconds * 100.0;
    // An idle 20000 KiB and a peak of 50000 KiB over 2000 tables give 15.00 KiB each, within the
    // goal. A peak no higher than idle gives 0 instead of wrapping the unsigned difference.
    double perTable = static_cast<double>(rssPeak > rssIdle ? rssPeak - rssIdle : 0) / o.tables;

    std::printf("\n== gamed under load: %u tables, %.1f s window ==\n", o.tables, windowSeconds);
    std::printf("memory   VmRSS idle %llu KiB, loaded %llu KiB (peak %llu KiB)\n",
                static_cast<unsigned long long>(rssIdle), static_cast<unsigned long long>(rssEnd),
                static_cast<unsigned long long>(rssPeak));
    std::printf("         per table %.2f KiB (goal < 16 KiB) %s\n", perTable, perTable < 16.0 ? "ok" : "MISSED");
    std::printf("cpu      gamed %.1f%% of one core (goal: fits one core) %s; load tool %.1f%%\n", cpuPercent,
                cpuPercent < 90.0 ? "ok" : "MISSED", (ownEnd - ownStart) / windowSeconds * 100.0);
    std::printf("         waiting for a core (runnable, not running): gamed %.1f ms, load tool %.1f ms; "
                "load average %s\n",
                (schedEnd.second - schedStart.second) * 1000.0,
                (ownSchedEnd.second - ownSchedStart.second + run.threadSchedSeconds().second) * 1000.0,
                loadAverage().c_str());
    // With no samples at all the goal is reported as missed, since an empty list would otherwise
    // pass with a p99 of 0.
    std::printf("echo     %zu moves on tables with a client at every seat, send to arrival at the last seat: p50 %.3f ms, p99 %.3f ms, max %.3f ms (goal p99 < 5 ms) %s\n",
                echo.size(), percentileMs(echo, 0.50), percentileMs(echo, 0.99),
                echo.empty() ? 0.0 : static_cast<double>(echo.back()) / 1e6,
                !echo.empty() && percentileMs(echo, 0.99) < 5.0 ? "ok" : "MISSED");
    // Sorted in place in shard 0's own list; by now its thread has been joined, so nothing else is
    // using it.
    std::vector<int64_t>& anchor = run.anchorNs();
    std::sort(anchor.begin(), anchor.end());
    std::printf("anchor   %zu loopback round trips to an echo process on gamed's core, from the same loop: "
                "p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                anchor.size(), percentileMs(anchor, 0.50), percentileMs(anchor, 0.99),
                anchor.empty() ? 0.0 : static_cast<double>(anchor.back()) / 1e6);
    std::vector<int64_t> serverMoves = run.serverMoveNs();
    std::sort(serverMoves.begin(), serverMoves.end());
    // Only lone mahjong clients record these samples, so the line is left out for lord and when
    // every table is full.
    if (!serverMoves.empty())
        std::printf("server   %zu server-side player moves, draw to discard less the %u ms thinking time: "
                    "p50 %.3f ms, p99 %.3f ms\n",
                    serverMoves.size(), o.botActMs, percentileMs(serverMoves, 0.50), percentileMs(serverMoves, 0.99));
    if (run.unanswered())
        std::printf("         %llu moves not echoed to every seat before the next\n",
                    static_cast<unsigned long long>(run.unanswered()));
    std::printf("play     %llu hands completed (%.1f/s), %llu client moves (%.0f/s), %zu of %u tables dealt\n",
                static_cast<unsigned long long>(hands), static_cast<double>(hands) / windowSeconds,
                static_cast<unsigned long long>(moves), static_cast<double>(moves) / windowSeconds,
                run.startedTables(), o.tables);
    std::printf("faults   refusals in window: %llu moves, %llu other; disconnects %llu (in window %llu); "
                "connect failures %llu\n",
                static_cast<unsigned long long>(refusalsEnd.first - refusalsStart.first),
                static_cast<unsigned long long>(refusalsEnd.second - refusalsStart.second),
                static_cast<unsigned long long>(run.disconnects()),
                static_cast<unsigned long long>(run.disconnects() - disconnectsStart),
                static_cast<unsigned long long>(run.connectFailures()));

    // Stopped only after all figures have been read, since its memory and CPU times come from the
    // live process. The log is counted afterwards, so it includes what gamed wrote while stopping.
    bool clean = server.stop(10000);
    auto logged = countLogLines(logPath);
    std::printf("         gamed logged %llu refusal lines (%llu lines in all); stopped: %s\n",
                static_cast<unsigned long long>(logged.first), static_cast<unsigned long long>(logged.second),
                server.exitReport().c_str());
    // Three things must hold for the run to fail here: the stop was not clean, the report mentions
    // a signal, and that signal is not "Killed". A stop that ended in a kill is therefore only
    // shown in the printed report.
    if (!clean && server.exitReport().find("signal") != std::string::npos &&
        server.exitReport().find("Killed") == std::string::npos) {
        std::fprintf(stderr, "gamed_load: gamed ended badly (log %s)\n", logPath.c_str());
        printTail(logPath);
        folder.keep();
        return 1;
    }
    return 0;
}

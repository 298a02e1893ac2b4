// lobbyd_load: the real lobbyd with N scripted lobby clients on loopback.
//   lobbyd_load [--users N] [--events N] [--lobbyd PATH] [--fan-out-threads N]
// Reports logins per second (cheap and interactive password hashes), memory
// per logged-in user, the CPU of login storms of growing size (it should grow
// linearly), and, with every user in one room, how long a presence change
// takes to reach all of them (p50, p99), beside the anchor of one request's
// round trip measured in the same run.
#include "LoopbackSource.h"
#include "ServerProcess.h"

#include "servers/lobbyd/AccountStore.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzByteQueue.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "platform/os/Net.h"
#include "platform/os/Poller.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using NzMessaging::CzCommandPtr;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts its own copy, so the caller's samples keep their order. p runs from 0 to 1 and is turned
// into the nearest index: for 100 samples, 0.99 gives 0.99 * 99 + 0.5 = 98.51, so v[98], the
// second largest. No samples give 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

// CPU seconds of a process, from /proc: the nanoseconds each of its threads
// ran (schedstat), which are exact where the clock-tick counts of stat are
// 10 ms steps, too coarse for a storm of a few hundred logins. Ticks when
// schedstat is not there.
double cpuSeconds(pid_t pid)
{
    std::string task = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    bool any = false;
    std::error_code ec;
    // Adds up the threads that exist at this moment. A thread that has ended is no longer listed
    // and its time drops out of the sum, so a difference of two calls holds only for threads that
    // live through both. If the folder can't be opened, the loop does nothing and stat is read
    // instead.
    for (const auto& thread : std::filesystem::directory_iterator(task, ec)) {
        std::ifstream in(thread.path() / "schedstat");
        double run = 0;
        if (in >> run) {
            ns += run;
            any = true;
        }
    }
    if (any)
        return ns / 1e9;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program's name stands in parentheses and may itself hold spaces or a parenthesis, so the
    // fields are counted from the last one.
    size_t close = text.rfind(')');
    std::vector<std::string> fields;
    std::string field;
    // Starts past the parenthesis and the space after it, at the third field of stat. fields[11]
    // and fields[12] are therefore the 14th and 15th, utime and stime. The extra step at i ==
    // text.size() stores the last field, which no space follows.
    for (size_t i = close + 2; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field.push_back(text[i]);
        }
    }
    double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return (std::stod(fields[11]) + std::stod(fields[12])) / ticks; // utime + stime
}

// Resident kilobytes of a process, from /proc.
long rssKb(pid_t pid)
{
    // substr(6) drops the label; stol then skips the blanks and stops before the unit. The result
    // is 0 when the process has gone or has no such line.
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// One scripted user. userId stays 0 until the login's answer brings it, and send() puts it into
// every message. drain() fills inbox, and whoever calls drain() has to empty it, or the same
// commands are seen again.
struct Client {
    NzMessaging::CzMsgChannel channel;
    uint32_t userId = 0;
    uint32_t nextRequest = 1;
    std::vector<CzCommandPtr> inbox;
};

// Numbers the command, sends it and returns the number, which the answer carries as its sourceId.
// Numbers start at 1 so that 0 can mean that the sending failed. The number is written into the
// caller's command.
uint32_t send(Client& c, NzMessaging::CzCommand& command)
{
    command.requestId = c.nextRequest++;
    NzMessaging::CzMessage m;
    m.userId = c.userId;
    m.setCommand(command);
    return c.channel.send(m, 5000) == 0 ? command.requestId : 0;
}

// Reads whatever waits on the client into its inbox; false when it closed.
bool drain(Client& c)
{
    // One message can hold several commands, so each is emptied before the next is received. What
    // arrived before a close is in the inbox even when the result is false.
    for (;;) {
        NzMessaging::CzMessage m;
        int r = c.channel.receive(m);
        if (r == NzMessaging::kChannelOk) {
            while (CzCommandPtr cmd = m.takeCommand())
                c.inbox.push_back(std::move(cmd));
            continue;
        }
        return r == NzMessaging::kChannelNoData;
    }
}

// The clients and the poller that watches them. A client's index is its userWord in the poller,
// and the vector gets its full size at construction, so indexes and references to clients stay
// good while more of them connect.
class Fleet {
public:
    explicit Fleet(size_t n) : clients(n) {}
    bool connect(size_t from, size_t to, uint16_t port)
    {
        // Connects the clients from from up to, but not including, to. On a failure it stops
        // there, and those already connected stay so.
        for (size_t i = from; i < to; ++i) {
            int fd = bench::connectFromLoopback(port, i);
            if (fd < 0)
                return false;
            clients[i].channel = NzMessaging::CzMsgChannel::adopt(fd);
            poller.add(clients[i].channel.fd(), i);
        }
        return true;
    }
    // Waits until done() holds, reading every client that has something.
    template <class Done, class Seen>
    bool pump(Done done, Seen seen, int timeoutMs)
    {
        // done() is tested only between rounds, so seen() may still be called for the rest of a
        // batch after the last awaited answer. The wait of 50 ms at most lets the deadline be
        // noticed when nothing arrives.
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::vector<platform::net::PollEvent> events;
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            poller.wait(events, 50);
            // Taken once, before any reading, so all commands of one round share the same time.
            Clock::time_point at = Clock::now();
            for (const auto& e : events) {
                Client& c = clients[e.userWord];
                drain(c);
                // seen() gets every command of every client that had something, not just those the
                // caller waits for, so callers pick theirs out by type or index.
                for (CzCommandPtr& cmd : c.inbox)
                    seen(e.userWord, *cmd, at);
                c.inbox.clear();
            }
        }
        return true;
    }
    std::vector<Client> clients;
    platform::net::Poller poller;
};

// Writes the small location tree that lobbyd is started with: one room, 1001, whose limit of
// 100000 leaves space for the whole fleet, with 96 tables of three chairs.
void writeLocations(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/LocationCfg");
    std::ofstream(folder + "/LocationCfg/locations.xml")
        << "<config><locations><location attribute=\"POKER\" ids=\"1\" count=\"1\">"
           "<location attribute=\"zone\" ids=\"10\" count=\"1\" serviceType=\"1\">"
           "<location attribute=\"room\" ids=\"1001\" count=\"1\" limit=\"100000\">"
           "<location url=\"LocationCfg/room.xml\" ids=\"1001\" count=\"1\"/></location></location></location>"
           "</locations></config>";
    std::ofstream(folder + "/LocationCfg/room.xml")
        << "<config><locations><location attribute=\"table\" count=\"96\">"
           "<location attribute=\"chair\" capacity=\"1\" count=\"3\"/></location></locations></config>";
}

}

int main(int argc, char** argv)
{
    size_t users = 2000;
    int events = 100;
    std::string lobbyd = LOBBYD_PATH;
    std::string fanOutThreads; // lobbyd's own default when empty
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--users"))
            users = std::stoul(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--events"))
            events = std::stoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--lobbyd"))
            lobbyd = argv[i + 1];
        else if (!std::strcmp(argv[i], "--fan-out-threads"))
            fanOutThreads = argv[i + 1];
    }
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    registerLobbyCommands();
    // Line by line, so that each row shows as soon as it is measured, even when the output goes to
    // a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // mkdtemp writes the folder's real name over the X's, so this has to be an array that can be
    // changed and not a pointer to a literal.
    char pattern[] = "/tmp/lobbyd-load-XXXXXX";
    std::string folder = ::mkdtemp(pattern);
    writeLocations(folder);
    const int kSlow = 16;
    {
        // The accounts are made in a block of their own, so that store is out of scope before
        // lobbyd opens the same database.
        std::string error;
        auto store = lobbyd::AccountStore::open(folder + "/lobbyd.db", error);
        // The cheapest hash, so that the storms show what a login costs the server and not mainly
        // the hashing. The few slow accounts get the interactive cost and are timed on their own.
        for (size_t i = 0; i < users; ++i)
            store->create("user" + std::to_string(i), "password1", lobbyd::HashCost::minimal());
        for (int i = 0; i < kSlow; ++i)
            store->create("slow" + std::to_string(i), "password1", lobbyd::HashCost::interactive());
    }
    e2e::ServerProcess server;
    std::vector<std::string> args{"--port", "0", "--web-port", "0", "--database", folder + "/lobbyd.db", "--locations",
                                  folder + "/LocationCfg/locations.xml", "--ticket-key", folder + "/key", "--gamed",
                                  "lord=127.0.0.1:7101", "--no-link-needed", "--demo-name", "", "--max-frames", "100000",
                                  "--quiet", "--max-per-address", "100000"};
    if (!fanOutThreads.empty())
        args.insert(args.end(), {"--fan-out-threads", fanOutThreads});
    server.start(lobbyd, args, folder + "/lobbyd.log");
    uint16_t port = server.port(0);
    if (port == 0) {
        std::fprintf(stderr, "lobbyd did not start:\n%s", server.log().c_str());
        return 1;
    }
    // Lets the start-up work finish, so that it counts neither in rssBase nor in the first storm's
    // CPU.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pid_t pid = server.pid();
    long rssBase = rssKb(pid);

    // Login storms of growing size: CPU per login should stay the same.
    Fleet fleet(users + kSlow);
    std::printf("lobbyd_load: %zu users, lobbyd pid %d\n", users, pid);
    std::printf("login storm        users   wall ms   logins/s   server CPU ms   CPU us per login\n");
    size_t done = 0;
    // The last storm takes whatever is left, so that all users end up logged in. With 2000 users
    // the sizes are 250, 500, 1000 and 250: the last repeats the first size, but with 1750 users
    // already in.
    for (size_t size : {users / 8, users / 4, users / 2, users - users / 8 - users / 4 - users / 2}) {
        size_t from = done, to = done + size;
        // Connecting comes before both clocks are read, so the wall time covers only logins.
        fleet.connect(from, to, port);
        double cpu0 = cpuSeconds(pid);
        auto t0 = Clock::now();
        std::vector<uint32_t> requests(users + kSlow);
        // All logins go out before any answer is read, which makes this a storm and not a row of
        // single round trips.
        for (size_t i = from; i < to; ++i) {
            CmLogin login;
            login.userName = NzFoundation::CzString(("user" + std::to_string(i)).c_str());
            login.password = NzFoundation::CzString("password1");
            requests[i] = send(fleet.clients[i], login);
        }
        size_t answered = 0;
        bool ok = fleet.pump([&] { return answered == size; },
                             [&](size_t i, NzMessaging::CzCommand& cmd, Clock::time_point) {
                                 if (auto* op = dynamic_cast<CmLoginOp*>(&cmd)) {
                                     // Kept because send() puts it into this client's later
                                     // messages.
                                     fleet.clients[i].userId = op->userId;
                                     ++answered;
                                 }
                             },
                             60000);
        double wall = ms(Clock::now() - t0);
        // cpuSeconds() gives seconds, cpu is in milliseconds, and the last column multiplies by
        // 1000 again for microseconds: 50 ms over 250 logins is 200 us each. If the cost is
        // linear, that column stays about level from row to row.
        double cpu = (cpuSeconds(pid) - cpu0) * 1000;
        if (!ok)
            std::printf("  %zu logins unanswered\n", size - answered);
        std::printf("                   %5zu   %7.1f   %8.0f   %13.1f   %16.1f%s\n", size, wall, size / (wall / 1000),
                    cpu, cpu * 1000 / static_cast<double>(size), ok ? "" : "  (not all answered)");
        done = to;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    long rssUsers = rssKb(pid);
    // The growth since the idle server, divided by the users, so it holds everything a connected
    // user costs, buffers included. The slow accounts aren't connected yet and don't blur it.
    std::printf("memory: %ld KiB before, %ld KiB with %zu users logged in: %.2f KiB per user\n", rssBase, rssUsers,
                users, static_cast<double>(rssUsers - rssBase) / static_cast<double>(users));

    // Interactive-cost hashes (as real accounts have): every login at once.
    {
        // The slow accounts use the last slots of the fleet, from index users on, and so never mix
        // with the users of the storms.
        fleet.connect(users, users + kSlow, port);
        auto t0 = Clock::now();
        for (int i = 0; i < kSlow; ++i) {
            CmLogin login;
            login.userName = NzFoundation::CzString(("slow" + std::to_string(i)).c_str());
            login.password = NzFoundation::CzString("password1");
            send(fleet.clients[users + i], login);
        }
        int answered = 0;
        fleet.pump([&] { return answered == kSlow; },
                   [&](size_t, NzMessaging::CzCommand& cmd, Clock::time_point) {
                       if (dynamic_cast<CmLoginOp*>(&cmd))
                           ++answered;
                   },
                   120000);
        double wall = ms(Clock::now() - t0);
        std::printf("interactive Argon2id (64 MiB, 2 passes), 2 worker threads: %d logins in %.0f ms: %.1f logins/s\n",
                    kSlow, wall, kSlow / (wall / 1000));
    }

    // Everyone into one room, a hundred at a time (each entry tells all who are there).
    for (size_t from = 0; from < users; from += 100) {
        // The last batch may be smaller: 2050 users end with one from 2000 to 2050. Each batch is
        // answered before the next one starts, which limits how many notices are under way at
        // once.
        size_t to = std::min(users, from + 100);
        size_t answered = 0;
        for (size_t i = from; i < to; ++i) {
            CmLocationChange move;
            move.locationId = 1001;
            send(fleet.clients[i], move);
        }
        fleet.pump([&] { return answered == to - from; },
                   [&](size_t i, NzMessaging::CzCommand& cmd, Clock::time_point) {
                       // Clients that entered earlier are read in the same pump, so only what
                       // comes to a client of this batch is counted.
                       if (dynamic_cast<CmLocationChangeOp*>(&cmd) && i >= from && i < to)
                           ++answered;
                   },
                   60000);
    }
    // done() never holds here, so this reads and throws away everything for half a second. Entry
    // notices still waiting in the sockets would otherwise be counted as the first change's.
    fleet.pump([] { return false; }, [](size_t, NzMessaging::CzCommand&, Clock::time_point) {}, 500); // settle

    // Presence: user 0 sits down and stands up; every other user hears of it.
    // The others are read by four threads, as their own machines would read
    // them, so the figures are the server's and not one reader's queue.
    std::vector<double> each, last, spread, anchor;
    Client& mover = fleet.clients[0];
    constexpr int kReaders = 4;
    // Each slot is written by the one reader that owns the client. The main thread looks at the
    // slots after heard has reached users - 1; the release in fetch_add and the acquire in its
    // load make the times written before visible to it.
    std::vector<Clock::time_point> arrival(users);
    std::atomic<size_t> heard{0};
    std::atomic<bool> stopReading{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, r] {
            platform::net::Poller poller;
            std::vector<std::unique_ptr<NzMessaging::CzByteQueue>> queues(users);
            // Deals the clients out in turn: reader 0 takes 1, 5, 9 and so on, reader 3 takes 4,
            // 8, 12. Client 0 is the mover and stays with the main thread, so no connection is
            // read by two threads.
            for (size_t i = 1 + static_cast<size_t>(r); i < users; i += kReaders) {
                poller.add(fleet.clients[i].channel.fd(), i);
                // A read can end in the middle of a frame. Each client's queue keeps the piece
                // until the rest comes.
                queues[i] = std::make_unique<NzMessaging::CzByteQueue>(256);
            }
            std::vector<platform::net::PollEvent> ready;
            uint8_t buffer[8192];
            NzMessaging::CzMessage frame;
            while (!stopReading.load()) {
                poller.wait(ready, 20);
                for (const auto& e : ready) {
                    int fd = fleet.clients[e.userWord].channel.fd();
                    platform::net::IoResult got;
                    // A short read took all there was: no second call to hear so.
                    while ((got = platform::net::recvSome(fd, buffer, sizeof buffer)).status == platform::net::IoStatus::Done
                           && got.bytes > 0) {
                        queues[e.userWord]->append(buffer, got.bytes);
                        if (got.bytes < sizeof buffer)
                            break;
                    }
                    // Taken before the frames are decoded, so that decoding doesn't count as the
                    // server's delay.
                    Clock::time_point at = Clock::now();
                    // Every whole frame counts, whatever command it holds. The count therefore
                    // relies on one frame per recipient and change, and on nothing being left over
                    // from before.
                    while (NzMessaging::takeFrame(*queues[e.userWord], frame) == NzMessaging::kChannelOk) {
                        arrival[e.userWord] = at;
                        heard.fetch_add(1, std::memory_order_release);
                    }
                }
            }
        });
    }
    double presenceCpu0 = cpuSeconds(pid);
    for (int e = 0; e < events; ++e) {
        // Has to come before the send, or notices that arrive quickly would be wiped out and the
        // round would wait for its deadline.
        heard.store(0);
        CmLocationChange move;
        // Even rounds take the chair and odd ones go back to the room, so every round is a real
        // change.
        move.locationId = e % 2 == 0 ? 10010001 : 1001;
        auto t0 = Clock::now();
        uint32_t request = send(mover, move);
        auto deadline = t0 + std::chrono::seconds(30);
        bool replied = false;
        // Also waits for the mover's own reply, so that it isn't still on its way when the anchor
        // is timed. The sleep doesn't distort the figures, since the readers stamp the arrivals;
        // it only delays noticing that the round is over.
        while ((heard.load(std::memory_order_acquire) < users - 1 || !replied) && Clock::now() < deadline) {
            drain(mover);
            for (CzCommandPtr& cmd : mover.inbox)
                replied = replied || cmd->sourceId == request;
            mover.inbox.clear();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        Clock::time_point lastAt = t0, firstAt = Clock::time_point::max();
        for (size_t i = 1; i < users; ++i) {
            // Adds users - 1 samples a round, while last and spread get one each. With 100 rounds,
            // the p99 of last is thus the second slowest round.
            each.push_back(ms(arrival[i] - t0));
            lastAt = std::max(lastAt, arrival[i]);
            firstAt = std::min(firstAt, arrival[i]);
        }
        last.push_back(ms(lastAt - t0));
        spread.push_back(ms(lastAt - firstAt));
        // The anchor: one request's round trip on the same connection and server.
        CmUserInfo ask;
        ask.userId = mover.userId;
        ask.infoMask = CmUserInfoOp::Base;
        auto a0 = Clock::now();
        uint32_t askId = send(mover, ask);
        // Polls without sleeping, unlike the loop above, because here the main thread takes the
        // time itself and a sleep would be part of it. An answer that doesn't come within 10
        // seconds adds no sample.
        for (bool answered = false; !answered && Clock::now() < a0 + std::chrono::seconds(10);) {
            drain(mover);
            for (CzCommandPtr& cmd : mover.inbox)
                if (cmd->sourceId == askId) {
                    answered = true;
                    anchor.push_back(ms(Clock::now() - a0));
                }
            mover.inbox.clear();
        }
    }
    double presenceCpuMs = (cpuSeconds(pid) - presenceCpu0) * 1000;
    // Must precede the joins, since the readers run until they see it; their 20 ms wait bounds how
    // long an idle one takes.
    stopReading.store(true);
    for (std::thread& t : readers)
        t.join();
    std::printf("presence change to %zu users in one room, %d changes:\n", users - 1, events);
    std::printf("  each recipient   p50 %.2f ms  p99 %.2f ms\n", percentile(each, 0.5), percentile(each, 0.99));
    std::printf("  last recipient   p50 %.2f ms  p99 %.2f ms   (goal p99 < 20 ms)\n", percentile(last, 0.5),
                percentile(last, 0.99));
    std::printf("  first to last    p50 %.2f ms  p99 %.2f ms   (the fan-out itself)\n", percentile(spread, 0.5),
                percentile(spread, 0.99));
    std::printf("  server CPU per change (all its threads, with the anchor's request): %.2f ms\n",
                presenceCpuMs / events);
    std::printf("  anchor: one request's round trip  p50 %.3f ms  p99 %.3f ms\n", percentile(anchor, 0.5),
                percentile(anchor, 0.99));
    // Stopped before the folder is removed, because lobbyd's database and log are in it.
    server.stop();
    std::filesystem::remove_all(folder);
    return 0;
}

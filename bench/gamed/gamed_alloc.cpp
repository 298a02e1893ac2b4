// gamed_alloc: heap allocations made on a frame server's loop thread, per
// frame, counted with a replaced operator new that counts only on that thread.
//   1. echo: a bare FrameServer sends every command straight back;
//   2. gamed: an in-process GameServer with tables of one scripted player and
//      server-side players in the other seats playing whole hands.
//
//   gamed_alloc [--game lord|mahjong] [--frames N] [--tables N] [--hands N]
#include "LordTestClient.h"
#include "MahjongTestClient.h"

#include "servers/common/FrameServer.h"
#include "servers/gamed/GameServer.h"
#include "servers/gamed/TableGame.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "platform/os/Net.h"
#include "platform/os/Poller.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {
// One flag per thread: the clients in this process allocate as well, and their allocations must
// stay out of the figure.
thread_local bool t_counting = false;
// Atomic because the loop thread adds to it while the main thread reads it.
std::atomic<uint64_t> g_allocations{0};
}

// Replaces the global operator for the whole program, libraries using it included. Memory taken
// directly with malloc is not counted.
void* operator new(std::size_t size)
{
    // Relaxed order is enough, as the number guards no other data.
    if (t_counting)
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, but new must give a valid pointer, so an empty request asks for
    // one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    // Goes through the single-object form, so an array counts as one allocation.
    return operator new(size);
}
// The replaced new takes its memory from malloc, so every matching delete has to hand it to free.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

class EchoHandler : public servers::FrameServerHandler {
public:
    // Set after construction, because the server takes the handler in its constructor. It must be
    // set before the loop starts.
    servers::FrameServer* server = nullptr;
    void onCommand(servers::FrameConnection& conn, NzMessaging::CzCommand& command, uint32_t) override
    {
        server->settle(conn);
        server->send(conn, command);
    }
    void onClosed(servers::FrameConnection&) override {}
};

// Runs the server's loop on a thread that counts its allocations.
template <class Server>
std::thread countingLoop(Server& server)
{
    // The flag is raised inside the new thread, since it is thread-local; setting it in the caller
    // would count the wrong thread. The server is captured by reference, so it has to stay alive
    // until the caller has stopped it and joined the thread.
    return std::thread([&server] {
        t_counting = true;
        server.run();
        t_counting = false;
    });
}

// Sends one frame at a time and waits for its echo, so the number of frames out equals the number
// in.
void echoRun(uint32_t frames)
{
    EchoHandler handler;
    servers::FrameServerOptions options;
    options.quiet = true;
    // Raised far above the run's needs, so that the rate limit does not shape the measurement.
    options.maxFramesPerSecond = 1000000;
    options.limits.workPerSecond = 1000000000; // the run sends as fast as it can
    servers::FrameServer server(handler, options);
    handler.server = &server;
    if (!server.listen("127.0.0.1", 0)) {
        std::fprintf(stderr, "gamed_alloc: cannot listen\n");
        std::exit(1);
    }
    std::thread loop = countingLoop(server);

    NzMessaging::CzMsgChannel channel;
    if (channel.connect(platform::net::loopbackAddress(), server.port()) != 0) {
        std::fprintf(stderr, "gamed_alloc: cannot connect\n");
        std::exit(1);
    }
    auto roundTrip = [&](uint32_t i) {
        NzMessaging::CzMessage message;
        message.userId = 1;
        CmThrownMsg notice;
        notice.m_msgId = i;
        message.setCommand(notice);
        channel.send(message, 1000);
        // receive gives 0 for a complete message. With no data yet, the loop waits up to 100 ms
        // for the socket and asks again; any other result ends the program.
        for (;;) {
            NzMessaging::CzMessage reply;
            int r = channel.receive(reply);
            if (r == 0)
                return;
            if (r != NzMessaging::kChannelNoData)
                std::exit(1);
            platform::net::waitReadable(channel.fd(), 100);
        }
    };
    for (uint32_t i = 0; i < 1000; ++i) // warm-up: buffers grow to their working size
        roundTrip(i);
    uint64_t before = g_allocations.load();
    auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < frames; ++i)
        roundTrip(i);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Taken before the channel closes and the server stops, so that the cost of shutting down
    // stays out of the figure.
    uint64_t allocations = g_allocations.load() - before;
    channel.close();
    server.stop();
    loop.join();
    // Each round trip is two frames, hence the 2.0: 100000 allocations over 100000 round trips
    // print as 0.500 per frame. Two seconds for the same run print as 20.0 us.
    std::printf("echo     %u frames in, %u out: %llu allocations on the loop thread, %.3f per frame "
                "(%.1f us per round trip)\n",
                frames, frames, static_cast<unsigned long long>(allocations),
                static_cast<double>(allocations) / (2.0 * frames), seconds / frames * 1e6);
}

void gamedRun(const std::string& game, uint32_t tables, uint32_t hands)
{
    uint8_t keyBytes[servers::TicketKey::kSize] = {1, 2, 3};
    // The same key goes to the server and to every player, which lets the tickets made by one be
    // checked by the other.
    servers::TicketKey key = servers::TicketKey::fromBytes(keyBytes);
    gamed::ServerConfig config;
    config.game = game;
    config.quiet = true;
    config.botWaitMs = 10;
    config.botActMs = 0;
    config.nextHandDelayMs = 0;
    config.seed = 77;
    config.maxFramesPerSecond = 100000;
    config.limits.workPerSecond = 1000000000;
    gamed::GameServer server(config, key);
    if (!server.listen()) {
        std::fprintf(stderr, "gamed_alloc: gamed cannot listen\n");
        std::exit(1);
    }
    std::thread loop = countingLoop(server);

    std::vector<std::unique_ptr<GamedTestClient>> players;
    platform::net::Poller poller;
    for (uint32_t t = 0; t < tables; ++t) {
        std::unique_ptr<GamedTestClient> p;
        if (game == "mahjong")
            p = std::make_unique<MahjongTestClient>(server.port(), 1000 + t, key);
        else
            p = std::make_unique<LordTestClient>(server.port(), 1000 + t, key);
        if (!p->connect())
            std::exit(1);
        // Tables count from 1 and each player takes seat 0: t = 0 is user 1000 at table 1.
        p->join(t + 1, 0);
        if (game != "mahjong")
            static_cast<LordTestClient&>(*p).ready(); // mahjong players verify when asked
        // The number stored with the socket is the player's index in the vector, so adding and
        // pushing must stay in step; pumpUntil() looks the player up by it.
        poller.add(p->fd(), t);
        players.push_back(std::move(p));
    }
    // A sum over the tables, so fast tables can make up for slow ones in reaching a target.
    auto handsDone = [&] {
        uint64_t n = 0;
        for (auto& p : players)
            n += static_cast<uint64_t>(p->handsScoredCount());
        return n;
    };
    std::vector<platform::net::PollEvent> events;
    auto pumpUntil = [&](uint64_t handsWanted) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        // Waits at most 20 ms per turn and gives up after five minutes, so a stalled table cannot
        // hang the tool. The results then rest on the hands really played.
        while (handsDone() < handsWanted && std::chrono::steady_clock::now() < deadline) {
            poller.wait(events, 20);
            for (const auto& e : events)
                players[e.userWord]->poll();
        }
    };
    pumpUntil(tables); // warm-up: one hand per table
    uint64_t before = g_allocations.load();
    uint64_t handsBefore = handsDone();
    servers::FrameServerStats statsBefore = server.frames().stats();
    auto start = std::chrono::steady_clock::now();
    // The target is counted from the hands already done: 50 after the warm-up and 500 wanted stops
    // at 550.
    pumpUntil(handsBefore + hands);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    uint64_t allocations = g_allocations.load() - before;
    servers::FrameServerStats statsAfter = server.frames().stats();
    // Can exceed the number asked for, as several tables may finish between two checks.
    uint64_t played = handsDone() - handsBefore;
    // Players leave after the last figures are read, so their leaving is not measured. The server
    // must be stopped before the join, which waits for run() to return.
    for (auto& p : players)
        p->disconnect();
    server.stop();
    loop.join();
    uint64_t in = statsAfter.framesIn - statsBefore.framesIn, out = statsAfter.framesOut - statsBefore.framesOut;
    std::printf("gamed    %s, %u tables, %llu hands in %.1f s, %llu frames in, %llu out\n", game.c_str(), tables,
                static_cast<unsigned long long>(played), seconds, static_cast<unsigned long long>(in),
                static_cast<unsigned long long>(out));
    // A run that timed out with no frames or no hands prints 0.0 instead of dividing by zero.
    std::printf("         %llu allocations on the loop thread: %.3f per frame, %.1f per hand\n",
                static_cast<unsigned long long>(allocations),
                in + out ? static_cast<double>(allocations) / static_cast<double>(in + out) : 0.0,
                played ? static_cast<double>(allocations) / static_cast<double>(played) : 0.0);
}

}

int main(int argc, char** argv)
{
    uint32_t frames = 100000, tables = 50, hands = 500;
    std::string game = "lord";
    // Options come in pairs of name and value; a last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        uint32_t v = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        // An unknown game matches no branch and leaves the earlier choice in place. The number
        // parsed above is unused for this option.
        if (!std::strcmp(argv[i], "--game") && (!std::strcmp(argv[i + 1], "lord") || !std::strcmp(argv[i + 1], "mahjong")))
            game = argv[i + 1];
        else if (!std::strcmp(argv[i], "--frames"))
            frames = v;
        else if (!std::strcmp(argv[i], "--tables"))
            tables = v;
        else if (!std::strcmp(argv[i], "--hands"))
            hands = v;
    }
    NzFoundation::CzLog::instance().setLevel(1);
    // Done once before either server exists, with the chosen game's name.
    gamed::registerServerCommands(game);
    echoRun(frames);
    gamedRun(game, tables, hands);
    return 0;
}

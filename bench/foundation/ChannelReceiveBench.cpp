// Receiving and sending frames through CzMsgChannel on loopback, side by side
// with a plain recv / send of the same bytes (the anchors). The counter
// "allocs/frame" is the heap allocations made per frame received (the frame's
// commands are taken and given back to their pools, as a program does) or sent
// (the command set into a kept message, as a program does).

#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "platform/os/Net.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Counts calls of the replaced operator new below. It covers the whole process, so the benchmarks
// read it twice and use the difference instead of resetting it.
std::atomic<uint64_t> g_allocations{0};
}

// Replaces the global operator new for the whole program. The standard new[] calls it too, so
// array allocations are counted; direct malloc calls are not.
void* operator new(size_t n)
{
    // Relaxed is enough: only the total matters, and no other memory is published through it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, so a request for zero bytes asks for one. Null then means only
    // that memory ran out.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Both forms must free with std::free, since the memory came from std::malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

using NzMessaging::CzMessage;
using NzMessaging::CzMsgChannel;
namespace net = platform::net;

namespace {

// Both ends of one TCP connection in a single thread. Port 0 lets the system choose a free port,
// which localPort then reads back. The listening socket must exist before the channel connects;
// the system queues that connection until acceptTcp takes it.
struct Loopback {
    Loopback()
    {
        registerCommonCommands();
        listenFd = net::listenTcp(net::loopbackAddress(), 0);
        channel.connect(net::loopbackAddress(), net::localPort(listenFd));
        serverFd = net::acceptTcp(listenFd);
    }
    ~Loopback()
    {
        channel.close();
        net::closeSocket(serverFd);
        net::closeSocket(listenFd);
    }
    int listenFd = -1, serverFd = -1;
    CzMsgChannel channel;
};

// Built on first use and shared by the benchmarks of this file. Each run must therefore take out
// every byte it put in, or the next one would read leftovers as its own.
Loopback& loopback()
{
    static Loopback l;
    return l;
}

// A message of chat lines whose frame is about `bytes` long.
size_t fillMessage(CzMessage& m, size_t bytes)
{
    CmChat chat;
    chat.m_name = NzFoundation::CzString(u"张三");
    chat.m_text = NzFoundation::CzString(u"大家好，今天谁先叫地主？");
    NzFoundation::CzByteStream out(100);
    // Adds one chat line at a time and encodes the whole message again, so the result holds at
    // least one line and overshoots `bytes` by less than one line.
    do {
        m.setCommand(chat);
        // Without this, encodings would pile up in the stream and size() would be their sum, not
        // the frame's length.
        out.clear();
        m.encode(out);
    } while (out.size() < bytes);
    return out.size();
}

// One frame of chat lines, about `bytes` long.
std::vector<uint8_t> frameOf(size_t bytes)
{
    CzMessage m;
    fillMessage(m, bytes);
    NzFoundation::CzByteStream out(100);
    m.encode(out);
    return {out.data(), out.data() + out.size()};
}

// Returns once the socket has taken all the bytes. The reader runs later on the same thread, so a
// frame must fit into the sockets' buffers, or this loop would never end.
void sendAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        net::IoResult r = net::sendSome(fd, bytes.data() + sent, bytes.size() - sent);
        if (r.status != net::IoStatus::Done)
            net::waitReadable(fd, 1);
        sent += r.bytes;
    }
}

// The timed part includes the server's send, as in BM_PlainRecv, so the difference between the two
// is what the channel adds.
void BM_ChannelReceive(benchmark::State& state)
{
    Loopback& l = loopback();
    std::vector<uint8_t> frame = frameOf(static_cast<size_t>(state.range(0)));
    CzMessage message;
    uint64_t before = 0, frames = 0;
    for (auto _ : state) {
        sendAll(l.serverFd, frame);
        if (frames == 1)
            before = g_allocations.load(); // after the first frame's growth
        int r;
        // The frame may arrive in pieces: receive is asked again until it reports something other
        // than missing data.
        while ((r = l.channel.receive(message)) == NzMessaging::kChannelNoData)
            net::waitReadable(l.channel.fd(), 10);
        if (r != NzMessaging::kChannelOk) {
            state.SkipWithError("receive failed");
            return;
        }
        while (NzMessaging::CzCommandPtr c = message.takeCommand())
            benchmark::DoNotOptimize(c.get());
        ++frames;
    }
    // The first frame is left out of both the count and the divisor: 1000 frames are divided by
    // 999. With a single frame `before` was never taken, so the counter is 0.
    state.counters["allocs/frame"] = frames > 1 ? double(g_allocations.load() - before) / double(frames - 1) : 0;
    state.counters["bytes"] = double(frame.size());
}
BENCHMARK(BM_ChannelReceive)->Arg(120)->Arg(1500)->Arg(6000);

// The anchor for BM_ChannelReceive: it only counts the bytes in, each read overwriting the buffer
// from its start.
void BM_PlainRecv(benchmark::State& state)
{
    Loopback& l = loopback();
    std::vector<uint8_t> frame = frameOf(static_cast<size_t>(state.range(0)));
    uint8_t buffer[8192];
    for (auto _ : state) {
        sendAll(l.serverFd, frame);
        size_t got = 0;
        while (got < frame.size()) {
            net::IoResult r = net::recvSome(l.channel.fd(), buffer, sizeof buffer);
            if (r.status != net::IoStatus::Done || r.bytes == 0)
                net::waitReadable(l.channel.fd(), 10);
            got += r.bytes;
        }
        benchmark::DoNotOptimize(buffer);
    }
    state.counters["bytes"] = double(frame.size());
}
BENCHMARK(BM_PlainRecv)->Arg(120)->Arg(1500)->Arg(6000);

// Drains what the channel sent, on the server's side.
void drain(int fd, size_t bytes)
{
    uint8_t buffer[8192];
    size_t got = 0;
    while (got < bytes) {
        // Asks for no more than is left of this frame, so bytes beyond it stay in the socket.
        net::IoResult r = net::recvSome(fd, buffer, std::min(sizeof buffer, bytes - got));
        if (r.status != net::IoStatus::Done || r.bytes == 0)
            net::waitReadable(fd, 10);
        got += r.bytes;
    }
}

// frameBytes is measured once before the loop, so each send must write a frame of that same
// length, or drain would wait for bytes that never come.
void BM_ChannelSend(benchmark::State& state)
{
    Loopback& l = loopback();
    CzMessage message;
    size_t frameBytes = fillMessage(message, static_cast<size_t>(state.range(0)));
    uint64_t before = 0, frames = 0;
    for (auto _ : state) {
        if (frames == 1)
            before = g_allocations.load(); // after the first frame's growth
        if (l.channel.send(message, 1000) != 0) {
            state.SkipWithError("send failed");
            return;
        }
        // Emptying the server's side after each frame keeps the socket buffers from filling up and
        // stalling later sends.
        drain(l.serverFd, frameBytes);
        ++frames;
    }
    state.counters["allocs/frame"] = frames > 1 ? double(g_allocations.load() - before) / double(frames - 1) : 0;
    state.counters["bytes"] = double(frameBytes);
}
BENCHMARK(BM_ChannelSend)->Arg(120)->Arg(1500)->Arg(6000);

// The anchor for BM_ChannelSend: the bytes are encoded beforehand and go straight to the channel's
// socket, past the channel itself.
void BM_PlainSend(benchmark::State& state)
{
    Loopback& l = loopback();
    std::vector<uint8_t> frame = frameOf(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        sendAll(l.channel.fd(), frame);
        drain(l.serverFd, frame.size());
    }
    state.counters["bytes"] = double(frame.size());
}
BENCHMARK(BM_PlainSend)->Arg(120)->Arg(1500)->Arg(6000);

}

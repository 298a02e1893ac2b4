// The frame server's guards against clients that hold resources without
// finishing anything: unfinished frames, oversized input, too many
// connections, and running out of descriptors.
#include "servers/common/FrameServer.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "platform/os/Net.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace net = platform::net;
using servers::FrameServer;
using servers::FrameServerOptions;

namespace {

// A notice of this code stands for a login: the connection is settled.
constexpr uint32_t kLoginCode = 1;
// A notice of this code is echoed, and then the connection closed.
constexpr uint32_t kLastWordCode = 2;

// Sends every command straight back (copies times); each costs extraCost
// units of work.
class EchoHandler : public servers::FrameServerHandler {
public:
    FrameServer* server = nullptr;
    uint32_t extraCost = 0;
    int copies = 1;
    void onCommand(servers::FrameConnection& conn, NzMessaging::CzCommand& command, uint32_t) override
    {
        if (extraCost && !server->charge(conn, extraCost))
            return;
        auto* notice = dynamic_cast<CmThrownMsg*>(&command);
        if (notice && notice->m_msgId == kLoginCode)
            server->settle(conn);
        for (int i = 0; i < copies; ++i)
            server->send(conn, command);
        if (notice && notice->m_msgId == kLastWordCode)
            server->close(conn, "last word");
    }
    void onClosed(servers::FrameConnection&) override {}
};

class Client {
public:
    explicit Client(uint16_t port) { m_ok = m_channel.connect(net::loopbackAddress(), port) == 0; }
    // From another loopback address (host byte order).
    Client(uint16_t port, uint32_t loopbackSource)
    {
        int fd = net::createTcpSocket();
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(loopbackSource);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0
            && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        if (m_ok)
            m_channel = NzMessaging::CzMsgChannel::adopt(fd);
        else if (fd >= 0)
            ::close(fd);
    }
    // A socket connected by hand (nothing else may need a descriptor meanwhile).
    explicit Client(int connectedFd) : m_channel(NzMessaging::CzMsgChannel::adopt(connectedFd)), m_ok(connectedFd >= 0) {}
    ~Client() { m_channel.close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    bool connected() const { return m_ok; }
    int fd() const { return m_channel.fd(); }

    void sendRaw(const std::vector<uint8_t>& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            net::IoResult r = net::sendSome(fd(), bytes.data() + sent, bytes.size() - sent);
            if (r.status != net::IoStatus::Done)
                return;
            sent += r.bytes;
        }
    }
    // A frame header announcing a payload of this many bytes.
    static std::vector<uint8_t> header(uint32_t payload)
    {
        return {0xAB, 1, uint8_t(payload), uint8_t(payload >> 8), uint8_t(payload >> 16), uint8_t(payload >> 24)};
    }

    // One frame of count notices of this code; false when it cannot be sent.
    bool sendNotices(uint32_t code, int count)
    {
        NzMessaging::CzMessage message;
        message.userId = 1;
        CmThrownMsg notice;
        notice.m_msgId = code;
        for (int i = 0; i < count; ++i)
            message.setCommand(notice);
        return m_channel.send(message, 1000) == 0;
    }
    // The echoes of notices of this code that arrive within the wait.
    int echoesOf(uint32_t code, int expected, int timeoutMs)
    {
        int seen = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (seen < expected && std::chrono::steady_clock::now() < deadline) {
            NzMessaging::CzMessage reply;
            int r = m_channel.receive(reply);
            if (r == 0) {
                while (auto command = reply.takeCommand())
                    if (auto* echo = dynamic_cast<CmThrownMsg*>(command.get()); echo && echo->m_msgId == code)
                        ++seen;
                continue;
            }
            if (r != NzMessaging::kChannelNoData)
                break;
            net::waitReadable(fd(), 20);
        }
        return seen;
    }

    // Sends a notice and waits for its echo.
    bool echoes(uint32_t code, int timeoutMs = 30000)
    {
        NzMessaging::CzMessage message;
        message.userId = 1;
        CmThrownMsg notice;
        notice.m_msgId = code;
        message.setCommand(notice);
        if (m_channel.send(message, 1000) != 0)
            return false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            NzMessaging::CzMessage reply;
            int r = m_channel.receive(reply);
            if (r == 0) {
                auto command = reply.takeCommand();
                auto* echo = dynamic_cast<CmThrownMsg*>(command.get());
                return echo && echo->m_msgId == code;
            }
            if (r != NzMessaging::kChannelNoData)
                return false;
            net::waitReadable(fd(), 20);
        }
        return false;
    }

    // True once the server has closed the connection (within the wait).
    bool closedWithin(int timeoutMs)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (net::waitReadable(fd(), 20)) {
                uint8_t byte;
                net::IoResult r = net::recvSome(fd(), &byte, 1);
                if (r.status == net::IoStatus::Closed || r.status == net::IoStatus::Error)
                    return true;
            }
        }
        return false;
    }

private:
    NzMessaging::CzMsgChannel m_channel;
    bool m_ok = false;
};

class FrameServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerCommonCommands(); }

    void start(servers::FrameLimits limits)
    {
        FrameServerOptions options;
        options.quiet = true;
        start(limits, options);
    }
    void start(servers::FrameLimits limits, FrameServerOptions options)
    {
        options.name = "test";
        options.limits = limits;
        m_server = std::make_unique<FrameServer>(m_handler, options);
        m_handler.server = m_server.get();
        ASSERT_TRUE(m_server->listen("127.0.0.1", 0));
        m_thread = std::thread([this] { m_server->run(); });
    }
    void stop()
    {
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }
    void TearDown() override { stop(); }

    EchoHandler m_handler;
    std::unique_ptr<FrameServer> m_server;
    std::thread m_thread;
};

TEST_F(FrameServerTest, UnfinishedOrOversizedFramesAreClosed)
{
    servers::FrameLimits limits;
    limits.maxInputBytes = 4096;
    limits.frameDeadlineMs = 300;
    start(limits);

    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        bool closed;
    };
    std::vector<uint8_t> halfFrame = Client::header(1000);
    halfFrame.resize(halfFrame.size() + 500, 0);
    // A notice padded with text to about 1000 bytes.
    std::vector<uint8_t> wholeSmallFrame;
    {
        NzMessaging::CzMessage message;
        CmThrownMsg notice;
        notice.text1 = NzFoundation::CzString(std::string(990, 'x').c_str());
        message.setCommand(notice);
        NzFoundation::CzByteStream bytes(1024);
        message.encode(bytes);
        wholeSmallFrame.assign(bytes.data(), bytes.data() + bytes.size());
    }
    std::vector<uint8_t> bigFrame = Client::header(4 * 1024 * 1024 - 1); // what chatd used to keep for ever
    bigFrame.resize(bigFrame.size() + 3000, 0);
    const Row rows[] = {
        {"a frame that never finishes", halfFrame, true},
        {"only a header", Client::header(10), true},
        {"a frame announcing more than the cap", bigFrame, true},
        {"bytes under the cap that make no frame yet", std::vector<uint8_t>{0xAB, 1}, true},
        {"a whole frame of padding", wholeSmallFrame, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Client c(m_server->port());
        ASSERT_TRUE(c.connected());
        c.sendRaw(r.bytes);
        EXPECT_EQ(c.closedWithin(r.closed ? 5000 : 1000), r.closed);
    }
    // A client that sends whole frames is unaffected.
    Client good(m_server->port());
    EXPECT_TRUE(good.echoes(7));
}

TEST_F(FrameServerTest, ConnectionsAreCappedPerAddressAndInAll)
{
    struct Row {
        const char* name;
        uint32_t perAddress, inAll;
    };
    const Row rows[] = {{"per address", 3, 100}, {"in all", 100, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        servers::FrameLimits limits;
        limits.maxConnectionsPerAddress = r.perAddress;
        limits.maxConnections = r.inAll;
        start(limits);
        std::vector<std::unique_ptr<Client>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<Client>(m_server->port()));
            ASSERT_TRUE(held.back()->echoes(kLoginCode)); // logged in: no new connection takes its place
        }
        Client extra(m_server->port());
        EXPECT_TRUE(extra.closedWithin(5000));
        // One leaves: the next is served.
        held.pop_back();
        bool served = false;
        for (int attempt = 0; attempt < 100 && !served; ++attempt) {
            Client again(m_server->port());
            served = again.echoes(9, 500);
            if (!served) // the server has not yet seen the other one go
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(served);
        stop();
        EXPECT_GE(m_server->stats().refusedConnections, 1u);
    }
}

int highestOpenDescriptor()
{
    int highest = 2;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(dir))
            highest = std::max(highest, std::atoi(e->d_name));
        ::closedir(dir);
    }
    return highest;
}

// Out of descriptors, the listening socket stays readable: the server must
// stop trying to accept instead of spinning, and accept again once one frees.
TEST_F(FrameServerTest, OutOfDescriptorsTheServerWaitsInsteadOfSpinning)
{
    start(servers::FrameLimits{});
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(highestOpenDescriptor() + 3);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> fillers;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        fillers.push_back(fd);
    ASSERT_GE(fillers.size(), 2u);
    // The last free descriptor goes to a client: the server has none to
    // accept it with. Only plain calls until the shortage ends (the
    // sanitizers' own checks need descriptors too).
    ::close(fillers.back());
    fillers.pop_back();
    int fd = net::createTcpSocket();
    bool connected = fd >= 0 && net::connectIPv4(fd, net::loopbackAddress(), m_server->port()).status == net::IoStatus::Done;

    // Once the loop has met the shortage, free one.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         m_server->stats().acceptFailures == 0 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bool metShortage = m_server->stats().acceptFailures > 0;
    ::close(fillers.back());
    fillers.pop_back();
    for (int filler : fillers)
        ::close(filler);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(connected);
    ASSERT_TRUE(metShortage) << "the server never tried to accept";
    Client waiting(fd);
    bool served = waiting.echoes(11, 5000);
    EXPECT_TRUE(served);
    stop();
    EXPECT_GE(m_server->stats().acceptFailures, 1u);
    EXPECT_LE(m_server->stats().acceptFailures, 5u) << "the loop kept calling accept";
}

}

namespace {

// A frame header announcing a payload of this many bytes, then a start of it.
std::vector<uint8_t> announcing(uint32_t payload, size_t sent)
{
    std::vector<uint8_t> bytes = Client::header(payload);
    bytes.resize(bytes.size() + sent, 0);
    return bytes;
}

// A whole frame of one command of a class nobody registered.
const std::vector<uint8_t> kUnknownCommand = {0xAB, 0x01, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x00, 0xEF, 0xBE,
                                              0xAD, 0xDE, 0xDE, 0x02, 0x00, 0x00, 0x00, 0x00};

// The cap on a frame's announced size acts on its own, at once: no deadline
// has to run out, and the frames are well under what the decoder refuses.
TEST_F(FrameServerTest, AFrameAnnouncedOverTheCapIsRefusedAtOnce)
{
    servers::FrameLimits limits;
    limits.maxInputBytes = 4096;
    limits.frameDeadlineMs = 60000;
    limits.settleDeadlineMs = 60000;
    start(limits);
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        bool closed;
    };
    const Row rows[] = {
        {"announcing one byte more than the cap", announcing(4096 - 6 + 1, 100), true},
        {"announcing 64 KiB", announcing(64 * 1024, 100), true},
        {"announcing exactly the cap", announcing(4096 - 6, 100), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Client c(m_server->port());
        ASSERT_TRUE(c.connected());
        c.sendRaw(r.bytes);
        EXPECT_EQ(c.closedWithin(r.closed ? 5000 : 500), r.closed);
    }
}

// A connection must log in (here: a notice of kLoginCode) within the
// deadline; one that does is kept, also past it.
TEST_F(FrameServerTest, ConnectionsThatNeverLogInAreClosed)
{
    servers::FrameLimits limits;
    limits.settleDeadlineMs = 300;
    start(limits);
    struct Row {
        const char* name;
        std::vector<uint32_t> codes; // notices sent, one frame each
        bool closed;
    };
    const Row rows[] = {
        {"silent", {}, true},
        {"whole frames but no login", {7, 8}, true},
        {"logged in", {kLoginCode}, false},
        {"logged in, then more", {kLoginCode, 7}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Client c(m_server->port());
        ASSERT_TRUE(c.connected());
        for (uint32_t code : r.codes)
            ASSERT_TRUE(c.echoes(code));
        EXPECT_EQ(c.closedWithin(r.closed ? 5000 : 1500), r.closed);
        if (!r.closed) {
            EXPECT_TRUE(c.echoes(9));
        }
    }
}

// Silent connections may fill neither one address's share nor the server:
// they are closed in time, and only a few per address are taken at all.
TEST_F(FrameServerTest, SilentConnectionsDoNotShutOthersOut)
{
    struct Row {
        const char* name;
        uint32_t perAddress, unsettledPerAddress, inAll, deadlineMs;
        uint32_t silentSource, playerSource; // loopback addresses, host order
    };
    const Row rows[] = {
        // Every slot of the address held by silent connections: the next
        // player there gets in once they have been closed.
        {"one address's slots", 8, 8, 1000, 300, 0x7F000002, 0x7F000002},
        // Silent connections from one address cannot fill the server.
        {"the server's slots", 1000, 4, 10, 60000, 0x7F000003, 0x7F000004},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        servers::FrameLimits limits;
        limits.maxConnectionsPerAddress = r.perAddress;
        limits.maxUnsettledPerAddress = r.unsettledPerAddress;
        limits.maxConnections = r.inAll;
        limits.settleDeadlineMs = r.deadlineMs;
        start(limits);
        std::vector<std::unique_ptr<Client>> silent;
        for (uint32_t i = 0; i < std::max(r.perAddress, r.inAll) && i < 64; ++i)
            silent.push_back(std::make_unique<Client>(m_server->port(), r.silentSource));
        bool served = false;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!served && std::chrono::steady_clock::now() < until) {
            Client player(m_server->port(), r.playerSource);
            served = player.connected() && player.echoes(kLoginCode, 500);
        }
        EXPECT_TRUE(served);
        stop();
    }
}

// Connections that have not logged in may hold all the server takes but the
// places kept for those who have: once they fill their share, each new one
// takes the place of the oldest of them, never of a logged-in one.
TEST_F(FrameServerTest, ANewConnectionTakesTheOldestSilentOnesPlaceNotAPlayers)
{
    servers::FrameLimits limits;
    limits.maxConnections = 12;
    limits.reservedForSettled = 4; // silent ones may hold 8
    limits.settleDeadlineMs = 600000;
    start(limits);
    Client settled(m_server->port());
    ASSERT_TRUE(settled.echoes(kLoginCode));
    std::vector<std::unique_ptr<Client>> silent;
    for (int i = 0; i < 16; ++i) {
        silent.push_back(std::make_unique<Client>(m_server->port()));
        ASSERT_TRUE(silent.back()->connected());
    }
    Client player(m_server->port());
    EXPECT_TRUE(player.echoes(kLoginCode, 10000));
    EXPECT_TRUE(silent.front()->closedWithin(10000));
    EXPECT_TRUE(silent.back()->echoes(9));
    EXPECT_TRUE(settled.echoes(10));
}

// Connections that arrive together, more of them than there are places for
// those without a login: a login sent with the first of them is read before
// the others push its connection out.
TEST_F(FrameServerTest, ALoginThatCameWithItsConnectionIsReadBeforeABacklogPushesItOut)
{
    servers::FrameLimits limits;
    limits.maxConnections = 12;
    limits.reservedForSettled = 4; // silent ones may hold 8
    limits.settleDeadlineMs = 600000;
    FrameServerOptions options;
    options.name = "test";
    options.quiet = true;
    options.limits = limits;
    m_server = std::make_unique<FrameServer>(m_handler, options);
    m_handler.server = m_server.get();
    ASSERT_TRUE(m_server->listen("127.0.0.1", 0));
    // All of them wait in the backlog until the server runs.
    Client player(m_server->port(), 0x7F000602);
    ASSERT_TRUE(player.sendNotices(kLoginCode, 1));
    std::vector<std::unique_ptr<Client>> flood;
    for (uint32_t i = 0; i < 40; ++i) {
        flood.push_back(std::make_unique<Client>(m_server->port(), 0x7F050001u + i));
        ASSERT_TRUE(flood.back()->connected());
    }
    m_thread = std::thread([this] { m_server->run(); });
    EXPECT_EQ(player.echoesOf(kLoginCode, 1, 10000), 1);
    EXPECT_TRUE(flood.front()->closedWithin(10000)) << "the flood made room out of its own";
    EXPECT_TRUE(player.echoes(9)) << "the player's connection stays";
}

// Work is counted per command, not per frame: a frame may carry many.
TEST_F(FrameServerTest, AConnectionOverItsWorkBudgetIsClosed)
{
    struct Row {
        const char* name;
        int commands;       // in one frame
        uint32_t extraCost; // charged by the handler per command
        bool closed;
    };
    // 100 units a second, 200 in a burst.
    const Row rows[] = {
        {"within the burst", 150, 0, false},
        {"one frame of many commands", 800, 0, true},
        {"few commands of costly work", 20, 20, true},
        {"few commands of some work", 20, 5, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        servers::FrameLimits limits;
        limits.workPerSecond = 100;
        m_handler.extraCost = r.extraCost;
        start(limits);
        Client c(m_server->port());
        ASSERT_TRUE(c.sendNotices(7, r.commands));
        int echoed = c.echoesOf(7, r.commands, 5000);
        EXPECT_EQ(c.closedWithin(r.closed ? 5000 : 300), r.closed);
        EXPECT_EQ(echoed == r.commands, !r.closed) << echoed;
        stop();
    }
    m_handler.extraCost = 0;
}

// A command of a class this server does not know closes a connection that
// has not logged in; after a login it is passed over. Either way the log
// gets only a few lines a second of such refusals.
TEST_F(FrameServerTest, UnknownCommandsCloseBeforeLoginAndAreLoggedSparingly)
{
    servers::FrameLimits limits;
    limits.settleDeadlineMs = 60000;
    limits.frameDeadlineMs = 60000;
    start(limits);
    {
        Client c(m_server->port());
        c.sendRaw(kUnknownCommand);
        EXPECT_TRUE(c.closedWithin(5000));
    }
    Client player(m_server->port());
    ASSERT_TRUE(player.echoes(kLoginCode));
    auto began = std::chrono::steady_clock::now();
    constexpr int kFrames = 100;
    for (int i = 0; i < kFrames; ++i)
        player.sendRaw(kUnknownCommand);
    EXPECT_TRUE(player.echoes(9)) << "a logged-in connection stays";
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    stop();
    uint64_t logged = kFrames + 1 - m_server->stats().refusalsNotLogged;
    EXPECT_LE(logged, 20 * (static_cast<uint64_t>(seconds) + 2));
}

// The frames one command's handling sends to a connection leave in one
// write, and a frame sent just before the connection is closed still arrives.
TEST_F(FrameServerTest, AReplysFramesLeaveTogetherAndBeforeAClose)
{
    m_handler.copies = 3;
    start(servers::FrameLimits{});
    Client c(m_server->port());
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.sendNotices(kLoginCode, 1));
    ASSERT_EQ(c.echoesOf(kLoginCode, 3, 5000), 3);
    // The loop counts a write just after it returns, which may be after the
    // client has read it.
    auto writesReach = [&](uint64_t n) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_server->stats().socketWrites < n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_server->stats().socketWrites >= n;
    };
    ASSERT_TRUE(writesReach(1));
    servers::FrameServerStats before = m_server->stats();
    constexpr int kCommands = 10;
    for (int i = 0; i < kCommands; ++i) {
        ASSERT_TRUE(c.sendNotices(7, 1));
        ASSERT_EQ(c.echoesOf(7, 3, 5000), 3);
    }
    ASSERT_TRUE(writesReach(before.socketWrites + kCommands));
    servers::FrameServerStats after = m_server->stats();
    EXPECT_EQ(after.framesOut - before.framesOut, 3u * kCommands);
    EXPECT_EQ(after.socketWrites - before.socketWrites, uint64_t(kCommands));

    ASSERT_TRUE(c.sendNotices(kLastWordCode, 1));
    EXPECT_EQ(c.echoesOf(kLastWordCode, 3, 5000), 3);
    EXPECT_TRUE(c.closedWithin(5000));
    m_handler.copies = 1;
}

// Each connection's lines are written while they come a few at a time; a
// flood of connections writes a few lines a second and tells how many it left
// out, so that every line is either written or counted.
TEST_F(FrameServerTest, AFloodOfConnectionsWritesAFewLinesAndCountsTheRest)
{
    constexpr uint32_t kPerSecond = 5, kBurst = 10;
    struct Row {
        const char* name;
        int connections; // each accepted and closed: two lines
        bool leftOut;
    };
    const Row rows[] = {
        {"as many as the burst", kBurst / 2, false},
        {"a flood", 150, true},
    };
    std::mutex lock;
    std::vector<std::string> lines;
    NzFoundation::CzLog& log = NzFoundation::CzLog::instance();
    log.setConsoleSink([&](std::string_view text) {
        std::lock_guard<std::mutex> hold(lock);
        lines.emplace_back(text);
    });
    // Lines written and lines told as left out, so far.
    auto count = [&] {
        std::lock_guard<std::mutex> hold(lock);
        std::pair<uint64_t, uint64_t> seen{0, 0};
        for (const std::string& line : lines) {
            unsigned long long told = 0;
            if (line.rfind("test: connection ", 0) == 0)
                ++seen.first;
            else if (std::sscanf(line.c_str(), "test: %llu more connection lines not logged", &told) == 1)
                seen.second += told;
        }
        return seen;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        {
            std::lock_guard<std::mutex> hold(lock);
            lines.clear();
        }
        FrameServerOptions options;
        options.connectionLinesPerSecond = kPerSecond;
        options.connectionLinesBurst = kBurst;
        auto began = std::chrono::steady_clock::now();
        start(servers::FrameLimits{}, options);
        // Each from an address of its own, so that none is refused.
        for (int i = 0; i < r.connections; ++i) {
            Client c(m_server->port(), 0x7F040001u + static_cast<uint32_t>(i));
            ASSERT_TRUE(c.connected());
        }
        const uint64_t expected = 2u * static_cast<uint64_t>(r.connections);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::pair<uint64_t, uint64_t> seen = count();
        while (seen.first + seen.second < expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            seen = count();
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        stop();
        EXPECT_EQ(seen.first + seen.second, expected) << seen.first << " written, " << seen.second << " told";
        EXPECT_LE(seen.first, kBurst + kPerSecond * (static_cast<uint64_t>(seconds) + 1));
        EXPECT_EQ(seen.second > 0, r.leftOut);
        EXPECT_EQ(m_server->stats().connectionLinesNotLogged, seen.second);
        EXPECT_EQ(m_server->stats().refusedConnections, 0u);
    }
    log.setConsoleSink({});
}

}

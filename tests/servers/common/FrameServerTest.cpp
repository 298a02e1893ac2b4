// The frame server's guards against clients that hold resources without
// finishing anything: unfinished frames, oversized input, too many
// connections, and running out of descriptors.
#include "servers/common/FrameServer.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "platform/os/Net.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace net = platform::net;
using servers::FrameServer;
using servers::FrameServerOptions;

namespace {

// Sends every command straight back.
class EchoHandler : public servers::FrameServerHandler {
public:
    FrameServer* server = nullptr;
    void onCommand(servers::FrameConnection& conn, NzMessaging::CzCommand& command, uint32_t) override
    {
        server->send(conn, command);
    }
    void onClosed(servers::FrameConnection&) override {}
};

class Client {
public:
    explicit Client(uint16_t port) { m_ok = m_channel.connect(net::loopbackAddress(), port) == 0; }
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

    // Sends a notice and waits for its echo.
    bool echoes(uint32_t code, int timeoutMs = 5000)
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
        options.name = "test";
        options.quiet = true;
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
    std::vector<uint8_t> wholeSmallFrame = Client::header(1000);
    wholeSmallFrame.resize(wholeSmallFrame.size() + 1000, 0);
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
            ASSERT_TRUE(held.back()->echoes(100 + i));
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

    // Let the loop meet the shortage for a while, then free one.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ::close(fillers.back());
    fillers.pop_back();
    for (int filler : fillers)
        ::close(filler);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(connected);
    Client waiting(fd);
    bool served = waiting.echoes(11, 5000);
    EXPECT_TRUE(served);
    stop();
    EXPECT_GE(m_server->stats().acceptFailures, 1u);
    EXPECT_LE(m_server->stats().acceptFailures, 5u) << "the loop kept calling accept";
}

}

// The web service under the attacks a page server meets: bodies past the cap
// in any framing, posts without a length, connections that idle or trickle,
// one address opening many connections, and posts that make it hash a
// password. Honest requests are served while they run.

#include "servers/lobbyd/WebService.h"

#include "Dribbler.h"
#include "HeldWorker.h"
#include "HttpExchange.h"
#include "TempFolder.h"
#include "platform/http/HttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using platform::http::Request;

// A blocking TCP connection from a loopback address of our choice.
class RawClient {
public:
    RawClient(const char* source, uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0
            || ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_fd >= 0; }
    bool send(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Reads what arrives until done(received) holds, the server closes or the
    // deadline passes; true unless the deadline passed.
    template <typename Done>
    bool readUntil(Done done, Clock::time_point deadline)
    {
        char buffer[4096];
        while (!done(m_received)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, 200))) <= 0)
                continue;
            ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                m_closed = true;
                return true;
            }
            m_received.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    // One whole answer whose body has a Content-Length.
    bool readAnswer(Clock::time_point deadline)
    {
        return readUntil([](const std::string& in) { return answerComplete(in); }, deadline) && !m_closed;
    }
    const std::string& received() const { return m_received; }
    bool closed() const { return m_closed; }

    static bool answerComplete(const std::string& in)
    {
        size_t end = in.find("\r\n\r\n");
        size_t length = in.find("Content-Length: ");
        if (end == std::string::npos || length == std::string::npos || length > end)
            return false;
        return in.size() >= end + 4 + std::stoul(in.substr(length + 16));
    }

private:
    int m_fd = -1;
    std::string m_received;
    bool m_closed = false;
};

class WebServiceAttackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        auto store = lobbyd::AccountStore::open(m_dir.file("accounts.db"), error);
        ASSERT_TRUE(store) << error;
        m_web = std::make_unique<lobbyd::WebService>(std::move(store),
                                                     lobbyd::WebOptions{"2.3.4", lobbyd::HashCost::minimal()});
    }

    // Deadlines far longer than any wait below: what is answered in time is
    // answered because nothing waits for the client.
    std::unique_ptr<platform::http::HttpServer> serve(platform::http::HttpServerOptions options = {})
    {
        options.requestDeadlineMs = 60000;
        options.idleMs = 60000;
        auto server = std::make_unique<platform::http::HttpServer>(
            platform::http::AsyncHandler(
                [this](const Request& r, platform::http::Respond respond) { m_web->handle(r, std::move(respond)); }),
            options);
        EXPECT_TRUE(server->listen("127.0.0.1", 0));
        server->start();
        return server;
    }

    static constexpr const char* kUpdate = "GET /atrium/update.xml HTTP/1.1\r\nHost: x\r\n\r\n";

    testsupport::TempFolder m_dir;
    std::unique_ptr<lobbyd::WebService> m_web;
};

TEST_F(WebServiceAttackTest, BodiesPastTheCapOrWithoutLengthAreRefusedAtOnce)
{
    auto server = serve();
    const std::string form = "POST /login/token HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    struct Row {
        const char* name;
        std::string head;
        std::string body;      // sent after the head, then the connection stays open
        bool endlessChunks;    // then 16 KiB chunks, without end
        const char* answer;    // the status line expected; null: closed without an answer
    };
    const Row rows[] = {
        {"a length over the cap, head only", form + "Content-Length: 1000000\r\n\r\n", "", false, "HTTP/1.1 413"},
        {"neither length nor chunks", form + "\r\n", "username=alice&password=secret99", false, "HTTP/1.1 411"},
        {"chunks past the cap", form + "Transfer-Encoding: chunked\r\n\r\n", "", true, nullptr},
        {"chunks within the cap", "POST /atrium/update.xml HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
         "5\r\nhello\r\n0\r\n\r\n", false, "HTTP/1.1 200"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RawClient client("127.0.0.1", server->port());
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.send(row.head + row.body));
        size_t sent = 0;
        if (row.endlessChunks) {
            // The server stops reading near the cap; what the kernel buffers
            // on the way is far below what is offered.
            const std::string chunk = "4000\r\n" + std::string(0x4000, 'a') + "\r\n";
            while (sent < (64u << 20) && client.send(chunk))
                sent += chunk.size();
            EXPECT_LT(sent, 32u << 20) << "the whole endless body was taken";
        }
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        if (row.answer) {
            EXPECT_TRUE(client.readUntil([&](const std::string& in) { return in.size() >= 12; }, deadline));
            EXPECT_EQ(client.received().rfind(row.answer, 0), 0u) << client.received().substr(0, 80);
        } else {
            EXPECT_TRUE(client.readUntil([](const std::string&) { return false; }, deadline)) << "still open";
            EXPECT_TRUE(client.closed());
            EXPECT_EQ(client.received().find("HTTP/1.1 200"), std::string::npos);
        }
    }
}

TEST_F(WebServiceAttackTest, IdleAndTricklingConnectionsDoNotDelayAnHonestRequest)
{
    auto server = serve();
    // Sixteen kept-alive connections, each served once and then silent.
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 16; ++i) {
        auto client = std::make_unique<RawClient>("127.0.0.1", server->port());
        ASSERT_TRUE(client->connected());
        ASSERT_TRUE(client->send(kUpdate));
        ASSERT_TRUE(client->readAnswer(Clock::now() + std::chrono::seconds(30))) << i;
        idle.push_back(std::move(client));
    }
    // Sixteen more that trickle their request heads.
    std::vector<std::unique_ptr<testsupport::Dribbler>> trickling;
    for (int i = 0; i < 16; ++i)
        trickling.push_back(std::make_unique<testsupport::Dribbler>(server->port()));

    // The honest client comes from an address of its own: the attack's
    // address holds its whole share of connections.
    const auto start = Clock::now();
    RawClient honest("127.0.0.9", server->port());
    ASSERT_TRUE(honest.connected());
    ASSERT_TRUE(honest.send(kUpdate));
    EXPECT_TRUE(honest.readAnswer(start + std::chrono::seconds(20)));
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    EXPECT_EQ(honest.received().rfind("HTTP/1.1 200", 0), 0u) << honest.received().substr(0, 80);
    EXPECT_NE(honest.received().find("<version>2.3.4</version>"), std::string::npos);
    std::printf("honest GET /atrium/update.xml under 16 idle + 16 trickling connections: %.2f ms\n",
                took.count() / 1000.0);

    // The idle ones are still kept, and serve their next request.
    for (auto& client : idle) {
        ASSERT_TRUE(client->send(kUpdate));
        EXPECT_TRUE(client->readAnswer(Clock::now() + std::chrono::seconds(20)));
    }
}

TEST_F(WebServiceAttackTest, OneAddressHoldsNoMoreThanItsShareOfConnections)
{
    platform::http::HttpServerOptions options;
    options.maxConnectionsPerAddress = 4;
    auto server = serve(options);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawClient>("127.0.0.1", server->port()));
        ASSERT_TRUE(held.back()->connected());
        ASSERT_TRUE(held.back()->send("GET /atrium/update.xml HTTP/1.1\r\n"));
    }
    struct Row {
        const char* name;
        const char* source;
        bool served;
    };
    const Row rows[] = {
        {"a fifth from the same address", "127.0.0.1", false},
        {"another address", "127.0.0.2", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RawClient client(row.source, server->port());
        ASSERT_TRUE(client.connected());
        client.send(kUpdate);
        client.readAnswer(Clock::now() + std::chrono::seconds(20));
        EXPECT_EQ(client.received().rfind("HTTP/1.1 200", 0) == 0, row.served) << client.received().substr(0, 80);
        if (!row.served)
            EXPECT_TRUE(client.closed());
    }
    // A held one that finishes its request is served as usual.
    ASSERT_TRUE(held.front()->send("Host: x\r\n\r\n"));
    EXPECT_TRUE(held.front()->readAnswer(Clock::now() + std::chrono::seconds(20)));
}

}

namespace {

std::string formPost(const std::string& path, const std::string& body)
{
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Every password hash, a new account's as a check's, waits its turn in the
// one pool of hashes, and the web worker that took the request serves others
// meanwhile: with one worker and the pool held, the update file is still
// served, and the answer comes once the pool goes on. A request that the
// pool's queue cannot take is refused at once with 503 and when to come back.
TEST_F(WebServiceAttackTest, PostsThatWaitForAHashHoldNoWorker)
{
    using lobbyd::HashCost;
    std::string error;
    auto accounts = lobbyd::AccountStore::open(m_dir.file("accounts.db"), error);
    ASSERT_EQ(accounts->create("alice", "secret99", HashCost::minimal()), lobbyd::AccountStore::CreateResult::Created);
    constexpr size_t kQueue = 4;
    auto checks = std::make_shared<lobbyd::LoginWorkers>(1, HashCost::minimal(), kQueue, kQueue);
    lobbyd::WebOptions options{"2.3.4", HashCost::minimal()};
    options.checks = checks;
    m_web = std::make_unique<lobbyd::WebService>(lobbyd::AccountStore::open(m_dir.file("accounts.db"), error), options);
    platform::http::HttpServerOptions http;
    http.workers = 1;
    auto server = serve(http);

    const std::string someHash = lobbyd::PasswordHash::make("secret99", HashCost::minimal());
    auto filler = [&](uint32_t address) {
        lobbyd::LoginWorkers::Job j;
        j.address = address;
        j.hash = someHash;
        j.password = "wrong";
        j.finished = [](lobbyd::LoginWorkers::Job&) {};
        return j;
    };
    const std::string kRegister = "/GameDBService/free_reg/free.jsp", kToken = "/login/token";
    struct Row {
        const char* name;
        const std::string& path;
        std::string body;
        bool queueFull;  // the pool's queue is full before the post comes
        bool intoPool;   // the post waits in the pool
        const char* status;
    };
    const Row rows[] = {
        {"registration", kRegister, "username=newbie1&password=secret99&password2=secret99", false, true, "HTTP/1.1 200"},
        {"page token", kToken, "username=alice&password=wrong999", false, true, "HTTP/1.1 403"},
        {"page token of a name without an account", kToken, "username=nobody&password=wrong999", false, false,
         "HTTP/1.1 403"},
        {"registration, the queue full", kRegister, "username=newbie2&password=secret99&password2=secret99", true,
         false, "HTTP/1.1 503"},
        {"page token, the queue full", kToken, "username=alice&password=secret99", true, false, "HTTP/1.1 503"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string source = "127.0.0." + std::to_string(20 + n++);
        HeldWorker held(*checks, filler(0x7F0000FF));
        for (uint32_t a = 1; row.queueFull && checks->submit(filler(0x7F000100 + a)) == lobbyd::LoginWorkers::Submitted::Queued;
             ++a)
            ASSERT_LE(a, kQueue);
        const size_t queuedBefore = checks->queued();
        RawClient client(source.c_str(), server->port());
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.send(formPost(row.path, row.body)));
        if (row.intoPool) {
            const auto until = Clock::now() + std::chrono::seconds(30);
            while (checks->queued() == queuedBefore && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            EXPECT_EQ(checks->queued(), queuedBefore + 1) << "the hash waits in the pool";
        }
        RawClient other("127.0.0.9", server->port());
        ASSERT_TRUE(other.connected());
        ASSERT_TRUE(other.send(kUpdate));
        EXPECT_TRUE(other.readAnswer(Clock::now() + std::chrono::seconds(30))) << "the update file waited";
        EXPECT_EQ(other.received().rfind("HTTP/1.1 200", 0), 0u) << other.received().substr(0, 80);
        held.release();
        EXPECT_TRUE(client.readAnswer(Clock::now() + std::chrono::seconds(30)));
        EXPECT_EQ(client.received().rfind(row.status, 0), 0u) << client.received().substr(0, 80);
        if (std::string(row.status) == "HTTP/1.1 503") {
            EXPECT_NE(client.received().find("Retry-After: "), std::string::npos) << client.received();
        }
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (checks->outstanding() > 0 && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(checks->outstanding(), 0u);
    }
    EXPECT_TRUE(accounts->findByName("newbie1"));
    EXPECT_FALSE(accounts->findByName("newbie2"));

    // A name without an account is answered no sooner than a check would
    // be, and not by the thread that took the request.
    Request r;
    r.method = "POST";
    r.path = kToken;
    r.form = {{"username", "nobody"}, {"password", "wrong999"}};
    r.params = r.form;
    r.remoteAddress = "127.0.0.30";
    std::promise<std::pair<int, std::thread::id>> answer;
    m_web->handle(r, [&answer](platform::http::Response out) {
        answer.set_value({out.status, std::this_thread::get_id()});
    });
    auto got = answer.get_future();
    ASSERT_EQ(got.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    auto [status, thread] = got.get();
    EXPECT_EQ(status, 403);
    EXPECT_NE(thread, std::this_thread::get_id());
}

}

// The web service under the attacks a page server meets: bodies past the cap
// in any framing, posts without a length, connections that idle or trickle,
// one address opening many connections, and posts that make it hash a
// password. Honest requests are served while they run.

#include "servers/lobbyd/WebService.h"

#include "Dribbler.h"
#include "HeldWorker.h"
#include "HttpExchange.h"
#include "RawHttpClient.h"
#include "TempFolder.h"
#include "platform/http/HttpServer.h"
#include "platform/http/RequestDeadlines.h"
#include "platform/os/TlsStream.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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
using testsupport::RawClient;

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
    std::unique_ptr<platform::http::HttpServer> serve(platform::http::HttpServerOptions options = {},
                                                      int requestDeadlineMs = 60000)
    {
        options.requestDeadlineMs = requestDeadlineMs;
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

// One GET as the lobby makes it, from a source address of its own and
// given up after the lobby's 5 s; over TLS when a client context is given.
// Whether it was answered 200.
bool honestGet(uint16_t port, const char* source, const std::shared_ptr<platform::net::TlsContext>& tls = nullptr)
{
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    const std::string request = "GET /atrium/update.xml HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    RawClient client(source, port);
    if (!client.connected())
        return false;
    if (!tls) {
        client.send(request);
        client.readUntil([](const std::string& in) { return in.size() >= 12; }, deadline);
        return client.received().rfind("HTTP/1.1 200", 0) == 0;
    }
    namespace net = platform::net;
    // The handshake blocks on the socket: no longer than the lobby waits.
    timeval wait{5, 0};
    ::setsockopt(client.fd(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(client.fd(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    net::TlsStream stream(tls, client.fd(), false, "127.0.0.1");
    if (!stream.valid() || !stream.handshakeWithin(5000)
        || stream.write(request.data(), request.size()).status != net::IoStatus::Done)
        return false;
    std::string in;
    char buffer[4096];
    while (in.size() < 12 && Clock::now() < deadline) {
        if (stream.pending() == 0 && !net::waitReadable(client.fd(), 100))
            continue;
        net::IoResult r = stream.read(buffer, sizeof buffer);
        if (r.status == net::IoStatus::WouldBlock)
            continue;
        if (r.status != net::IoStatus::Done || r.bytes == 0)
            break;
        in.append(buffer, r.bytes);
    }
    return in.rfind("HTTP/1.1 200", 0) == 0;
}

TEST(ConnectionShareTest, OneAddresssShareShrinksAsTheServiceFills)
{
    struct Row {
        int maxConnections, maxPerAddress, live, share;
    };
    // An eighth of the free places, at most the setting, never under two.
    const Row rows[] = {
        {512, 32, 0, 32}, {512, 32, 256, 32}, {512, 32, 400, 14}, {512, 32, 500, 2},
        {512, 32, 512, 2}, {512, 32, 600, 2}, {512, 1, 0, 1},     {64, 8, 8, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.live) + " of " + std::to_string(row.maxConnections));
        platform::http::ConnectionRoom room;
        room.maxConnections = row.maxConnections;
        room.maxPerAddress = row.maxPerAddress;
        EXPECT_EQ(platform::http::RequestDeadlines::addressShare(room, row.live), row.share);
    }
}

TEST_F(WebServiceAttackTest, AFewAddressesCannotTakeEveryPlaceFromANewcomer)
{
    // The service scaled down to 64 places, 8 per address.
    struct Row {
        const char* name;
        bool tls;
        int addresses;
        int perAddress;    // connections each opens and holds
        bool silent;       // opened and never a byte (over TLS: a handshake never begun); else trickling heads
        int firstAddress;  // connections of an address before the others: it holds the most
        int lastAddress;   // connections of one more address after the others
    };
    const Row rows[] = {
        {"16 addresses trickling their heads", false, 16, 8, false, 0, 0},
        {"20 addresses of silent TLS handshakes", true, 20, 8, true, 0, 0},
        // Every place taken (7 + 28 x 2 + 1), none refused at the door: the
        // newcomer's place comes from the address holding the most.
        {"29 addresses at the floor and one holding more", false, 28, 2, false, 7, 1},
    };
    const std::string ca = m_dir.file("ca.pem"), cert = m_dir.file("cert.pem"), key = m_dir.file("key.pem");
    std::string error;
    ASSERT_TRUE(platform::net::writeTestCertificates(ca, cert, key, "127.0.0.1", error)) << error;
    auto tls = platform::net::TlsContext::client(ca, error);
    ASSERT_TRUE(tls) << error;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::http::HttpServerOptions options;
        options.maxConnections = 64;
        options.maxConnectionsPerAddress = 8;
        options.headGraceMs = 300;
        if (row.tls) {
            options.tlsCertFile = cert;
            options.tlsKeyFile = key;
        }
        auto server = serve(options);
        std::vector<std::unique_ptr<testsupport::Dribbler>> trickling;
        std::vector<std::unique_ptr<RawClient>> silent;
        std::vector<bool> fromFirst;
        auto attack = [&](const std::string& source, int count) {
            for (int i = 0; i < count; ++i) {
                fromFirst.push_back(source == "127.0.2.1");
                if (row.silent) {
                    silent.push_back(std::make_unique<RawClient>(source.c_str(), server->port()));
                    continue;
                }
                testsupport::Trickle trickle;
                trickle.source = source;
                trickling.push_back(std::make_unique<testsupport::Dribbler>(server->port(), trickle));
            }
        };
        if (row.firstAddress > 0)
            attack("127.0.2.1", row.firstAddress);
        for (int a = 0; a < row.addresses; ++a)
            attack("127.0.1." + std::to_string(a + 1), row.perAddress);
        attack("127.0.1.250", row.lastAddress);
        std::vector<bool> cutBefore;
        for (const auto& d : trickling)
            cutBefore.push_back(d->cutOff());

        // The newcomer asks until a generous deadline; each try waits what the lobby waits.
        const auto start = Clock::now();
        int tries = 0;
        bool served = false;
        while (!served && Clock::now() < start + std::chrono::seconds(40)) {
            if (tries++ > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            served = honestGet(server->port(), "127.0.3.1", row.tls ? tls : nullptr);
        }
        EXPECT_TRUE(served);
        std::printf("%s: a newcomer served after %.0f ms, %d tries\n", row.name,
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count(), tries);
        if (row.lastAddress > 0) {
            // Those that made room come from the address holding the most.
            auto cutCount = [&] {
                int n = 0;
                for (size_t i = 0; i < trickling.size(); ++i)
                    n += trickling[i]->cutOff() && !cutBefore[i];
                return n;
            };
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (cutCount() == 0 && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_GT(cutCount(), 0);
            for (size_t i = 0; i < trickling.size(); ++i)
                if (trickling[i]->cutOff() && !cutBefore[i]) {
                    EXPECT_TRUE(fromFirst[i]) << "connection " << i << " made room";
                }
        }
    }
}

TEST_F(WebServiceAttackTest, ConnectionsCutAtTheirDeadlineGiveBackTheirAddresssPlaces)
{
    // Tricklers that go on sending after the cut, as many as their address may hold.
    platform::http::HttpServerOptions options;
    options.maxConnectionsPerAddress = 4;
    auto server = serve(options, 1500);
    std::vector<std::unique_ptr<testsupport::Dribbler>> trickling;
    for (int i = 0; i < 4; ++i) {
        testsupport::Trickle trickle;
        trickle.sendsAfterClose = true;
        trickling.push_back(std::make_unique<testsupport::Dribbler>(server->port(), trickle));
        ASSERT_TRUE(trickling.back()->connected());
    }
    auto deadline = Clock::now() + std::chrono::seconds(30);
    for (const auto& d : trickling) {
        while (!d->cutOff() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(d->cutOff());
    }
    // The address may open a connection again, and is served on it.
    bool served = false;
    deadline = Clock::now() + std::chrono::seconds(20);
    while (!served && Clock::now() < deadline) {
        RawClient client("127.0.0.1", server->port());
        served = client.connected() && client.send(kUpdate) && client.readAnswer(Clock::now() + std::chrono::seconds(2));
        if (!served)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(served);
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
        {"page token of a name without an account", kToken, "username=nobody&password=wrong999", false, true,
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

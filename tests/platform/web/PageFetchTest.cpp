/*
 * Fetches pages and posts forms with PageFetch against small servers run inside the test. A fetch
 * either blocks in the static call or runs on its own thread and is polled until it ends. The
 * community server's address is shared by the whole process: it decides which addresses are
 * accepted, so each test sets it before fetching. On loopback plain HTTP is used; elsewhere only
 * TLS checked against the configured CA.
 */
#include "platform/web/CommunitySite.h"
#include "platform/web/PageFetch.h"

#include <gtest/gtest.h>

#include "OneShotHttpServer.h"
#include "TempFolder.h"
#include "platform/http/HttpServer.h"
#include "platform/os/TlsStream.h"
#include "platform/os/TrustedCa.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace platform::web;
using testsupport::OneShotHttpServer;

namespace {

// Polls the fetch until it ends or a generous deadline passes.
PageFetch::State waitWhileRunning(PageFetch& fetch)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    PageFetch::State s;
    // Past the deadline this returns Running, so a stuck fetch fails the caller's comparison
    // instead of hanging the test.
    while ((s = fetch.poll()) == PageFetch::State::Running && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return s;
}

}

TEST(PageFetch, RefusesAddressesOutsideTheCommunityServer)
{
    setCommunityServer("127.0.0.1", 8080);
    PageFetch fetch;
    // A refused start leaves the fetch in the Failed state, so a caller that only polls still
    // learns of it.
    EXPECT_FALSE(fetch.start("http://example.com/"));
    EXPECT_EQ(fetch.poll(), PageFetch::State::Failed);
    std::string body, error;
    // Host and port are right here, but the scheme is not: a loopback community server is
    // addressed with plain http.
    EXPECT_FALSE(PageFetch::fetch("https://127.0.0.1:8080/", body, error));
    EXPECT_FALSE(error.empty());
}

TEST(PageFetch, FetchesACommunityPageOnItsThread)
{
    OneShotHttpServer server("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 20\r\nConnection: close\r\n\r\n"
                         "<p>message list</p>\n");
    setCommunityServer("127.0.0.1", server.port());
    PageFetch fetch;
    ASSERT_TRUE(fetch.start(communityUrl("/ZURuvuRudore/servlet/messageList.zr?username=a%20b")));
    const PageFetch::State s = waitWhileRunning(fetch);
    ASSERT_EQ(s, PageFetch::State::Done) << fetch.error();
    EXPECT_EQ(fetch.body(), "<p>message list</p>\n");
    // Searching backwards from position 0 can match only at the start, so this tests the request's
    // first line. The escaped blank must arrive as it was given, not escaped twice.
    EXPECT_EQ(server.request().rfind("GET /ZURuvuRudore/servlet/messageList.zr?username=a%20b HTTP/1.1", 0), 0u);
    setCommunityServer("127.0.0.1", 8080);
}

TEST(PageFetch, AnErrorStatusFails)
{
    OneShotHttpServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    setCommunityServer("127.0.0.1", server.port());
    std::string body, error;
    EXPECT_FALSE(PageFetch::fetch(communityUrl("/missing"), body, error));
    EXPECT_EQ(error, "HTTP status 404");
    setCommunityServer("127.0.0.1", 8080);
}

// A form goes in the request's body as a form post; nothing of it in the
// address. A refused form still brings the server's page along.
TEST(PageFetch, PostsAFormInItsBody)
{
    struct Row {
        const char* status;
        PageFetch::State state;
    };
    // The 409 row ends as Failed, yet its body is checked like the other's, so a caller can show
    // why the form was refused.
    const Row rows[] = {{"200 OK", PageFetch::State::Done}, {"409 Conflict", PageFetch::State::Failed}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.status);
        OneShotHttpServer server(std::string("HTTP/1.1 ") + r.status
                                 + "\r\nContent-Length: 9\r\nConnection: close\r\n\r\n<p>ok</p>");
        setCommunityServer("127.0.0.1", server.port());
        PageFetch fetch;
        ASSERT_TRUE(fetch.startPost(communityUrl("/GameDBService/free_reg/free.jsp"), "username=neo&password=s%20ecret"));
        const PageFetch::State s = waitWhileRunning(fetch);
        EXPECT_EQ(s, r.state) << fetch.error();
        EXPECT_EQ(fetch.body(), "<p>ok</p>");
        const std::string request = server.request();
        EXPECT_EQ(request.rfind("POST /GameDBService/free_reg/free.jsp HTTP/1.1\r\n", 0), 0u) << request;
        EXPECT_NE(request.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << request;
        // The headers end at the first empty line; the 4 skips its two line ends, and what remains
        // must be exactly the form.
        EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), "username=neo&password=s%20ecret");
        setCommunityServer("127.0.0.1", 8080);
    }
}

namespace {

// This machine's first IPv4 address off loopback; empty when it has none.
std::string ownAddressOffLoopback()
{
    // The list belongs to the caller and is freed once the address has been copied into the
    // string.
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {};
    std::string found;
    for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
        // An interface may have no address at all, so the null check comes first. The family check
        // must precede the cast to sockaddr_in below.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = "";
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        found = text;
    }
    ::freeifaddrs(list);
    return found;
}

}

// A community server off loopback speaks only TLS: its pages and forms go
// there through https, the certificate checked against the configured CA,
// and nothing is sent without one.
TEST(PageFetch, OffLoopbackPagesAndFormsGoOnlyThroughVerifiedTls)
{
    const std::string host = ownAddressOffLoopback();
    if (host.empty())
        GTEST_SKIP() << "this machine has no address off loopback";
    testsupport::TempFolder dir;
    // Both CAs issue a certificate for the same host, but the server uses only the first one's.
    // The row with the other CA therefore fails for want of trust, not because of a wrong host
    // name.
    const std::string ca = dir.file("ca.pem"), otherCa = dir.file("other-ca.pem");
    std::string error;
    ASSERT_TRUE(platform::net::writeTestCertificates(ca, dir.file("cert.pem"), dir.file("key.pem"), host, error)) << error;
    ASSERT_TRUE(platform::net::writeTestCertificates(otherCa, dir.file("c2.pem"), dir.file("k2.pem"), host, error))
        << error;
    // Atomic because the server's handler counts while the test's thread reads.
    std::atomic<int> served{0};
    platform::http::HttpServerOptions options;
    options.tlsCertFile = dir.file("cert.pem");
    options.tlsKeyFile = dir.file("key.pem");
    platform::http::HttpServer server(
        [&served](const platform::http::Request& r) {
            ++served;
            platform::http::Response page;
            page.body = "<p>" + r.method + " " + r.path + " " + r.formParam("username") + "</p>";
            return page;
        },
        options);
    ASSERT_TRUE(server.valid(&error)) << error;
    // Port 0 lets the system pick a free port, so the community server can be set only after
    // listening.
    ASSERT_TRUE(server.listen(host, 0));
    ASSERT_TRUE(server.start());
    setCommunityServer(host, server.port());

    struct Row {
        const char* name;
        std::string caFile;
        bool fetched;
    };
    // The server stays the same for all rows; only the client's CA file changes, so the outcome
    // depends on that alone.
    const Row rows[] = {
        {"the configured CA", ca, true},
        {"another CA", otherCa, false},
        {"no CA configured", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::net::setTrustedCaFile(row.caFile);
        // The counter runs on across the rows, so each row looks at its own increase.
        const int before = served;
        std::string body;
        EXPECT_EQ(PageFetch::fetch(communityUrl("/ZURuvuRudore/servlet/messageList.zr"), body, error), row.fetched)
            << error;
        // The GET carries no username, which leaves a blank before the closing tag. After a
        // failure the body must be empty.
        EXPECT_EQ(body, row.fetched ? "<p>GET /ZURuvuRudore/servlet/messageList.zr </p>" : "");
        // A form (a registration's password) through the page view's own thread.
        PageFetch fetch;
        // Starting succeeds in all rows, since the address is acceptable; a missing or wrong CA
        // shows only in the final state.
        ASSERT_TRUE(fetch.startPost(communityUrl("/GameDBService/free_reg/free.jsp"), "username=neo&password=secret99"));
        const PageFetch::State s = waitWhileRunning(fetch);
        EXPECT_EQ(s, row.fetched ? PageFetch::State::Done : PageFetch::State::Failed) << fetch.error();
        EXPECT_EQ(fetch.body(), row.fetched ? "<p>POST /GameDBService/free_reg/free.jsp neo</p>" : "");
        // Two requests, the page and the form, reach the handler when the CA fits. Otherwise the
        // connection ends before either is sent, so the password never leaves the client.
        EXPECT_EQ(served - before, row.fetched ? 2 : 0) << "nothing reaches a server the CA does not vouch for";
    }
    // The CA file and the server address outlast this test, so both are put back for whatever runs
    // next in the process.
    platform::net::setTrustedCaFile("");
    setCommunityServer("127.0.0.1", 8080);
    server.stop();
}

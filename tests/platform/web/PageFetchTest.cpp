#include "platform/web/CommunitySite.h"
#include "platform/web/PageFetch.h"

#include <gtest/gtest.h>

#include "OneShotHttpServer.h"

#include <chrono>
#include <thread>

using namespace platform::web;
using testsupport::OneShotHttpServer;

TEST(PageFetch, RefusesAddressesOutsideTheCommunityServer)
{
    setCommunityServer("127.0.0.1", 8080);
    PageFetch fetch;
    EXPECT_FALSE(fetch.start("http://example.com/"));
    EXPECT_EQ(fetch.poll(), PageFetch::State::Failed);
    std::string body, error;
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    PageFetch::State s;
    while ((s = fetch.poll()) == PageFetch::State::Running && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(s, PageFetch::State::Done) << fetch.error();
    EXPECT_EQ(fetch.body(), "<p>message list</p>\n");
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
    const Row rows[] = {{"200 OK", PageFetch::State::Done}, {"409 Conflict", PageFetch::State::Failed}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.status);
        OneShotHttpServer server(std::string("HTTP/1.1 ") + r.status
                                 + "\r\nContent-Length: 9\r\nConnection: close\r\n\r\n<p>ok</p>");
        setCommunityServer("127.0.0.1", server.port());
        PageFetch fetch;
        ASSERT_TRUE(fetch.startPost(communityUrl("/GameDBService/free_reg/free.jsp"), "username=neo&password=s%20ecret"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        PageFetch::State s;
        while ((s = fetch.poll()) == PageFetch::State::Running && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(s, r.state) << fetch.error();
        EXPECT_EQ(fetch.body(), "<p>ok</p>");
        const std::string request = server.request();
        EXPECT_EQ(request.rfind("POST /GameDBService/free_reg/free.jsp HTTP/1.1\r\n", 0), 0u) << request;
        EXPECT_NE(request.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << request;
        EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), "username=neo&password=s%20ecret");
        setCommunityServer("127.0.0.1", 8080);
    }
}

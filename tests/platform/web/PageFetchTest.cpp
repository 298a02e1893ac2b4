#include "platform/web/CommunitySite.h"
#include "platform/web/PageFetch.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace platform::web;

namespace {

// A one-request HTTP server on a loopback port.
class OneShotServer {
public:
    explicit OneShotServer(std::string response) : m_response(std::move(response))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_fd, 1);
        m_thread = std::thread([this] {
            int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                return;
            char buf[4096];
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n > 0)
                m_request.assign(buf, size_t(n));
            ::send(c, m_response.data(), m_response.size(), MSG_NOSIGNAL);
            ::close(c);
        });
    }
    ~OneShotServer()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    uint16_t port() const { return m_port; }
    std::string request() const { return m_request; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
    std::string m_response, m_request;
    std::thread m_thread;
};

}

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
    OneShotServer server("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 20\r\nConnection: close\r\n\r\n"
                         "<p>message list</p>\n");
    setCommunityServer("127.0.0.1", server.port());
    PageFetch fetch;
    ASSERT_TRUE(fetch.start(communityUrl("/ZURuvuRudore/servlet/messageList.zr?username=a%20b")));
    PageFetch::State s;
    while ((s = fetch.poll()) == PageFetch::State::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(s, PageFetch::State::Done) << fetch.error();
    EXPECT_EQ(fetch.body(), "<p>message list</p>\n");
    EXPECT_EQ(server.request().rfind("GET /ZURuvuRudore/servlet/messageList.zr?username=a%20b HTTP/1.1", 0), 0u);
    setCommunityServer("127.0.0.1", 8080);
}

TEST(PageFetch, AnErrorStatusFails)
{
    OneShotServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    setCommunityServer("127.0.0.1", server.port());
    std::string body, error;
    EXPECT_FALSE(PageFetch::fetch(communityUrl("/missing"), body, error));
    EXPECT_EQ(error, "HTTP status 404");
    setCommunityServer("127.0.0.1", 8080);
}

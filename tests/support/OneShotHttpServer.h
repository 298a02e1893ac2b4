#pragma once
// A loopback HTTP server for one request (or a few, one per connection in
// turn): it answers each connection with a fixed response and records the
// request, its body included when it gives a Content-Length. Every wait has a deadline, so a
// client that never comes cannot hang the test; the destructor stops it.

#include "platform/os/Net.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class OneShotHttpServer {
public:
    explicit OneShotHttpServer(std::string response, int waitMs = 20000)
        : OneShotHttpServer(std::vector<std::string>{std::move(response)}, waitMs)
    {
    }
    explicit OneShotHttpServer(std::vector<std::string> responses, int waitMs = 20000)
        : m_responses(std::move(responses)), m_requests(m_responses.size())
    {
        namespace net = platform::net;
        m_fd = net::listenTcp(net::loopbackAddress(), 0, 1);
        m_port = net::localPort(m_fd);
        m_thread = std::thread([this, waitMs] { serve(waitMs); });
    }

    ~OneShotHttpServer()
    {
        m_stop = true;
        m_thread.join();
        platform::net::closeSocket(m_fd);
    }

    OneShotHttpServer(const OneShotHttpServer&) = delete;
    OneShotHttpServer& operator=(const OneShotHttpServer&) = delete;

    uint16_t port() const { return m_port; }
    // The request as received; read it after the client has its answer.
    std::string request(size_t index = 0) const
    {
        return index < m_served && index < m_requests.size() ? m_requests[index] : std::string();
    }
    bool served() const { return m_served > 0; }
    size_t servedCount() const { return m_served; }

private:
    // Waits in short steps, so that the destructor is never kept waiting long.
    bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline) const
    {
        while (!m_stop && std::chrono::steady_clock::now() < deadline)
            if (platform::net::waitReadable(fd, 20))
                return true;
        return false;
    }

    void serve(int waitMs)
    {
        namespace net = platform::net;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (size_t i = 0; i < m_responses.size(); ++i) {
            if (!waitReadable(m_fd, deadline))
                return;
            int c = net::acceptTcp(m_fd);
            if (c < 0)
                return;
            std::string& request = m_requests[i];
            // The request line and headers, then as much body as they announce.
            char buf[4096];
            while (!complete(request) && waitReadable(c, deadline)) {
                net::IoResult r = net::recvSome(c, buf, sizeof buf);
                if (r.status != net::IoStatus::Done || r.bytes == 0)
                    break;
                request.append(buf, r.bytes);
            }
            // The request is whole before its answer leaves: a client that has the
            // answer finds the request recorded.
            ++m_served;
            const std::string& response = m_responses[i];
            for (size_t sent = 0; sent < response.size();) {
                net::IoResult w = net::sendSome(c, response.data() + sent, response.size() - sent);
                if (w.status != net::IoStatus::Done)
                    break;
                sent += w.bytes;
            }
            net::closeSocket(c);
        }
    }

    static bool complete(const std::string& request)
    {
        const size_t end = request.find("\r\n\r\n");
        if (end == std::string::npos)
            return false;
        const size_t at = request.find("Content-Length:");
        if (at == std::string::npos || at > end)
            return true;
        return request.size() >= end + 4 + std::stoul(request.substr(at + 15, end - at - 15));
    }

    int m_fd = -1;
    uint16_t m_port = 0;
    std::vector<std::string> m_responses, m_requests;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_served{0};
    std::thread m_thread;
};

}

#pragma once
// A loopback HTTP server for one request: it answers the first connection with
// a fixed response and records the request. Every wait has a deadline, so a
// client that never comes cannot hang the test; the destructor stops it.

#include "platform/os/Net.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace testsupport {

class OneShotHttpServer {
public:
    explicit OneShotHttpServer(std::string response, int waitMs = 20000) : m_response(std::move(response))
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
    std::string request() const { return m_served ? m_request : std::string(); }
    bool served() const { return m_served; }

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
        if (!waitReadable(m_fd, deadline))
            return;
        int c = net::acceptTcp(m_fd);
        if (c < 0)
            return;
        // The request line and headers (a GET has no body).
        char buf[4096];
        while (m_request.find("\r\n\r\n") == std::string::npos && waitReadable(c, deadline)) {
            net::IoResult r = net::recvSome(c, buf, sizeof buf);
            if (r.status != net::IoStatus::Done)
                break;
            m_request.append(buf, r.bytes);
        }
        for (size_t sent = 0; sent < m_response.size();) {
            net::IoResult w = net::sendSome(c, m_response.data() + sent, m_response.size() - sent);
            if (w.status != net::IoStatus::Done)
                break;
            sent += w.bytes;
        }
        net::closeSocket(c);
        m_served = true;
    }

    int m_fd = -1;
    uint16_t m_port = 0;
    std::string m_response, m_request;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_served{false};
    std::thread m_thread;
};

}

#pragma once
// A web client that trickles its request, a piece every 200 ms, and never
// finishes it: it watches whether and when the server gives up on it. By
// default it sends its request head one line at a time from 127.0.0.1; a
// Trickle says otherwise: another loopback source, what goes at once before
// the trickle (a head, or a whole request whose answer it reads first), what
// each piece is, and whether it goes on sending after the server's close.

#include "platform/os/Net.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

struct Trickle {
    std::string source = "127.0.0.1";
    // Sent at once; the trickle's time runs from its first piece.
    std::string opening;
    // A whole request sent first, its answer read (with a Content-Length) before anything else.
    std::string answeredFirst;
    // The n-th piece.
    std::function<std::string(int)> piece = [](int n) {
        return n == 0 ? std::string("POST /login/token HTTP/1.1\r\n") : "X-Slow-" + std::to_string(n - 1) + ": 1\r\n";
    };
    // After the server's close, the pieces go on until a send fails.
    bool sendsAfterClose = false;
    int pieces = 150; // 30 s at most
};

class Dribbler {
public:
    explicit Dribbler(uint16_t port, Trickle trickle = {}) : m_trickle(std::move(trickle))
    {
        m_fd = platform::net::createTcpSocket();
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, m_trickle.source.c_str(), &from.sin_addr);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0
            || platform::net::connectIPv4(m_fd, platform::net::loopbackAddress(), port).status
                != platform::net::IoStatus::Done)
            return;
        m_connected = true;
        m_thread = std::thread([this] { run(); });
    }
    ~Dribbler()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        platform::net::closeSocket(m_fd);
    }
    bool connected() const { return m_connected; }
    // Whether its first request was answered (with answeredFirst).
    bool answered() const { return m_answered; }
    // Whether the server gave up on it, and when (from the first piece).
    bool cutOff() const { return m_cutOff; }
    std::chrono::steady_clock::duration heldFor() const { return m_heldFor; }
    // Whether it has sent all it would.
    bool done() const { return m_done; }

private:
    bool sendAll(const std::string& bytes)
    {
        return bytes.empty()
            || platform::net::sendSome(m_fd, bytes.data(), bytes.size()).status == platform::net::IoStatus::Done;
    }
    bool readAnswer()
    {
        std::string in;
        char buffer[4096];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            size_t end = in.find("\r\n\r\n");
            size_t length = in.find("Content-Length: ");
            if (end != std::string::npos && length != std::string::npos && length < end
                && in.size() >= end + 4 + std::stoul(in.substr(length + 16)))
                return true;
            if (!platform::net::waitReadable(m_fd, 100))
                continue;
            platform::net::IoResult r = platform::net::recvSome(m_fd, buffer, sizeof buffer);
            if (r.status != platform::net::IoStatus::Done || r.bytes == 0)
                return false;
            in.append(buffer, r.bytes);
        }
        return false;
    }
    void run()
    {
        if (!m_trickle.answeredFirst.empty()) {
            if (!sendAll(m_trickle.answeredFirst) || !readAnswer()) {
                m_done = true;
                return;
            }
            m_answered = true;
        }
        sendAll(m_trickle.opening);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < m_trickle.pieces; ++i) {
            const bool sent = sendAll(m_trickle.piece(i));
            if (!m_cutOff && (!sent || platform::net::waitReadable(m_fd, 0))) {
                m_heldFor = std::chrono::steady_clock::now() - start;
                m_cutOff = true;
            }
            if (!sent || (m_cutOff && !m_trickle.sendsAfterClose))
                break;
            std::unique_lock<std::mutex> lock(m_lock);
            if (m_wake.wait_for(lock, std::chrono::milliseconds(200), [this] { return m_stop; }))
                break;
        }
        m_done = true;
    }

    Trickle m_trickle;
    int m_fd = -1;
    bool m_connected = false;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_answered{false};
    std::atomic<bool> m_cutOff{false};
    std::atomic<bool> m_done{false};
    std::chrono::steady_clock::duration m_heldFor{};
};

}

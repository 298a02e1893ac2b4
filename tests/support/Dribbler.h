#pragma once
// A web client that sends its request head one line at a time, a line every
// 200 ms, and never finishes it: it watches whether and when the server gives
// up on it.

#include "platform/os/Net.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class Dribbler {
public:
    explicit Dribbler(uint16_t port)
    {
        m_fd = platform::net::createTcpSocket();
        if (platform::net::connectIPv4(m_fd, platform::net::loopbackAddress(), port).status != platform::net::IoStatus::Done)
            return;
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
    // Whether the server gave up on it, and when.
    bool cutOff() const { return m_cutOff; }
    std::chrono::steady_clock::duration heldFor() const { return m_heldFor; }

private:
    void run()
    {
        const auto start = std::chrono::steady_clock::now();
        std::string line = "POST /login/token HTTP/1.1\r\n";
        for (int i = 0; i < 150; ++i) { // 30 s at most
            if (platform::net::sendSome(m_fd, line.data(), line.size()).status != platform::net::IoStatus::Done
                || platform::net::waitReadable(m_fd, 0)) {
                m_heldFor = std::chrono::steady_clock::now() - start;
                m_cutOff = true;
                return;
            }
            line = "X-Slow-" + std::to_string(i) + ": 1\r\n";
            std::unique_lock<std::mutex> lock(m_lock);
            if (m_wake.wait_for(lock, std::chrono::milliseconds(200), [this] { return m_stop; }))
                return;
        }
    }

    int m_fd = -1;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_cutOff{false};
    std::chrono::steady_clock::duration m_heldFor{};
};

}

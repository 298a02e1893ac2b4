#pragma once
// A loopback TCP relay for tests that restart a server under a client that
// reconnects by itself: the relay holds its own listening port for its whole
// life and forwards each connection to the server's current port, so the
// server can restart on a port of its own choosing (port 0) without another
// process taking the client's address in between. While held, new connections
// wait in the backlog until a target is set.

#include "platform/os/Net.h"
#include "platform/os/Poller.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace testsupport {

class TcpRelay {
public:
    TcpRelay()
    {
        namespace net = platform::net;
        m_listenFd = net::listenTcp(net::loopbackAddress(), 0);
        m_port = net::localPort(m_listenFd);
        m_poller.add(m_waker.fd(), kWakerWord);
        m_thread = std::thread([this] { run(); });
    }

    ~TcpRelay()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_waker.wake();
        m_thread.join();
        for (auto& [id, pair] : m_pairs) {
            platform::net::closeSocket(pair.fd[0]);
            platform::net::closeSocket(pair.fd[1]);
        }
        platform::net::closeSocket(m_listenFd);
    }

    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    uint16_t port() const { return m_port; }

    // Connections accepted from now on go to targetPort; 0 holds them.
    void setTarget(uint16_t targetPort)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_target = targetPort;
        }
        m_waker.wake();
    }

private:
    static constexpr uint64_t kWakerWord = 0, kListenWord = 1, kFirstPairWord = 2;

    struct Pair {
        int fd[2]; // client side, server side
    };

    void run()
    {
        namespace net = platform::net;
        std::vector<net::PollEvent> events;
        bool listening = false;
        for (;;) {
            uint16_t target;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stop)
                    return;
                target = m_target;
            }
            // Listen only while there is somewhere to forward to.
            if ((target != 0) != listening) {
                listening = target != 0;
                if (listening)
                    m_poller.add(m_listenFd, kListenWord);
                else
                    m_poller.remove(m_listenFd);
            }
            m_poller.wait(events, 1000);
            for (const net::PollEvent& e : events) {
                if (e.userWord == kWakerWord)
                    m_waker.drain();
                else if (e.userWord == kListenWord)
                    acceptOne(target);
                else
                    forward((e.userWord - kFirstPairWord) / 2, (e.userWord - kFirstPairWord) % 2);
            }
        }
    }

    void acceptOne(uint16_t target)
    {
        namespace net = platform::net;
        int client = net::acceptTcp(m_listenFd);
        if (client < 0)
            return;
        int server = net::createTcpSocket();
        if (server < 0 || net::connectIPv4(server, net::loopbackAddress(), target).status != net::IoStatus::Done) {
            net::closeSocket(server);
            net::closeSocket(client);
            return;
        }
        net::setNonBlocking(client, false);
        const uint64_t id = m_nextId++;
        m_pairs[id] = Pair{{client, server}};
        m_poller.add(client, kFirstPairWord + 2 * id);
        m_poller.add(server, kFirstPairWord + 2 * id + 1);
    }

    // Moves what one side sent to the other; either side closing closes both.
    void forward(uint64_t id, uint64_t side)
    {
        namespace net = platform::net;
        auto it = m_pairs.find(id);
        if (it == m_pairs.end())
            return;
        const int from = it->second.fd[side], to = it->second.fd[1 - side];
        uint8_t buffer[16384];
        net::IoResult r = net::recvSome(from, buffer, sizeof buffer);
        bool open = r.status == net::IoStatus::Done || r.status == net::IoStatus::WouldBlock;
        for (size_t sent = 0; open && r.status == net::IoStatus::Done && sent < r.bytes;) {
            net::IoResult w = net::sendSome(to, buffer + sent, r.bytes - sent);
            open = w.status == net::IoStatus::Done;
            sent += open ? w.bytes : 0;
        }
        if (!open) {
            m_poller.remove(from);
            m_poller.remove(to);
            net::closeSocket(from);
            net::closeSocket(to);
            m_pairs.erase(it);
        }
    }

    int m_listenFd = -1;
    uint16_t m_port = 0;
    platform::net::Poller m_poller;
    platform::net::Waker m_waker;
    std::mutex m_mutex;
    uint16_t m_target = 0;
    bool m_stop = false;
    uint64_t m_nextId = 0;
    std::map<uint64_t, Pair> m_pairs;
    std::thread m_thread;
};

}

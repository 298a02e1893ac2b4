#pragma once
// A loopback relay between a game client and its server that reads the
// frames passing each way and cuts the link, as a broken network would, right
// after the frame a watch picks. The client connects to port(); every link it
// makes is relayed to the server on a connection of its own, so a client that
// reconnects goes on through the relay.
#include "foundation/messaging/CzByteQueue.h"
#include "foundation/messaging/CzMessage.h"
#include "platform/os/Net.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <tuple>

namespace e2e {

class LinkCutter {
public:
    // Sees each command of each frame: the link it came on (0 the first),
    // whether it goes to the client. True cuts the link once that frame has
    // been passed on.
    using Watch = std::function<bool(int link, bool toClient, NzMessaging::CzCommand& command)>;

    LinkCutter(uint32_t serverAddress, uint16_t serverPort, Watch watch)
        : m_serverAddress(serverAddress), m_serverPort(serverPort), m_watch(std::move(watch))
    {
        m_listen = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
        if (m_listen >= 0) {
            platform::net::setNonBlocking(m_listen, true);
            m_thread = std::thread([this] { run(); });
        }
    }
    ~LinkCutter()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            platform::net::closeSocket(m_listen);
    }

    bool ok() const { return m_listen >= 0; }
    uint16_t port() const { return platform::net::localPort(m_listen); }
    int links() const { return m_links; }

private:
    struct Side {
        int fd = -1;
        NzMessaging::CzByteQueue frames;
    };

    void run()
    {
        while (!m_stop) {
            if (!platform::net::waitReadable(m_listen, 50))
                continue;
            const int client = platform::net::acceptTcp(m_listen);
            if (client < 0)
                continue;
            const int server = connectServer();
            if (server < 0) {
                platform::net::closeSocket(client);
                continue;
            }
            relay(m_links++, client, server);
            platform::net::closeSocket(client);
            platform::net::closeSocket(server);
        }
    }

    int connectServer()
    {
        const int fd = platform::net::createTcpSocket();
        if (fd < 0)
            return -1;
        const platform::net::IoResult r = platform::net::connectIPv4(fd, m_serverAddress, m_serverPort);
        if (r.status == platform::net::IoStatus::Error
            || (r.status == platform::net::IoStatus::WouldBlock && platform::net::waitConnected(fd, 5000) != 0)) {
            platform::net::closeSocket(fd);
            return -1;
        }
        return fd;
    }

    // Passes bytes both ways until either side closes, the watch cuts or the relay stops.
    void relay(int link, int client, int server)
    {
        platform::net::setNonBlocking(client, true);
        platform::net::setNonBlocking(server, true);
        Side fromClient, fromServer;
        fromClient.fd = client;
        fromServer.fd = server;
        while (!m_stop) {
            bool moved = false, cut = false;
            for (auto [from, to, toClient] : {std::tuple{&fromClient, server, false}, std::tuple{&fromServer, client, true}}) {
                uint8_t buffer[16384];
                const platform::net::IoResult r = platform::net::recvSome(from->fd, buffer, sizeof buffer);
                if (r.status == platform::net::IoStatus::Closed || r.status == platform::net::IoStatus::Error)
                    return;
                if (r.status != platform::net::IoStatus::Done || r.bytes == 0)
                    continue;
                moved = true;
                if (!sendAll(to, buffer, r.bytes))
                    return;
                cut |= watch(link, toClient, *from, buffer, r.bytes);
            }
            if (cut)
                return;
            if (!moved)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    bool watch(int link, bool toClient, Side& side, const uint8_t* bytes, size_t n)
    {
        side.frames.append(bytes, n);
        bool cut = false;
        NzMessaging::CzMessage message;
        while (NzMessaging::takeFrame(side.frames, message) == 0)
            while (NzMessaging::CzCommandPtr c = message.takeCommand())
                cut |= m_watch(link, toClient, *c);
        return cut;
    }

    bool sendAll(int fd, const uint8_t* data, size_t n)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (n > 0 && std::chrono::steady_clock::now() < deadline) {
            const platform::net::IoResult r = platform::net::sendSome(fd, data, n);
            if (r.status == platform::net::IoStatus::Done) {
                data += r.bytes;
                n -= r.bytes;
            } else if (r.status == platform::net::IoStatus::WouldBlock) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                return false;
            }
        }
        return n == 0;
    }

    uint32_t m_serverAddress;
    uint16_t m_serverPort;
    Watch m_watch;
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_links{0};
    std::thread m_thread;
};

}

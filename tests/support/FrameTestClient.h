#pragma once
// The wire side of a scripted client of a frame server: a channel to the
// server on loopback, a queue of the commands received, and waits with a
// deadline for the next command or for the server to close the connection.

#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "foundation/messaging/CzSocket.h"
#include "platform/os/Net.h"

#include <chrono>
#include <deque>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class FrameTestClient {
public:
    explicit FrameTestClient(uint16_t port) : m_port(port) {}
    virtual ~FrameTestClient() { disconnect(); }
    FrameTestClient(const FrameTestClient&) = delete;
    FrameTestClient& operator=(const FrameTestClient&) = delete;

    bool connect()
    {
        m_closed = false;
        return m_channel.connect(platform::net::loopbackAddress(), m_port) == 0;
    }
    // Connects from another loopback address (127.x.y.z, host byte order), as
    // a player behind another address would.
    bool connectFrom(uint32_t loopbackSource)
    {
        m_closed = false;
        int fd = platform::net::createTcpSocket();
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(loopbackSource);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0
            || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        m_channel = NzMessaging::CzMsgChannel::adopt(fd);
        return true;
    }
    int fd() const { return m_channel.fd(); }
    void disconnect()
    {
        m_channel.close();
        m_closed = true;
    }
    // Uses an already connected channel (a TLS one, say).
    void adopt(NzMessaging::CzMsgChannel channel)
    {
        m_channel = channel;
        m_closed = false;
    }

    int sendMessage(NzMessaging::CzMessage& message) { return m_channel.send(message, 2000); }
    int sendRaw(const std::vector<uint8_t>& bytes)
    {
        NzMessaging::CzSocket socket(m_channel.fd());
        size_t sent = 0;
        int r = socket.send(bytes.data(), bytes.size(), sent, 2000);
        socket.detach();
        return r;
    }

    // The next command the server sent, or null when none came within the
    // wait or the connection is gone.
    NzMessaging::CzCommandPtr next(int timeoutMs = 10000)
    {
        while (m_received.empty())
            if (!pump(timeoutMs))
                return nullptr;
        NzMessaging::CzCommandPtr command = std::move(m_received.front());
        m_received.pop_front();
        return command;
    }
    // True once the server has closed the connection (within the wait).
    bool waitClosed(int timeoutMs = 10000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!m_closed && std::chrono::steady_clock::now() < deadline) {
            m_received.clear();
            pump(50);
        }
        return m_closed;
    }

protected:
    // Reads one frame's commands into the queue; false on time-out or close.
    bool pump(int timeoutMs)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!m_closed) {
            NzMessaging::CzMessage message;
            int r = m_channel.receive(message);
            if (r == NzMessaging::kChannelOk) {
                while (NzMessaging::CzCommandPtr command = message.takeCommand())
                    m_received.push_back(std::move(command));
                return true;
            }
            if (r == NzMessaging::kChannelClosed || r == NzMessaging::kChannelError) {
                m_closed = true;
                return false;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    uint16_t m_port;
    NzMessaging::CzMsgChannel m_channel;
    bool m_closed = false;
    std::deque<NzMessaging::CzCommandPtr> m_received;
};

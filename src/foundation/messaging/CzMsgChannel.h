#pragma once
// The handle through which a program talks to one server over TCP. The handle
// is a plain value (the descriptor); the receive queue behind it lives in one
// process-wide channel table keyed by descriptor. A channel is used by one
// thread; the table and each queue have their own locks.
//
// Owners poll: receive() until it returns something other than 0; then, when
// the last result was -5 or -1 (or isClosed()), close() the channel.

#include "foundation/core/CzString.h"
#include "foundation/messaging/CzMessage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::net {
class TlsStream;
}

namespace NzMessaging {

class CzByteQueue;

class CzMsgChannel {
public:
    CzMsgChannel() = default;
    explicit CzMsgChannel(int fd) : m_fd(fd) {}

    // Blocking connect. -1 when the channel is already valid or the connect fails.
    int connect(uint32_t addressNetOrder, uint16_t port);
    // Non-blocking connect; 0 means under way (poll isConnected()).
    int nonBlockConnect(uint32_t addressNetOrder, uint16_t port);
    int nonBlockConnect(const char* hostUtf8, uint16_t port);
    // 0 connected, -2 still pending, -1 failed.
    int isConnected(int timeoutMs);
    // Connects and completes a TLS 1.3 handshake that verifies the server's
    // certificate against the CA file and the host name; frames then travel
    // inside TLS unchanged. -1 on any failure, with the reason in error.
    int connectTls(const char* hostUtf8, uint16_t port, const std::string& caFile, int timeoutMs,
                   std::string* error = nullptr);
    bool isTls() const;
    // Registers an already connected descriptor (a server's accepted socket).
    static CzMsgChannel adopt(int fd);

    bool isValid() const;
    bool isClosed();
    int send(CzMessage& message, int timeoutMs);
    // 0 a frame is in message; -6 none yet; -2, -5, -1 as the socket layer.
    // Reads what waits on the socket (through a stack buffer of
    // kLocalReceiveBuffer bytes, piece by piece) and takes one frame.
    int receive(CzMessage& message);
    static constexpr size_t kLocalReceiveBuffer = 16 * 1024;
    void close();

    int fd() const { return m_fd; }
    bool operator==(const CzMsgChannel& other) const { return m_fd == other.m_fd; }

    static uint32_t resolveHost(const NzFoundation::CzString& host);
    static NzFoundation::CzString peerAddress(uint32_t addressNetOrder);

private:
    int registerDescriptor(int fd);
    std::shared_ptr<CzByteQueue> queue() const;
    std::shared_ptr<platform::net::TlsStream> tls() const;
    int sendTls(platform::net::TlsStream& tls, const uint8_t* data, size_t size, int timeoutMs);
    int receiveTls(platform::net::TlsStream& tls, CzByteQueue& queue);

    int m_fd = -1;
};

// Listeners of channel owners that reconnect.
class IzConnectListener {
public:
    virtual ~IzConnectListener() = default;
    virtual void onConnected(CzMsgChannel channel) = 0;
};

class IzCloseListener {
public:
    virtual ~IzCloseListener() = default;
    virtual void onClosed(CzMsgChannel channel) = 0;
};

}

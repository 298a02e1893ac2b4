#pragma once
// TCP client sockets with sends and receives bounded by a time-out in
// milliseconds. Results: 0 done, -1 error (also with no socket), -2 time-out,
// -5 connection closed by the peer.

#include <cstddef>
#include <cstdint>
#include <string>

namespace NzMessaging {

class CzSocket {
public:
    CzSocket() = default;
    explicit CzSocket(int fd) : m_fd(fd) {}
    ~CzSocket() { close(); }
    CzSocket(const CzSocket&) = delete;
    CzSocket& operator=(const CzSocket&) = delete;

    bool createSocket();
    void close();
    // Stores a descriptor (-1 for none) without closing the previous one.
    void attach(int fd) { m_fd = fd; }
    // Gives the descriptor up without closing it.
    int detach();
    int fd() const { return m_fd; }

    int send(const void* data, size_t length, size_t& sent, int timeoutMs);
    int recv(void* buffer, size_t length, size_t& received, int timeoutMs);
    size_t getUnreadDataLength();

    // Dotted quad or host name; the all-ones address when it cannot be resolved.
    static uint32_t getInetAddr(const std::string& host);

protected:
    int m_fd = -1;
};

class CzCliSocket : public CzSocket {
public:
    using CzSocket::CzSocket;
    // Blocks until connected.
    bool Connect(uint32_t addressNetOrder, uint16_t port);
    // Starts a non-blocking connect; true when it completed or is under way.
    bool nonBlockConnect(uint32_t addressNetOrder, uint16_t port);
    // 0 connected, -2 still pending after the time-out, -1 failed.
    int isConnected(int timeoutMs);
};

}

#pragma once
// Thin wrappers over BSD sockets, so that only this layer includes the system's
// socket headers. Descriptors are plain ints (-1 for none). Every call reports
// failure through its result and, where useful, the errno value.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::net {

enum class IoStatus { Done, WouldBlock, Closed, Error };

struct IoResult {
    IoStatus status;
    size_t bytes; // bytes moved when Done
    int error;    // errno when Error
};

// SIGPIPE is ignored process-wide the first time a socket is made.
int createTcpSocket();
void closeSocket(int fd);
bool setNonBlocking(int fd, bool on);
// Starts or completes a connect to an IPv4 address in network byte order.
// Done: connected; WouldBlock: under way; Error: refused or unreachable.
IoResult connectIPv4(int fd, uint32_t addressNetOrder, uint16_t port);
// Waits until the socket is writable or failed: 0 connected, -2 time-out, -1 failed.
int waitConnected(int fd, int timeoutMs);
IoResult sendSome(int fd, const void* data, size_t length);
IoResult recvSome(int fd, void* buffer, size_t length);
// Bytes waiting to be read; 0 when the query fails.
size_t pendingBytes(int fd);
// True when the peer has closed the connection (an orderly close or a reset);
// looks without consuming anything and without waiting.
bool peerClosed(int fd);
// Waits until fd is readable; true when it is.
bool waitReadable(int fd, int timeoutMs);

// Dotted quad directly, otherwise a name lookup; 0xFFFFFFFF when it fails.
uint32_t resolveIPv4(const std::string& host);
std::string dottedAddress(uint32_t addressNetOrder);
uint32_t loopbackAddress();
// The host is this machine (127.0.0.0/8 or a name that resolves there).
bool isLoopbackHost(const std::string& host);

// Listening socket on address:port (port 0 picks one); -1 on failure.
int listenTcp(uint32_t addressNetOrder, uint16_t port, int backlog = 128);
uint16_t localPort(int fd);
// Accepts one connection (the listener may be non-blocking); -1 when none,
// with errno in *error when given. *peerAddress (when given) receives the
// peer's IPv4 address in network byte order.
int acceptTcp(int listenFd, uint32_t* peerAddress = nullptr, int* error = nullptr);
// The process is out of descriptors (EMFILE, ENFILE, or no buffer memory).
bool outOfDescriptors(int error);

int lastError();

// A connected pair of local stream sockets, both non-blocking (tests and
// in-process harnesses); false when none can be made.
bool socketPair(int (&fds)[2]);

}

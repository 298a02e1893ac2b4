/*
 * Wraps the system's IPv4 TCP calls and turns their outcomes into a few plain results. A client
 * makes a socket, starts a connect and, if that is under way, waits for it; a server listens and
 * accepts. Sending and receiving share one mapping from errno to status. Addresses stay in network
 * byte order throughout, while ports are passed in host order and converted here.
 */
#include "platform/os/Net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace platform::net {

namespace {
// call_once lets several threads make their first sockets at the same time while the handler is
// set just once.
void ignoreSigpipe()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

IoResult fromErrno(int err)
{
    // An interrupted call moved no data, so it is reported like a full or empty buffer: the caller
    // simply tries again.
    if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR)
        return {IoStatus::WouldBlock, 0, err};
    if (err == ECONNRESET || err == EPIPE || err == ENOTSOCK || err == ENOTCONN)
        return {IoStatus::Closed, 0, err};
    return {IoStatus::Error, 0, err};
}
}

int lastError() { return errno; }

int createTcpSocket()
{
    ignoreSigpipe();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        // Turns off Nagle's algorithm, so small messages go out without waiting for earlier ones
        // to be acknowledged.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

void closeSocket(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

bool setNonBlocking(int fd, bool on)
{
    // The current flags are read first so that only O_NONBLOCK changes and the others survive.
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

IoResult connectIPv4(int fd, uint32_t addressNetOrder, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = addressNetOrder;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
        return {IoStatus::Done, 0, 0};
    int err = errno;
    // The attempt may still be going on in the kernel; waitConnected then tells how it ended.
    if (err == EINPROGRESS || err == EAGAIN || err == EALREADY || err == EINTR)
        return {IoStatus::WouldBlock, 0, err};
    return {IoStatus::Error, 0, err};
}

int waitConnected(int fd, int timeoutMs)
{
    pollfd p{fd, POLLOUT, 0};
    // A negative time-out would make poll wait without limit, so it becomes an immediate check
    // instead.
    int n = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (n < 0)
        return -1;
    if (n == 0)
        return -2;
    // A socket also turns writable when its connect fails, so SO_ERROR is what separates success
    // from a refusal.
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
        return -1;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
        return -1;
    return (p.revents & POLLOUT) ? 0 : -1;
}

IoResult sendSome(int fd, const void* data, size_t length)
{
    // The kernel may take fewer bytes than offered; the caller must send the rest, starting from
    // the returned count.
    ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
    if (n >= 0)
        return {IoStatus::Done, static_cast<size_t>(n), 0};
    return fromErrno(errno);
}

IoResult recvSome(int fd, void* buffer, size_t length)
{
    ssize_t n = ::recv(fd, buffer, length, 0);
    if (n > 0)
        return {IoStatus::Done, static_cast<size_t>(n), 0};
    // Zero bytes mean the peer ended its stream, unless the caller asked for zero bytes.
    if (n == 0)
        return {length == 0 ? IoStatus::Done : IoStatus::Closed, 0, 0};
    return fromErrno(errno);
}

size_t pendingBytes(int fd)
{
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) != 0 || n < 0)
        return 0;
    return static_cast<size_t>(n);
}

bool peerClosed(int fd)
{
    uint8_t probe;
    // Unread data counts as still open, so a peer that sent something and then closed is reported
    // only after that data has been read.
    ssize_t n = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0)
        return true;
    if (n > 0)
        return false;
    return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

bool waitReadable(int fd, int timeoutMs)
{
    // poll also reports errors and hang-ups without being asked, so true can mean that the next
    // read will fail or find the end.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

bool isLoopbackHost(const std::string& host)
{
    const uint32_t address = resolveIPv4(host);
    return address != 0xFFFFFFFFu && (ntohl(address) >> 24) == 127;
}

uint32_t resolveIPv4(const std::string& host)
{
    // A dotted quad is parsed directly and so never waits for a name lookup, which can block.
    in_addr a{};
    if (::inet_pton(AF_INET, host.c_str(), &a) == 1)
        return a.s_addr;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res)
        return 0xFFFFFFFFu;
    // Only the first result is used, and it is copied out before the list is freed.
    uint32_t address = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(res);
    return address;
}

std::string dottedAddress(uint32_t addressNetOrder)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = addressNetOrder;
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

uint32_t loopbackAddress()
{
    return htonl(INADDR_LOOPBACK);
}

int listenTcp(uint32_t addressNetOrder, uint16_t port, int backlog)
{
    ignoreSigpipe();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Lets a restarted server bind its port while old connections still linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = addressNetOrder;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Tells which port the system picked after listenTcp was given port 0; 0 means the query failed.
uint16_t localPort(int fd)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

int acceptTcp(int listenFd, uint32_t* peerAddress, int* error)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // On Linux the new socket does not inherit O_NONBLOCK from the listener, so a caller that
    // needs it must call setNonBlocking.
    int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (peerAddress)
        *peerAddress = sa.sin_family == AF_INET ? sa.sin_addr.s_addr : 0;
    return fd;
}

bool socketPair(int (&fds)[2])
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    return true;
}

bool outOfDescriptors(int error)
{
    // These mean a shortage in the process or system rather than a fault of one connection. The
    // waiting connection stays queued, so a polled listener keeps reporting ready.
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}

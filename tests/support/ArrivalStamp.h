#pragma once
// The kernel's stamp of when bytes reached a socket (SO_TIMESTAMPNS, on the
// CLOCK_REALTIME scale): load tools time what a server takes by it, not by
// when their own busy loop got round to reading.

#include "platform/os/Net.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <sys/socket.h>

namespace testsupport {

inline int64_t wallClockNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// False when the socket refuses.
inline bool stampArrivals(int fd)
{
    int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
}

// A non-blocking read; arrivalNs takes the stamp of its bytes when there is one.
inline platform::net::IoResult receiveStamped(int fd, void* buffer, size_t length, int64_t& arrivalNs)
{
    iovec part{buffer, length};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n = ::recvmsg(fd, &message, MSG_DONTWAIT);
    if (n == 0)
        return {platform::net::IoStatus::Closed, 0, 0};
    if (n < 0)
        return {errno == EAGAIN || errno == EWOULDBLOCK ? platform::net::IoStatus::WouldBlock
                                                         : platform::net::IoStatus::Error,
                0, errno};
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec at{};
            std::memcpy(&at, CMSG_DATA(c), sizeof at);
            arrivalNs = int64_t(at.tv_sec) * 1000000000 + at.tv_nsec;
        }
    return {platform::net::IoStatus::Done, static_cast<size_t>(n), 0};
}

}

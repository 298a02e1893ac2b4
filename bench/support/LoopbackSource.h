#pragma once
// Connects a load tool's scripted player to a server on loopback from a
// source address of its own (127.1.x.y by player index), as players are: the
// servers cap what one address may have open or not yet logged in.

#include "platform/os/Net.h"

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

// A blocking socket connected to 127.0.0.1:port from the loopback address
// from (host byte order); -1 when it fails.
inline int connectFromAddress(uint16_t port, uint32_t from)
{
    int fd = platform::net::createTcpSocket();
    if (fd < 0)
        return -1;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(from);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0
        || ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The same from 127.1.x.y by player index.
inline int connectFromLoopback(uint16_t port, size_t index)
{
    return connectFromAddress(port, 0x7F010000u + static_cast<uint32_t>(index % 0xFFFF) + 1);
}

}

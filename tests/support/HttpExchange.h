#pragma once
// One raw HTTP exchange over loopback, for tests of the community web
// service: the request bytes as given, the whole response until the server
// closes (or the wait ends).

#include "platform/os/Net.h"

#include <chrono>
#include <string>

namespace testsupport {

inline std::string httpExchange(uint16_t port, const std::string& request, int timeoutMs = 10000)
{
    namespace net = platform::net;
    int fd = net::createTcpSocket();
    if (net::connectIPv4(fd, net::loopbackAddress(), port).status != net::IoStatus::Done) {
        net::closeSocket(fd);
        return {};
    }
    net::sendSome(fd, request.data(), request.size());
    std::string response;
    char buffer[4096];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!net::waitReadable(fd, 100))
            continue;
        net::IoResult r = net::recvSome(fd, buffer, sizeof buffer);
        if (r.status != net::IoStatus::Done || r.bytes == 0)
            break;
        response.append(buffer, r.bytes);
    }
    net::closeSocket(fd);
    return response;
}

// A form post as a plain client sends it (CRLF line ends, closing after the answer).
inline std::string httpPostForm(uint16_t port, const std::string& path, const std::string& body)
{
    return httpExchange(port, "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                  "application/x-www-form-urlencoded\r\nContent-Length: "
                                  + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

}

#pragma once
// A raw web client on loopback for tests of the web service: a blocking TCP
// connection from a loopback source address of the test's choice (servers
// count connections per address), the request bytes as given, and what comes
// back read until a condition, the server's close or a deadline.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

namespace testsupport {

// A blocking TCP connection from a loopback address of our choice.
class RawClient {
public:
    using Clock = std::chrono::steady_clock;

    RawClient(const char* source, uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0
            || ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    bool send(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Reads what arrives until done(received) holds, the server closes or the
    // deadline passes; true unless the deadline passed.
    template <typename Done>
    bool readUntil(Done done, Clock::time_point deadline)
    {
        char buffer[4096];
        while (!done(m_received)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, 200))) <= 0)
                continue;
            ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                m_closed = true;
                return true;
            }
            m_received.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    // One whole answer whose body has a Content-Length.
    bool readAnswer(Clock::time_point deadline)
    {
        return readUntil([](const std::string& in) { return answerComplete(in); }, deadline) && !m_closed;
    }
    const std::string& received() const { return m_received; }
    bool closed() const { return m_closed; }

    static bool answerComplete(const std::string& in)
    {
        size_t end = in.find("\r\n\r\n");
        size_t length = in.find("Content-Length: ");
        if (end == std::string::npos || length == std::string::npos || length > end)
            return false;
        return in.size() >= end + 4 + std::stoul(in.substr(length + 16));
    }

private:
    int m_fd = -1;
    std::string m_received;
    bool m_closed = false;
};

}

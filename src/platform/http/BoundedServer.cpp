/*
 * Serves one accepted connection from the TLS handshake to the close, over a stream whose waits
 * are polls that end at a deadline. The connection loop sets that deadline anew for each request;
 * reads and writes then retry on would-block until it passes, and the first write of an answer
 * replaces it with a fresh one. Each wait also asks whether the server is stopping, so idle and
 * slow clients do not hold it up. The socket is owned here and closed on the way out.
 */
#include "platform/http/BoundedServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::http {

namespace {

using Clock = std::chrono::steady_clock;

std::string addressText(const sockaddr_storage& a, int& port)
{
    // An address of another family gives an empty text and port 0.
    char text[INET6_ADDRSTRLEN] = "";
    port = 0;
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    return text;
}

// One connection's bytes, plain or through TLS, each read and write bounded by
// the deadline of the request under way.
class DeadlineStream final : public httplib::Stream {
public:
    // tls is borrowed and must outlive the stream; null means plain TCP.
    DeadlineStream(int fd, net::TlsStream* tls, std::chrono::milliseconds answerTime, std::function<bool()> stopping)
        : m_fd(fd), m_tls(tls), m_answerTime(answerTime), m_stopping(std::move(stopping))
    {
    }

    // A new request: its head and body must be in by then.
    void startRequest(Clock::time_point deadline)
    {
        m_deadline = deadline;
        // Lets the next write() start the time for this request's answer.
        m_answering = false;
    }
    bool waitFor(short events, Clock::time_point until) const
    {
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            // A stopping server waits for no client.
            if (left <= 0 || m_stopping())
                return false;
            pollfd p{m_fd, events, 0};
            // Sleeps at most 200 ms at a stretch so that a stop is noticed soon; a timeout or an
            // interrupting signal goes round again with the time left computed anew.
            int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 200)));
            // An error or hang-up on the socket also counts as ready, and the read or write that
            // follows reports it.
            if (r > 0)
                return true;
            if (r < 0 && errno != EINTR)
                return false;
        }
    }
    // Bytes TLS has already decrypted no longer show on the socket, so a poll alone could wait for
    // data that is here.
    bool buffered() const { return m_tls && m_tls->pending() > 0; }

    bool is_readable() const override { return buffered() || waitFor(POLLIN, m_deadline); }
    bool is_writable() const override { return waitFor(POLLOUT, m_deadline); }

    ssize_t read(char* ptr, size_t size) override
    {
        for (;;) {
            net::IoResult r = m_tls ? m_tls->read(ptr, size) : net::recvSome(m_fd, ptr, size);
            if (r.status == net::IoStatus::Done)
                return static_cast<ssize_t>(r.bytes);
            if (r.status == net::IoStatus::Closed)
                return 0;
            if (r.status != net::IoStatus::WouldBlock)
                return -1;
            // A TLS read may first have to send something; polling for the wrong direction would
            // sit until the deadline.
            if (!waitFor(m_tls && m_tls->wantsWrite() ? POLLOUT : POLLIN, m_deadline))
                return -1;
        }
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        // Only the first write of an answer sets the deadline, so all its pieces share one span:
        // with 10 s, a handler that took 30 s still leaves 10 s for sending.
        if (!m_answering) {
            // The answer gets its own time, whatever the handler took.
            m_answering = true;
            m_deadline = Clock::now() + m_answerTime;
        }
        size_t done = 0;
        // All or nothing: partial writes are continued, so the result is either size or -1.
        while (done < size) {
            net::IoResult r = m_tls ? m_tls->write(ptr + done, size - done) : net::sendSome(m_fd, ptr + done, size - done);
            if (r.status == net::IoStatus::Done) {
                done += r.bytes;
                continue;
            }
            if (r.status != net::IoStatus::WouldBlock)
                return -1;
            // Plain TCP waits for room to send; TLS waits for input unless it says it wants to
            // write.
            if (!waitFor(m_tls && !m_tls->wantsWrite() ? POLLIN : POLLOUT, m_deadline))
                return -1;
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        // Large enough for IPv4 and IPv6 alike. When the call fails, ip and port keep what the
        // caller put there.
        sockaddr_storage a{};
        socklen_t length = sizeof a;
        if (::getpeername(m_fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            ip = addressText(a, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage a{};
        socklen_t length = sizeof a;
        if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            ip = addressText(a, port);
    }
    socket_t socket() const override { return m_fd; }

private:
    int m_fd;
    net::TlsStream* m_tls;
    std::chrono::milliseconds m_answerTime;
    Clock::time_point m_deadline{};
    bool m_answering = false;
    std::function<bool()> m_stopping;
};

}

bool BoundedServer::process_and_close_socket(socket_t sock)
{
    // Non-blocking: every wait is a poll bounded by a deadline.
    net::setNonBlocking(sock, true);
    std::unique_ptr<net::TlsStream> tls;
    if (m_tls)
        tls = std::make_unique<net::TlsStream>(m_tls, sock, true);
    // The same span serves for reading a request and for sending its answer.
    DeadlineStream stream(sock, tls.get(), m_deadlines.request, [this] { return stopping(); });

    bool ok = true;
    auto deadline = Clock::now() + m_deadlines.request;
    if (tls) {
        // The handshake counts against the first request.
        stream.startRequest(deadline);
        for (;;) {
            net::IoResult h = tls->handshake();
            if (h.status == net::IoStatus::Done)
                break;
            if (h.status != net::IoStatus::WouldBlock || !stream.waitFor(tls->wantsWrite() ? POLLOUT : POLLIN, deadline)) {
                ok = false;
                break;
            }
        }
    }
    for (size_t served = 0; ok && served < m_deadlines.maxRequests && !stopping(); ++served) {
        if (served > 0) {
            // Keep-alive: the next request must begin within the idle time.
            auto idleEnd = Clock::now() + m_deadlines.idle;
            // The next request may have arrived together with the last one and lie decrypted in
            // the TLS buffer already.
            bool next = stream.buffered();
            while (!next && !stopping() && Clock::now() < idleEnd)
                next = stream.waitFor(POLLIN, std::min(idleEnd, Clock::now() + std::chrono::milliseconds(200)));
            if (!next || stopping())
                break;
            // The request's time runs from when its first bytes are noticed, so idle time does not
            // eat into it.
            deadline = Clock::now() + m_deadlines.request;
        }
        stream.startRequest(deadline);
        bool closed = false;
        // With a limit of 20 this holds when served is 19, and the library is told to close after
        // that answer.
        bool last = served + 1 == m_deadlines.maxRequests;
        if (!process_request(stream, last, closed, nullptr) || closed)
            break;
    }
    // The TLS stream works on this descriptor, so it goes before the number is closed and can be
    // reused.
    tls.reset();
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}

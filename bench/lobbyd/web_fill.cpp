// web_fill: the web service (its defaults: 512 connections, 32 per address)
// while a few loopback addresses try to fill it, and one honest client from
// an address of its own asks with the lobby's 5 s timeout.
//   web_fill [--addresses N] [--per-address N] [--requests N] [--tls]
// Plain: each attacking connection sends one header byte every 3 s and never
// ends its head (opened again when closed). --tls: each connection is opened
// and stays silent, never starting its handshake. Reports how many honest
// GETs were answered within 5 s and their p50. Run by hand; not a test.
#include "platform/http/HttpServer.h"
#include "platform/os/TlsStream.h"

#include "TempFolder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A blocking socket from source to 127.0.0.1:port, connect and sends bounded by timeoutMs; -1 when it fails.
int connectFrom(const std::string& source, uint16_t port, int timeoutMs)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0
        || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool closedByPeer(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    char c;
    return ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}

const char kRequest[] = "GET /atrium/update.xml HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

// One honest GET within 5 s: its time in ms, or a negative number.
double honestPlain(uint16_t port)
{
    const auto t0 = Clock::now();
    const auto deadline = t0 + std::chrono::seconds(5);
    int fd = connectFrom("127.200.0.1", port, 5000);
    if (fd < 0)
        return -1;
    std::string in;
    if (::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) > 0) {
        char buffer[4096];
        while (in.find("\r\n\r\n") == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
                break;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            in.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return in.rfind("HTTP/1.1 200", 0) == 0 ? std::chrono::duration<double, std::milli>(Clock::now() - t0).count() : -1;
}

double honestTls(uint16_t port, const std::shared_ptr<platform::net::TlsContext>& context)
{
    const auto t0 = Clock::now();
    const auto deadline = t0 + std::chrono::seconds(5);
    int fd = connectFrom("127.200.0.1", port, 5000);
    if (fd < 0)
        return -1;
    auto left = [&] {
        return static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    std::string in;
    {
        platform::net::TlsStream tls(context, fd, false, "127.0.0.1");
        if (tls.valid() && tls.handshakeWithin(left()) && tls.write(kRequest, sizeof kRequest - 1).status == platform::net::IoStatus::Done) {
            char buffer[4096];
            while (in.find("\r\n\r\n") == std::string::npos && left() > 0) {
                if (tls.pending() == 0 && !platform::net::waitReadable(fd, left()))
                    break;
                platform::net::IoResult r = tls.read(buffer, sizeof buffer);
                if (r.status == platform::net::IoStatus::WouldBlock)
                    continue;
                if (r.status != platform::net::IoStatus::Done || r.bytes == 0)
                    break;
                in.append(buffer, r.bytes);
            }
        }
    }
    ::close(fd);
    return in.rfind("HTTP/1.1 200", 0) == 0 ? std::chrono::duration<double, std::milli>(Clock::now() - t0).count() : -1;
}

}

int main(int argc, char** argv)
{
    int addresses = 16, perAddress = 32, requests = 20;
    bool tls = false;
    for (int i = 1; i < argc; ++i) {
        auto next = [&] { return i + 1 < argc ? std::max(1, std::atoi(argv[++i])) : 1; };
        if (!std::strcmp(argv[i], "--addresses"))
            addresses = std::min(200, next());
        else if (!std::strcmp(argv[i], "--per-address"))
            perAddress = std::min(64, next());
        else if (!std::strcmp(argv[i], "--requests"))
            requests = std::min(200, next());
        else if (!std::strcmp(argv[i], "--tls"))
            tls = true;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testsupport::TempFolder folder;
    platform::http::HttpServerOptions options; // the service's defaults, as lobbyd runs it
    std::shared_ptr<platform::net::TlsContext> client;
    if (tls) {
        std::string error;
        if (!platform::net::writeTestCertificates(folder.file("ca.pem"), folder.file("cert.pem"), folder.file("key.pem"),
                                                  "127.0.0.1", error)
            || !(client = platform::net::TlsContext::client(folder.file("ca.pem"), error))) {
            std::fprintf(stderr, "web_fill: %s\n", error.c_str());
            return 1;
        }
        options.tlsCertFile = folder.file("cert.pem");
        options.tlsKeyFile = folder.file("key.pem");
    }
    platform::http::HttpServer server(
        [](const platform::http::Request&) {
            platform::http::Response r;
            r.contentType = "text/xml";
            r.body = "<update><version>1</version></update>\n";
            return r;
        },
        options);
    if (!server.listen("127.0.0.1", 0) || !server.start()) {
        std::fprintf(stderr, "web_fill: the server did not start\n");
        return 1;
    }
    const uint16_t port = server.port();

    // The attack: one thread per address, bounded by the run's end.
    std::atomic<bool> stop{false};
    std::vector<std::thread> attack;
    for (int a = 0; a < addresses; ++a)
        attack.emplace_back([&, a] {
            const std::string source = "127.100.0." + std::to_string(a + 1);
            const std::string head = "GET /atrium/update.xml HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(200, 'b');
            std::vector<int> fds(static_cast<size_t>(perAddress), -1);
            std::vector<size_t> sent(fds.size(), 0);
            std::vector<Clock::time_point> due(fds.size(), Clock::now());
            while (!stop) {
                // A connection the server closed is opened again at once; each
                // sends its next byte 3 s after the last.
                for (size_t i = 0; i < fds.size() && !stop; ++i) {
                    if (fds[i] >= 0 && closedByPeer(fds[i])) {
                        ::close(fds[i]);
                        fds[i] = -1;
                    }
                    if (fds[i] < 0) {
                        fds[i] = connectFrom(source, port, 1000);
                        sent[i] = 0;
                        due[i] = Clock::now();
                    }
                    if (fds[i] >= 0 && !tls && Clock::now() >= due[i]) {
                        due[i] += std::chrono::seconds(3);
                        if (::send(fds[i], &head[sent[i]++ % head.size()], 1, MSG_NOSIGNAL) <= 0) {
                            ::close(fds[i]);
                            fds[i] = -1;
                        }
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            for (int fd : fds)
                if (fd >= 0)
                    ::close(fd);
        });
    // Let the attack take what it can before the honest client comes.
    std::this_thread::sleep_for(std::chrono::seconds(4));

    std::vector<double> took;
    int inTime = 0;
    for (int i = 0; i < requests; ++i) {
        const auto t0 = Clock::now();
        double ms = tls ? honestTls(port, client) : honestPlain(port);
        if (ms >= 0)
            ++inTime;
        took.push_back(ms >= 0 ? ms : std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    stop = true;
    for (auto& t : attack)
        t.join();
    std::sort(took.begin(), took.end());
    std::printf("web_fill%s: %d addresses x %d connections: %d of %d honest GETs answered within 5 s, p50 %.0f ms, "
                "max %.0f ms\n",
                tls ? " (TLS, silent handshakes)" : " (one header byte every 3 s)", addresses, perAddress, inTime,
                requests, took[took.size() / 2], took.back());
    server.stop();
    return 0;
}

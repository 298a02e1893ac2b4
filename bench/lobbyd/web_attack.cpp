// web_attack: the real lobbyd's web service while attackers hold its
// connections, each from a loopback address of its own.
//   web_attack [--lobbyd PATH] [--seconds N]
// Reports an honest GET /atrium/update.xml's latency (p50, p99, max) alone and
// while 16 kept-alive connections ask every 4.5 s and 16 more trickle their
// request heads over 8.4 s; the time to the 413 of a head announcing an
// over-cap body; and lobbyd's memory while 8 connections send endless chunked
// bodies and one a post without length. Run by hand; not a test.
#include "LoopbackSource.h"
#include "LobbyTreeFiles.h"
#include "ServerProcess.h"
#include "TempFolder.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The kernel gives VmRSS in kB, so 20480 kB comes back as 20. The result is 0 when the status file
// can't be opened or has no such line, as once the process has ended.
long rssMb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return 0;
}

// MSG_NOSIGNAL turns a send on a closed connection into an error return, where SIGPIPE would end
// the whole bench. On false, part of the bytes may already have gone out.
bool sendAll(int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads until the answer's head is in (or the server closes, or 60 s pass).
std::string readHead(int fd)
{
    std::string in;
    char buffer[4096];
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // Polling in 200 ms slices lets the deadline be checked while nothing arrives. The search runs
    // over all the text so far, so a blank line split between two reads is still found.
    while (in.find("\r\n\r\n") == std::string::npos && Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        in.append(buffer, static_cast<size_t>(n));
    }
    // After a close or timeout this may be empty or cut short, and body bytes that came along with
    // the head stay in it. Callers therefore test only its start or whether it is empty.
    return in;
}

// Without a Connection: close header, HTTP/1.1 leaves the connection open for the next request.
const std::string kUpdate = "GET /atrium/update.xml HTTP/1.1\r\nHost: x\r\n\r\n";

// Honest requests one after another for the given time: their latencies.
std::vector<double> honest(uint16_t port, std::chrono::seconds length)
{
    std::vector<double> took;
    const auto end = Clock::now() + length;
    while (Clock::now() < end) {
        auto t0 = Clock::now();
        int fd = bench::connectFromLoopback(port, 60000);
        bool ok = fd >= 0 && sendAll(fd, "GET /atrium/update.xml HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
            && readHead(fd).rfind("HTTP/1.1 200", 0) == 0;
        // A failed request counts as 1e9 ms, so it stays in the sample and shows in the maximum.
        took.push_back(ok ? ms(Clock::now() - t0) : 1e9);
        if (fd >= 0)
            ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::sort(took.begin(), took.end());
    return took;
}

void report(const char* what, const std::vector<double>& took)
{
    if (took.empty())
        return;
    // Picks the nearest rank and needs took sorted ascending: with 100 samples p50 is index 50 and
    // p99 is index 98 (0.99 * 99 + 0.5 = 98.51, cut down).
    auto at = [&](double p) { return took[std::min(took.size() - 1, static_cast<size_t>(p * (took.size() - 1) + 0.5))]; };
    std::printf("%-44s %5zu   %8.2f  %8.2f  %8.2f\n", what, took.size(), at(0.5), at(0.99), took.back());
}

}

int main(int argc, char** argv)
{
    std::string lobbyd = LOBBYD_PATH;
    int seconds = 8;
    // Options are read in pairs, so a last option without a value is ignored and an unknown one is
    // skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--lobbyd"))
            lobbyd = argv[i + 1];
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::max(1, std::atoi(argv[i + 1]));
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Declared before server so that it is destroyed after it: the database, key and log paths lie
    // in this folder.
    testsupport::TempFolder folder;
    testsupport::writeLobbyTree(folder);
    e2e::ServerProcess server;
    server.start(lobbyd,
                 {"--port", "0", "--web-port", "0", "--database", folder.file("lobbyd.db"), "--locations",
                  folder.file("LocationCfg/locations.xml"), "--ticket-key", folder.file("key"), "--gamed",
                  "lord=127.0.0.1:7101", "--no-link-needed", "--demo-name", "", "--quiet"},
                 folder.file("lobbyd.log"));
    const uint16_t port = server.port(1);
    if (port == 0) {
        std::fprintf(stderr, "lobbyd did not start:\n%s", server.log().c_str());
        return 1;
    }
    const pid_t pid = server.pid();
    const auto length = std::chrono::seconds(seconds);
    std::printf("web_attack: lobbyd pid %d, web service on %u\n", pid, port);
    std::printf("honest GET /atrium/update.xml                 count    p50 ms    p99 ms    max ms\n");
    report("alone", honest(port, length));

    // The threads hold stop by reference but copy port and i, since i changes as the loop goes on.
    std::atomic<bool> stop{false};
    std::vector<std::thread> attack;
    for (size_t i = 0; i < 16; ++i)
        attack.emplace_back([&stop, port, i] {
            int fd = bench::connectFromLoopback(port, 100 + i);
            while (fd >= 0 && !stop) {
                if (!sendAll(fd, kUpdate) || readHead(fd).empty())
                    break;
                // 45 naps of 100 ms make the 4.5 s pause, yet stop is noticed within about one
                // nap.
                for (int t = 0; t < 45 && !stop; ++t)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (fd >= 0)
                ::close(fd);
        });
    for (size_t i = 0; i < 16; ++i)
        attack.emplace_back([&stop, port, i] {
            while (!stop) {
                int fd = bench::connectFromLoopback(port, 200 + i);
                // Dropping the last CRLF of kUpdate reopens its head for one more header. The
                // result is 93 bytes, so one byte leaves about every 90 ms.
                const std::string head = kUpdate.substr(0, kUpdate.size() - 2) + "X-Pad: " + std::string(40, 'b') + "\r\n\r\n";
                for (size_t c = 0; fd >= 0 && c < head.size() && !stop; ++c) {
                    if (!sendAll(fd, head.substr(c, 1)))
                        break;
                    std::this_thread::sleep_for(std::chrono::microseconds(8400000 / head.size()));
                }
                if (fd >= 0)
                    ::close(fd);
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    report("under 16 kept-alive + 16 trickling", honest(port, length));
    // A thread waiting in readHead sees this only once that call returns, so the joins can take
    // longer than a nap.
    stop = true;
    for (auto& t : attack)
        t.join();

    {
        int fd = bench::connectFromLoopback(port, 300);
        // Timing starts after the connect, and no body byte follows the head, so the answer can
        // rest only on the announced length.
        auto t0 = Clock::now();
        sendAll(fd, "POST /login/token HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n");
        std::string head = readHead(fd);
        std::printf("head announcing 100 MB: \"%s\" after %.2f ms\n", head.substr(0, head.find("\r\n")).c_str(),
                    ms(Clock::now() - t0));
        ::close(fd);
    }

    const long before = rssMb(pid);
    std::atomic<bool> sent{false};
    // Only the watch thread writes peak while it runs, and main reads it after the join, so it
    // needs no atomic.
    long peak = before;
    std::vector<std::thread> bodies;
    // Each thread writes only its own slot and the vector never grows, so no lock is needed.
    std::vector<size_t> taken(9);
    for (size_t i = 0; i < 9; ++i)
        bodies.emplace_back([&taken, port, i] {
            int fd = bench::connectFromLoopback(port, 400 + i);
            const bool chunked = i < 8;
            sendAll(fd, std::string("POST /login/token HTTP/1.1\r\nHost: x\r\n")
                            + (chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "Content-Type: text/plain\r\n\r\n"));
            // Chunk sizes are hexadecimal: 4000 announces 16384 bytes. The zero-size chunk that
            // would end the body is never sent.
            const std::string piece = chunked ? "4000\r\n" + std::string(0x4000, 'a') + "\r\n" : std::string(0x4000, 'a');
            // The count includes chunk framing, 16392 bytes a piece, and leaves out a piece whose
            // send failed midway.
            const size_t offered = chunked ? 70u << 20 : 213u << 20;
            while (taken[i] < offered && sendAll(fd, piece))
                taken[i] += piece.size();
            ::close(fd);
        });
    std::thread watch([&] {
        while (!sent) {
            peak = std::max(peak, rssMb(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    for (auto& t : bodies)
        t.join();
    // Set only after the body threads have ended, so the sampling covers their whole run.
    sent = true;
    watch.join();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::printf("8 endless chunked bodies (70 MB offered each) and a 213 MB post without length:\n");
    std::printf("  sent before the server closed: ");
    for (size_t n : taken)
        std::printf("%zu KiB ", n / 1024);
    std::printf("\n  lobbyd RSS %ld MB before, %ld MB at the peak, %ld MB a second after\n", before, peak,
                rssMb(pid));
    return 0;
}

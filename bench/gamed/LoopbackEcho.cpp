/*
 * Measures a bare loopback round trip against a forked child that echoes bytes from a chosen core.
 * start() must succeed first; the caller's loop then calls maybePing() regularly and onReadable()
 * when the socket has data. At most one ping is out at a time, so an answer needs no matching to
 * its ping.
 */
#include "LoopbackEcho.h"

#include "ArrivalStamp.h"

#include "platform/os/Net.h"

#include <csignal>
#include <cstring>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace net = platform::net;

namespace {

// The child: accept one connection and send back what arrives, until it closes.
[[noreturn]] void serveEcho(int listenFd)
{
    int fd = net::acceptTcp(listenFd);
    uint8_t buffer[64];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // End of file, an error or a short write ends the child through _exit, so it never returns
        // into the code copied from the parent.
        if (n <= 0 || ::write(fd, buffer, static_cast<size_t>(n)) != n)
            ::_exit(0);
    }
}

}

LoopbackEcho::~LoopbackEcho()
{
    // Closing the socket first gives the child its end of file; the signal covers a child still
    // waiting in accept.
    if (m_fd >= 0)
        net::closeSocket(m_fd);
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool LoopbackEcho::start(int core)
{
    int listenFd = net::listenTcp(net::loopbackAddress(), 0, 4);
    if (listenFd < 0)
        return false;
    // Port 0 lets the system choose, so the real port is read back before the fork.
    uint16_t port = net::localPort(listenFd);
    m_pid = ::fork();
    if (m_pid < 0) {
        net::closeSocket(listenFd);
        return false;
    }
    if (m_pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(core, &set);
        ::sched_setaffinity(0, sizeof set, &set);
        serveEcho(listenFd);
    }
    // The child holds its own copy of the listening socket, and a connection can queue there
    // before accept is called.
    net::closeSocket(listenFd);
    m_fd = net::createTcpSocket();
    if (m_fd < 0 || net::connectIPv4(m_fd, net::loopbackAddress(), port).status != net::IoStatus::Done)
        return false;
    net::setNonBlocking(m_fd, true);
    testsupport::stampArrivals(m_fd); // timed as the moves are: to the kernel's stamp of the answer
    m_roundTrips.reserve(1u << 16);
    return true;
}

void LoopbackEcho::maybePing(int64_t nowNs, int64_t intervalNs)
{
    if (m_fd < 0 || m_outstanding || nowNs - m_sentNs < intervalNs)
        return;
    uint8_t ping[8] = {};
    std::memcpy(ping, &nowNs, sizeof ping);
    // A send that is not done leaves the state alone, so the next call tries again.
    if (net::sendSome(m_fd, ping, sizeof ping).status == net::IoStatus::Done) {
        m_outstanding = true;
        m_sentNs = nowNs;
        m_sentWallNs = testsupport::wallClockNs();
    }
}

void LoopbackEcho::onReadable(int64_t nowNs, bool recording)
{
    uint8_t answer[64];
    int64_t arrivalNs = 0;
    net::IoResult r = testsupport::receiveStamped(m_fd, answer, sizeof answer, arrivalNs);
    if (r.status != net::IoStatus::Done || !m_outstanding)
        return;
    m_outstanding = false;
    // Without a kernel stamp the caller's clock serves for both ends: sent at 5000000 and read at
    // 5080000 records 80000 ns. The two scales are never mixed in one difference.
    if (recording)
        m_roundTrips.push_back(arrivalNs != 0 ? arrivalNs - m_sentWallNs : nowNs - m_sentNs);
}

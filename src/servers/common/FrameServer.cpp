#include "servers/common/FrameServer.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzMessage.h"
#include "platform/os/Net.h"

#include <chrono>

namespace servers {

namespace net = platform::net;

namespace {
const NzFoundation::CzLogCategory kServerLog{6, 1};
constexpr uint64_t kListenWord = 1;
constexpr uint64_t kWakerWord = 2;
constexpr uint64_t kFirstConnectionWord = 16;
constexpr size_t kReadChunk = 64 * 1024;
}

FrameServer::FrameServer(FrameServerHandler& handler, FrameServerOptions options)
    : m_handler(handler), m_options(std::move(options))
{
    m_poller.add(m_waker.fd(), kWakerWord);
}

FrameServer::~FrameServer()
{
    for (auto& [id, conn] : m_connections)
        net::closeSocket(conn->fd);
    net::closeSocket(m_listenFd);
}

bool FrameServer::listen(const std::string& bindAddress, uint16_t port)
{
    uint32_t address = net::resolveIPv4(bindAddress);
    if (address == 0xFFFFFFFFu)
        return false;
    m_listenFd = net::listenTcp(address, port, 512);
    if (m_listenFd < 0)
        return false;
    net::setNonBlocking(m_listenFd, true);
    m_port = net::localPort(m_listenFd);
    return m_poller.add(m_listenFd, kListenWord);
}

int64_t FrameServer::nowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void FrameServer::stop()
{
    m_stop.store(true);
    m_waker.wake();
}

void FrameServer::run()
{
    std::vector<net::PollEvent> events;
    while (!m_stop.load()) {
        m_poller.wait(events, m_timers.waitMs(nowMs(), 1000));
        for (const net::PollEvent& e : events) {
            if (e.userWord == kListenWord) {
                accept();
                continue;
            }
            if (e.userWord == kWakerWord) {
                m_waker.drain();
                continue;
            }
            auto it = m_connections.find(e.userWord - kFirstConnectionWord);
            if (it == m_connections.end())
                continue;
            FrameConnection& conn = *it->second;
            if ((e.readable || e.hangup) && !conn.closing)
                readFrom(conn);
            if (e.writable && !conn.closing)
                flush(conn);
        }
        m_timers.runDue(nowMs());
        reapClosed();
    }
}

void FrameServer::accept()
{
    for (;;) {
        int fd = net::acceptTcp(m_listenFd);
        if (fd < 0)
            return;
        net::setNonBlocking(fd, true);
        auto conn = std::make_unique<FrameConnection>();
        conn->id = m_nextId++;
        conn->fd = fd;
        conn->peer = "fd " + std::to_string(fd);
        if (m_tls)
            conn->tls = std::make_unique<net::TlsStream>(m_tls, fd, true);
        if (!m_poller.add(fd, conn->id + kFirstConnectionWord)) {
            net::closeSocket(fd);
            continue;
        }
        if (!m_options.quiet)
            NZ_TRACE(kServerLog, "%s: connection %llu accepted (%s)\n", m_options.name.c_str(),
                     static_cast<unsigned long long>(conn->id), conn->peer.c_str());
        m_connections.emplace(conn->id, std::move(conn));
    }
}

void FrameServer::readFrom(FrameConnection& conn)
{
    uint8_t buffer[kReadChunk];
    bool peerClosed = false;
    for (;;) {
        net::IoResult r = receiveSome(conn, buffer, sizeof buffer);
        if (r.status == net::IoStatus::Done) {
            conn.in.append(buffer, r.bytes);
            // TLS may hold decrypted bytes the socket no longer shows: read to the end.
            if (r.bytes < sizeof buffer && !conn.tls)
                break;
            continue;
        }
        if (r.status != net::IoStatus::WouldBlock)
            peerClosed = true;
        break;
    }
    if (conn.tls && !peerClosed && conn.tls->wantsWrite())
        flush(conn); // the handshake waits to write

    NzMessaging::CzMessage message;
    while (!conn.closing) {
        int r = NzMessaging::takeFrame(conn.in, message);
        if (r == NzMessaging::kChannelNoData)
            break;
        if (r != NzMessaging::kChannelOk) {
            logRefusal(&conn, "broken frame");
            close(conn, "broken frame");
            return;
        }
        int64_t now = nowMs();
        if (now - conn.windowStartMs >= 1000) {
            conn.windowStartMs = now;
            conn.framesInWindow = 0;
        }
        if (++conn.framesInWindow > m_options.maxFramesPerSecond) {
            logRefusal(&conn, "too many frames");
            close(conn, "flood");
            return;
        }
        while (!conn.closing) {
            NzMessaging::CzCommandPtr command = message.takeCommand();
            if (!command) {
                if (message.body.readPos() < message.body.size() || message.body.size() == 0)
                    logRefusal(&conn, "unreadable command");
                break;
            }
            m_handler.onCommand(conn, *command, message.userId);
        }
    }
    if (peerClosed && !conn.closing)
        close(conn, "closed by peer");
}

void FrameServer::send(FrameConnection& conn, NzMessaging::CzCommand& command)
{
    if (conn.closing)
        return;
    NzMessaging::CzMessage message;
    message.setCommand(command);
    NzFoundation::CzByteStream bytes(128);
    message.encode(bytes);
    if (conn.pendingOut() + bytes.size() > FrameConnection::kMaxPendingOut) {
        logRefusal(&conn, "client does not read its messages");
        close(conn, "too slow");
        return;
    }
    conn.out.insert(conn.out.end(), bytes.data(), bytes.data() + bytes.size());
    flush(conn);
}

void FrameServer::sendNotice(FrameConnection& conn, uint32_t code)
{
    CmThrownMsg notice;
    notice.m_msgId = code;
    send(conn, notice);
}

net::IoResult FrameServer::receiveSome(FrameConnection& conn, uint8_t* buffer, size_t length)
{
    if (!conn.tls)
        return net::recvSome(conn.fd, buffer, length);
    net::IoResult r = conn.tls->read(buffer, length);
    if (r.status == net::IoStatus::Error)
        logRefusal(&conn, "TLS failed (no TLS 1.3, or not TLS at all)");
    return r;
}

net::IoResult FrameServer::sendSome(FrameConnection& conn, const uint8_t* data, size_t length)
{
    return conn.tls ? conn.tls->write(data, length) : net::sendSome(conn.fd, data, length);
}

void FrameServer::flush(FrameConnection& conn)
{
    if (conn.tls && !conn.tls->handshakeDone()) {
        net::IoResult h = conn.tls->handshake();
        if (h.status == net::IoStatus::Error || h.status == net::IoStatus::Closed) {
            close(conn, "TLS handshake failed");
            return;
        }
    }
    while (conn.pendingOut() > 0 && (!conn.tls || conn.tls->handshakeDone())) {
        net::IoResult r = sendSome(conn, conn.out.data() + conn.outHead, conn.pendingOut());
        if (r.status == net::IoStatus::Done) {
            conn.outHead += r.bytes;
            continue;
        }
        if (r.status == net::IoStatus::WouldBlock)
            break;
        close(conn, "send failed");
        return;
    }
    if (conn.pendingOut() == 0) {
        conn.out.clear();
        conn.outHead = 0;
    } else if (conn.outHead > 64 * 1024) {
        conn.out.erase(conn.out.begin(), conn.out.begin() + static_cast<std::ptrdiff_t>(conn.outHead));
        conn.outHead = 0;
    }
    bool want = conn.pendingOut() > 0 || (conn.tls && conn.tls->wantsWrite());
    if (conn.tls && !conn.tls->handshakeDone() && !conn.tls->wantsWrite())
        want = false; // the handshake waits to read; replies go out once it is done
    if (want != conn.wantWrite) {
        conn.wantWrite = want;
        m_poller.modify(conn.fd, conn.id + kFirstConnectionWord, want);
    }
}

void FrameServer::close(FrameConnection& conn, const char* why)
{
    if (conn.closing)
        return;
    conn.closing = true;
    if (!m_options.quiet)
        NZ_TRACE(kServerLog, "%s: connection %llu closed (%s)\n", m_options.name.c_str(),
                 static_cast<unsigned long long>(conn.id), why);
    m_poller.remove(conn.fd);
    net::closeSocket(conn.fd);
    conn.fd = -1;
    m_closed.push_back(conn.id);
}

void FrameServer::reapClosed()
{
    // Handlers may close further connections while they hear of one.
    while (!m_closed.empty()) {
        std::vector<uint64_t> closed;
        closed.swap(m_closed);
        for (uint64_t id : closed) {
            auto it = m_connections.find(id);
            if (it == m_connections.end())
                continue;
            m_handler.onClosed(*it->second);
            m_connections.erase(it);
        }
    }
}

TimerQueue::TimerId FrameServer::schedule(uint32_t delayMs, TimerQueue::Callback callback)
{
    return m_timers.schedule(nowMs() + delayMs, std::move(callback));
}

void FrameServer::logRefusal(const FrameConnection* conn, const char* what)
{
    NZ_WARN(kServerLog, "[Warning] %s: refused from connection %llu (user %u): %s\n", m_options.name.c_str(),
            static_cast<unsigned long long>(conn ? conn->id : 0), conn ? conn->userId : 0, what);
}

}

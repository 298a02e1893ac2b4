/*
 * Wraps one TCP descriptor and bounds its sends and receives by a time-out. Both transfer calls
 * put the descriptor into non-blocking mode and loop over partial transfers, checking the elapsed
 * steady-clock time after each attempt. The client class creates the socket on demand and connects
 * either blocking or in two steps, where nonBlockConnect() starts and isConnected() reports the
 * outcome. The object owns its descriptor, with -1 for none, until detach() gives it up.
 */
#include "foundation/messaging/CzSocket.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/CzThread.h"
#include "platform/os/Net.h"

#include <chrono>

namespace NzMessaging {

namespace net = platform::net;

namespace {
const NzFoundation::CzLogCategory kSocketLog{3, 51};
const NzFoundation::CzLogCategory kCliSocketLog{3, 52};

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}

bool CzSocket::createSocket()
{
    // A descriptor already held is closed first, so a second call does not leak it.
    close();
    m_fd = net::createTcpSocket();
    if (m_fd < 0) {
        NZ_ERROR(kSocketLog, "CzSocket::createSocket(), failed, errCode:%d\n", net::lastError());
        return false;
    }
    NZ_TRACE(kSocketLog, "CzSocket::createSocket(), socket:%d created\n", m_fd);
    return true;
}

void CzSocket::close()
{
    if (m_fd == -1)
        return;
    net::closeSocket(m_fd);
    NZ_TRACE(kSocketLog, "CzSocket::close(), socket:%d closed\n", m_fd);
    // Makes a repeated close(), such as the destructor's, do nothing; the system may already have
    // given the same number to another descriptor.
    m_fd = -1;
}

int CzSocket::detach()
{
    int fd = m_fd;
    // Ownership passes to the caller: with -1 stored, the destructor leaves the descriptor open.
    m_fd = -1;
    return fd;
}

int CzSocket::send(const void* data, size_t length, size_t& sent, int timeoutMs)
{
    sent = 0;
    if (m_fd == -1)
        return -1;
    // Connect() leaves the socket blocking, and in that mode a single send could outlast the
    // time-out.
    net::setNonBlocking(m_fd, true);
    int64_t start = nowMs();
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (sent < length) {
        net::IoResult r = net::sendSome(m_fd, bytes + sent, length - sent);
        switch (r.status) {
        case net::IoStatus::WouldBlock:
            NzFoundation::CzThread::sleep(timeoutMs > 0 ? 1 : 0);
            break;
        case net::IoStatus::Closed:
            return -5;
        case net::IoStatus::Error:
            NZ_ERROR(kSocketLog, "[Error] CzSocket::send(), send failed, fd:[%d], errCode:%d\n", m_fd, r.error);
            return -1;
        case net::IoStatus::Done:
            if (r.bytes == 0)
                NZ_WARN(kSocketLog, "[Warning] CzSocket::send(), sent 0 byte warning, fd:[%d], errCode:%d\n", m_fd, 0);
            sent += r.bytes;
            break;
        }
        // The check follows an attempt, so a time-out of 0 still sends once. If 600 of 1000 bytes
        // are accepted, the result is -2 with sent at 600, and the caller has to continue from
        // there.
        if (sent < length && timeoutMs - (nowMs() - start) <= 0)
            return -2;
    }
    return 0;
}

int CzSocket::recv(void* buffer, size_t length, size_t& received, int timeoutMs)
{
    received = 0;
    if (m_fd == -1)
        return -1;
    net::setNonBlocking(m_fd, true);
    int64_t start = nowMs();
    auto* bytes = static_cast<uint8_t*>(buffer);
    do {
        net::IoResult r = net::recvSome(m_fd, bytes + received, length - received);
        switch (r.status) {
        case net::IoStatus::Done:
            received += r.bytes;
            break;
        case net::IoStatus::Closed:
            NZ_TRACE(kSocketLog, "CzSocket::recv(), connection closed by peer\n");
            // Bytes read earlier in this call stay counted in received, even though the result is
            // -5.
            return -5;
        case net::IoStatus::WouldBlock:
            // The loop body runs even for a length of 0; nothing was asked for, so having no data
            // is a success.
            if (length == 0)
                return 0;
            // Waits for what remains of the time-out: 20 when 30 of 50 ms have gone. The lower
            // limit of 1 keeps the argument positive when the time has just run out.
            if (timeoutMs > 0)
                net::waitReadable(m_fd, static_cast<int>(std::max<int64_t>(1, timeoutMs - (nowMs() - start))));
            break;
        case net::IoStatus::Error:
            NZ_ERROR(kSocketLog, "[Error] CzSocket::recv(), recv failed, fd:[%d], errCode:%d\n", m_fd, r.error);
            return -1;
        }
        if (received < length && timeoutMs - (nowMs() - start) <= 0)
            return -2;
    } while (received < length);
    return 0;
}

size_t CzSocket::getUnreadDataLength()
{
    return m_fd == -1 ? 0 : net::pendingBytes(m_fd);
}

uint32_t CzSocket::getInetAddr(const std::string& host)
{
    uint32_t address = net::resolveIPv4(host);
    if (address == 0xFFFFFFFFu)
        NZ_ERROR(kSocketLog, "CzSocket::getInetAddr(), failed address: [%s], errCode:%d\n", host.c_str(), net::lastError());
    return address;
}

bool CzCliSocket::Connect(uint32_t addressNetOrder, uint16_t port)
{
    if (m_fd == -1 && !createSocket())
        return false;
    // Set explicitly, because a descriptor kept from an earlier call may be non-blocking.
    net::setNonBlocking(m_fd, false);
    net::IoResult r = net::connectIPv4(m_fd, addressNetOrder, port);
    if (r.status != net::IoStatus::Done) {
        // The descriptor stays in m_fd after a failure; close() or the destructor releases it.
        NZ_WARN(kCliSocketLog, "[Warning] CzCliSocket::Connect, Connect failed, errCode:%d\n", r.error);
        return false;
    }
    return true;
}

bool CzCliSocket::nonBlockConnect(uint32_t addressNetOrder, uint16_t port)
{
    if (m_fd == -1 && !createSocket())
        return false;
    net::setNonBlocking(m_fd, true);
    net::IoResult r = net::connectIPv4(m_fd, addressNetOrder, port);
    // WouldBlock means the connect is under way, so true does not yet promise a connection;
    // isConnected() has to confirm it.
    if (r.status == net::IoStatus::Done || r.status == net::IoStatus::WouldBlock)
        return true;
    NZ_TRACE(kCliSocketLog, "CzCliSocket::nonBlockConnect, Connect failed, errCode:%d\n", r.error);
    return false;
}

int CzCliSocket::isConnected(int timeoutMs)
{
    if (m_fd == -1)
        return -1;
    int r = net::waitConnected(m_fd, timeoutMs);
    // Only a failure is logged. A result of -2 passes through unchanged so that the caller can
    // poll again, and neither result closes the socket.
    if (r == -1)
        NZ_TRACE(kCliSocketLog, "CzCliSocket::isConnected(), connect failed, fd:[%d]\n", m_fd);
    return r;
}

}

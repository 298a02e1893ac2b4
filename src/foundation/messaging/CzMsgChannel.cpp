/*
 * Connects sockets, plain or TLS, and sends and receives message frames over them. A channel
 * object carries a descriptor, while the receive queue and the TLS stream belonging to it sit in
 * one process-wide table under one lock. A descriptor must be registered there before send and
 * receive accept it, and close removes its entries again. Receiving moves socket bytes into the
 * queue and lets takeFrame cut one frame from its front, so a frame may build up over several
 * calls.
 */
#include "foundation/messaging/CzMsgChannel.h"

#include "foundation/core/CzClassRegistry.h"
#include "foundation/core/CzCriticalSection.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/TextUtils.h"
#include "foundation/messaging/CzByteQueue.h"
#include "foundation/messaging/CzSocket.h"
#include "platform/os/Net.h"
#include "platform/os/TlsStream.h"

#include <algorithm>
#include <chrono>

#include <map>
#include <string>
#include <vector>

namespace NzMessaging {

using NzFoundation::CzByteStream;
using NzFoundation::CzScopedLock;

namespace {
const NzFoundation::CzLogCategory kChannelLog{4, 74};

// An entry in records is what makes a descriptor valid; an entry in tls additionally switches it
// to TLS. The entries are shared pointers, so a caller that fetched one can finish with it after
// close has erased it.
struct ChannelTable {
    NzFoundation::CzCriticalSection lock{true};
    std::map<int, std::shared_ptr<CzByteQueue>> records;
    // The channels that speak TLS, by descriptor.
    std::map<int, std::shared_ptr<platform::net::TlsStream>> tls;
};

ChannelTable& table()
{
    static ChannelTable* t = new ChannelTable; // lives until the process ends
    return *t;
}
}

int CzMsgChannel::registerDescriptor(int fd)
{
    ChannelTable& t = table();
    CzScopedLock lock(t.lock);
    // Descriptor numbers are reused by the system, so a fresh queue replaces any entry under this
    // number and old bytes cannot mix with the new connection.
    t.records[fd] = std::make_shared<CzByteQueue>(1024);
    m_fd = fd;
    return 0;
}

// A negative descriptor is not registered; the caller then gets a default-constructed channel.
CzMsgChannel CzMsgChannel::adopt(int fd)
{
    CzMsgChannel channel;
    if (fd >= 0)
        channel.registerDescriptor(fd);
    return channel;
}

std::shared_ptr<CzByteQueue> CzMsgChannel::queue() const
{
    ChannelTable& t = table();
    CzScopedLock lock(t.lock);
    auto it = t.records.find(m_fd);
    return it == t.records.end() ? nullptr : it->second;
}

std::shared_ptr<platform::net::TlsStream> CzMsgChannel::tls() const
{
    ChannelTable& t = table();
    CzScopedLock lock(t.lock);
    auto it = t.tls.find(m_fd);
    return it == t.tls.end() ? nullptr : it->second;
}

bool CzMsgChannel::isTls() const
{
    return m_fd != -1 && tls() != nullptr;
}

// Connects, performs the handshake and only then publishes the stream in the table, so tls() finds
// none before the handshake has succeeded. The timeout is given to the connect and to the
// handshake separately: 5000 can add up to about 10000 ms.
int CzMsgChannel::connectTls(const char* hostUtf8, uint16_t port, const std::string& caFile, int timeoutMs,
                             std::string* error)
{
    std::string why;
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        close();
        return -1;
    };
    if (isValid())
        return fail("the channel is already connected");
    auto context = platform::net::TlsContext::client(caFile, why);
    if (!context)
        return fail(why);
    std::string host = hostUtf8 ? hostUtf8 : "";
    if (nonBlockConnect(host.c_str(), port) != 0 || isConnected(timeoutMs) != 0)
        return fail("cannot connect to " + host + ":" + std::to_string(port));
    // sendTls and receiveTls rely on WouldBlock to end their loops or to wait with a limit; on a
    // blocking descriptor a read without data would hang.
    platform::net::setNonBlocking(m_fd, true);
    auto stream = std::make_shared<platform::net::TlsStream>(context, m_fd, false, host);
    if (!stream->valid() || !stream->handshakeWithin(timeoutMs))
        return fail(stream->lastError());
    ChannelTable& t = table();
    CzScopedLock lock(t.lock);
    t.tls[m_fd] = std::move(stream);
    return 0;
}

// Writes the whole buffer or reports why not. At least one write is tried even with a timeout of
// 0, and after a failure part of the frame may already have gone out.
int CzMsgChannel::sendTls(platform::net::TlsStream& stream, const uint8_t* data, size_t size, int timeoutMs)
{
    // The deadline is fixed once for the whole buffer, so partial writes do not extend it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t done = 0;
    while (done < size) {
        platform::net::IoResult r = stream.write(data + done, size - done);
        if (r.status == platform::net::IoStatus::Done) {
            done += r.bytes;
            continue;
        }
        if (r.status == platform::net::IoStatus::Closed)
            return kChannelClosed;
        if (r.status != platform::net::IoStatus::WouldBlock)
            return kChannelError;
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0)
            return -2;
        // TLS can need incoming data before it can write, so the wait follows the direction the
        // stream asks for. The result of the wait is not needed: the loop retries the write and
        // checks the deadline again.
        if (stream.wantsWrite())
            platform::net::waitConnected(m_fd, left);
        else
            platform::net::waitReadable(m_fd, left);
    }
    return 0;
}

// Reads until the stream has nothing more, since TLS may hold decrypted bytes that the socket no
// longer shows as readable. Bytes read before a close or an error stay in the queue.
int CzMsgChannel::receiveTls(platform::net::TlsStream& stream, CzByteQueue& q)
{
    uint8_t buffer[16 * 1024];
    for (;;) {
        platform::net::IoResult r = stream.read(buffer, sizeof buffer);
        if (r.status == platform::net::IoStatus::Done) {
            q.append(buffer, r.bytes);
            continue;
        }
        if (r.status == platform::net::IoStatus::WouldBlock)
            return 0;
        return r.status == platform::net::IoStatus::Closed ? kChannelClosed : kChannelError;
    }
}

int CzMsgChannel::connect(uint32_t addressNetOrder, uint16_t port)
{
    if (isValid())
        return -1;
    CzCliSocket socket;
    if (!socket.Connect(addressNetOrder, port))
        return -1;
    // detach hands the descriptor from the local socket object to the channel, which owns it from
    // here on.
    return registerDescriptor(socket.detach());
}

int CzMsgChannel::nonBlockConnect(uint32_t addressNetOrder, uint16_t port)
{
    if (isValid())
        return -1;
    CzCliSocket socket;
    if (!socket.nonBlockConnect(addressNetOrder, port))
        return -1;
    return registerDescriptor(socket.detach());
}

int CzMsgChannel::nonBlockConnect(const char* hostUtf8, uint16_t port)
{
    uint32_t address = CzSocket::getInetAddr(hostUtf8 ? hostUtf8 : "");
    // This value marks a failed lookup, so the address with all bits set cannot be reached by this
    // overload.
    if (address == 0xFFFFFFFFu)
        return -1;
    return nonBlockConnect(address, port);
}

int CzMsgChannel::isConnected(int timeoutMs)
{
    if (m_fd == -1)
        return -1;
    return platform::net::waitConnected(m_fd, timeoutMs);
}

// Needs a table entry as well as a descriptor, so an object whose entry was removed through
// another object with the same descriptor also reports false.
bool CzMsgChannel::isValid() const
{
    if (m_fd == -1)
        return false;
    if (queue())
        return true;
    NZ_WARN(kChannelLog, "[Waring] Channel Id:[%d] is not valid\n", m_fd);
    return false;
}

bool CzMsgChannel::isClosed()
{
    if (m_fd == -1)
        return true;
    // Inside TLS the peer's close is a record of its own; receive() reports it.
    if (tls())
        return false;
    // A zero-byte receive cannot tell an orderly close from an idle peer: peek.
    return platform::net::peerClosed(m_fd);
}

int CzMsgChannel::send(CzMessage& message, int timeoutMs)
{
    if (!isValid())
        return -1;
    // One encoding buffer per thread, kept between sends: a frame costs no heap
    // once the buffer has grown to the largest frame (a rare huge one is let go).
    thread_local CzByteStream buffer(1024);
    constexpr uint32_t kKeptCapacity = 64 * 1024;
    // Its destructor runs on every return below, the TLS one included. A frame of 65536 bytes
    // keeps the buffer; one byte more replaces it.
    struct Reset {
        CzByteStream& stream;
        ~Reset()
        {
            if (stream.size() > kKeptCapacity)
                stream = CzByteStream(1024);
            stream.clear();
        }
    } reset{buffer};
    CzByteStream& out = buffer;
    out.clear();
    message.encode(out);
    if (auto stream = tls())
        return sendTls(*stream, out.data(), out.size(), timeoutMs);
    // The socket object only borrows the descriptor for the call; detach takes it back, because
    // the channel still owns it.
    CzSocket socket(m_fd);
    size_t sent = 0;
    int r = socket.send(out.data(), out.size(), sent, timeoutMs);
    socket.detach();
    if (r != 0 && kChannelLog.isWarningOn()) {
        std::string name = "?";
        // The name is read from a copy, which leaves the message's own read position alone. The
        // body starts with the class id of its first command, so a frame with several commands is
        // logged under the first.
        CzByteStream peek = message.body.clone();
        peek.setReadPos(0);
        uint32_t classId = 0;
        if (peek.readU32(classId))
            if (const auto* record = NzFoundation::CzClassRegistry::instance().find(classId))
                name = record->name;
        NZ_WARN(kChannelLog,
                "[Warning] CzMsgChannel::send(); send msg[%s] failed, fd:[%d], return:[%d], DataLen:[%d], uSentLen:[%d], timeout:[%d]\n",
                name.c_str(), m_fd, r, static_cast<int>(out.size()), static_cast<int>(sent), timeoutMs);
    }
    return r;
}

int CzMsgChannel::receive(CzMessage& message)
{
    std::shared_ptr<CzByteQueue> q = m_fd == -1 ? nullptr : queue();
    if (!q)
        return -1;
    if (auto stream = tls()) {
        int r = receiveTls(*stream, *q);
        int framed = takeFrame(*q, message);
        // A frame that arrived just before the close is still handed out.
        return framed == kChannelNoData && r != 0 ? r : framed;
    }
    CzSocket socket(m_fd);
    // The amount is measured once and the loop reads no more than that, so a peer that keeps
    // sending cannot hold the caller here.
    size_t waiting = socket.getUnreadDataLength();
    if (waiting > 0) {
        // Through the stack in pieces: a burst of any size costs no heap here
        // (the queue keeps the room it has grown to).
        uint8_t local[kLocalReceiveBuffer];
        for (size_t left = waiting; left > 0;) {
            size_t piece = std::min(left, sizeof local);
            size_t received = 0;
            int r = socket.recv(local, piece, received, 100);
            // Queued before the result is checked, so bytes that came in ahead of a failure are
            // not lost.
            q->append(local, received);
            if (r != 0) {
                socket.detach();
                return r;
            }
            left -= received;
        }
    }
    socket.detach();

    bool badHeader = false;
    int r = takeFrame(*q, message, &badHeader);
    // takeFrame consumes nothing on a bad header and copyFront only copies, so the dump of up to
    // 100 bytes shows the queue as it stands.
    if (badHeader && kChannelLog.isWarningOn()) {
        size_t size = q->size();
        NZ_WARN(kChannelLog, "[Warning] CzMsgChannel::getMsgFromQue(); fd:[%d], extract header error; queue size:%d\n",
                m_fd, static_cast<int>(size));
        uint8_t head[100];
        size_t n = q->copyFront(head, sizeof head);
        std::string dump;
        for (size_t i = 0; i < n; ++i)
            dump += NzFoundation::formatUtf8("[%X]", head[i]);
        NZ_WARN(kChannelLog, "[Warning]: data in Queue: %s\n", dump.c_str());
    }
    // A close is looked for only when no frame was ready and nothing was waiting, so complete
    // frames still queued are handed out first.
    if (r == kChannelNoData && waiting == 0) {
        // An orderly close shows as a readable socket with nothing to read.
        if (platform::net::waitReadable(m_fd, 0)) {
            uint8_t probe[1];
            platform::net::IoResult closed = platform::net::recvSome(m_fd, probe, 1);
            if (closed.status == platform::net::IoStatus::Closed)
                return kChannelClosed;
            if (closed.status == platform::net::IoStatus::Error)
                return kChannelError;
            if (closed.status == platform::net::IoStatus::Done && closed.bytes > 0)
                q->append(probe, closed.bytes); // a byte that arrived meanwhile is kept
        }
    }
    return r;
}

void CzMsgChannel::close()
{
    if (m_fd == -1)
        return;
    ChannelTable& t = table();
    {
        // The lock is held until the descriptor is closed. The system may give the number out
        // again at once, and registerDescriptor has to wait for this lock, so a newcomer's entry
        // cannot be erased here. The lookup also means that of two objects sharing a descriptor
        // only the first closes it.
        CzScopedLock lock(t.lock);
        auto it = t.records.find(m_fd);
        if (it != t.records.end()) {
            t.records.erase(it);
            t.tls.erase(m_fd);
            platform::net::closeSocket(m_fd);
        }
    }
    m_fd = -1;
}

// The result is in the form the connect calls take, with 0xFFFFFFFF for a failed lookup.
uint32_t CzMsgChannel::resolveHost(const NzFoundation::CzString& host)
{
    return CzSocket::getInetAddr(host.utf8());
}

// Formats the address passed in; the channel's own descriptor is not consulted.
NzFoundation::CzString CzMsgChannel::peerAddress(uint32_t addressNetOrder)
{
    return NzFoundation::CzString::fromUtf8View(platform::net::dottedAddress(addressNetOrder));
}

}

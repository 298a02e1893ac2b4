/*
 * Runs a single-threaded poll loop that carries bytes from socket to handler and back. A pass of
 * run() accepts connections, reads and flushes those the poller reports, fires a few due timers,
 * sweeps for missed deadlines and last destroys what was closed. Input goes through readFrom() and
 * takeFrames() to onCommand(). Replies are encoded once, held while a batch is open, and written
 * by writeNow() or, when the socket is full, later by flush(). close() just marks a connection and
 * queues its id, so references to it hold until reapClosed() at the end of the pass.
 */
#include "servers/common/FrameServer.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzClassRegistry.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzMessage.h"
#include "platform/os/FileLimit.h"
#include "platform/os/Net.h"
#include "foundation/core/LogModules.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>

namespace servers {

namespace net = platform::net;

namespace {
constexpr NzFoundation::CzLogCategory kServerLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Servers, NzFoundation::LogModule::FrameServer);
// Words that tell the poller's events apart. Connection ids start at 1 and are shifted by
// kFirstConnectionWord, so the first connection is reported as 17 and cannot be mistaken for the
// listening socket or the waker.
constexpr uint64_t kListenWord = 1;
constexpr uint64_t kWakerWord = 2;
constexpr uint64_t kFirstConnectionWord = 16;
constexpr size_t kReadChunk = 64 * 1024;
// Timers run per pass of the loop. Thousands of tables fire bursts of turn
// timers; the rest wait for the next pass (polled without waiting), so the
// moves that arrived meanwhile are not held behind the whole burst. A server
// player's move with its writes costs some 30 us: eight keep a move that
// arrives during a burst waiting a quarter of a millisecond, not one.
constexpr size_t kTimersPerPass = 8;
// Refusal lines a server writes in one second; a flood of odd input must not
// fill the disk.
constexpr uint32_t kRefusalLinesPerSecond = 20;

// The steady clock does not jump when the wall clock is set, so deadlines, budgets and log
// allowances measured with it stay right.
int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// What a connection of that rate may spend at once.
double workBurst(const FrameLimits& limits, double rate)
{
    // At least two seconds' worth of the rate: with a workBurst of 100, a rate of 300 gives 600,
    // while a rate of 20 still gives 100.
    return std::max<double>(limits.workBurst, 2.0 * rate);
}

// One writer: a plain load and store, no locked instruction.
void bump(std::atomic<uint64_t>& counter)
{
    // Correct while the loop thread is the sole writer: with a second one, two loads could see the
    // same value and an increment would be lost. Other threads just read.
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
}

// m_options is declared before the two line caps in the class and so is initialised first;
// m_connectionLines reads its rates from it.
FrameServer::FrameServer(FrameServerHandler& handler, FrameServerOptions options)
    : m_handler(handler), m_options(std::move(options)),
      m_refusalLines(kRefusalLinesPerSecond, kRefusalLinesPerSecond, steadyMs()),
      m_connectionLines(m_options.connectionLinesPerSecond, m_options.connectionLinesBurst, steadyMs())
{
    m_poller.add(m_waker.fd(), kWakerWord);
    const FrameLimits& limits = m_options.limits;
    uint64_t capacity = limits.maxConnections;
    // Leaves descriptors for the process's other files. With 100 of those, a limit of 1024 gives
    // room for 924 connections; a limit of 150, not above twice 100, is halved to 75 instead. A
    // result of 0 leaves the configured cap as it is.
    if (uint64_t descriptors = platform::os::openFileLimit(); descriptors != 0)
        capacity = std::min(capacity, descriptors > 2ull * limits.otherDescriptors ? descriptors - limits.otherDescriptors
                                                                                  : descriptors / 2);
    m_capacity = std::max<size_t>(1, capacity);
    // Keeps some places for settled connections, but at most half. A capacity of 1000 with 200
    // reserved lets 800 be unsettled; with 900 reserved it still lets 500. The floor of 1 lets a
    // newcomer in even at a capacity of 1.
    m_unsettledCap = std::max<size_t>(1, m_capacity - std::min<size_t>(limits.reservedForSettled, m_capacity / 2));
    if (m_options.fanOutThreads > 0)
        m_fanOut = std::make_unique<FanOutWriter>(m_options.fanOutThreads);
}

// Closes the sockets without calling onClosed(), so the handler does not hear of connections still
// open at this point.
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
    // accept() takes connections until the call fails; on a blocking socket the last call would
    // hang the loop once the backlog is empty.
    net::setNonBlocking(m_listenFd, true);
    // Read back from the socket, because with port 0 the system picks the number.
    m_port = net::localPort(m_listenFd);
    return m_poller.add(m_listenFd, kListenWord);
}

int64_t FrameServer::nowMs() const
{
    return steadyMs();
}

void FrameServer::stop()
{
    // The flag goes up before the wake: the other way round, the loop could wake, still see false
    // and go back to waiting.
    m_stop.store(true);
    m_waker.wake();
}

void FrameServer::run()
{
    std::vector<net::PollEvent> events;
    while (!m_stop.load()) {
        int64_t before = nowMs();
        // Sleeps no longer than until the next sweep, limited to a second, and less if a timer is
        // due before that. A sweep 300 ms away gives a bound of 300, an overdue one gives 0 and so
        // a poll without waiting.
        m_poller.wait(events, m_timers.waitMs(before, static_cast<int>(std::clamp<int64_t>(m_nextSweepMs - before, 0, 1000))));
        for (const net::PollEvent& e : events) {
            if (e.userWord == kListenWord) {
                accept();
                continue;
            }
            if (e.userWord == kWakerWord) {
                m_waker.drain();
                continue;
            }
            // Looked up by id, not by descriptor: ids are not reused, so a late event cannot reach
            // a new connection that was given the same descriptor number.
            auto it = m_connections.find(e.userWord - kFirstConnectionWord);
            if (it == m_connections.end())
                continue;
            FrameConnection& conn = *it->second;
            // A hangup is read like data, so that bytes sent before it are still handled and the
            // read then finds the close.
            if ((e.readable || e.hangup) && !conn.closing) {
                beginBatch();
                readFrom(conn);
                endBatch();
            }
            // closing is tested again because reading may just have closed the connection.
            if (e.writable && !conn.closing)
                flush(conn);
        }
        int64_t now = nowMs();
        // Asks whether a timer is due at the fixed time now, and runs one per batch so that its
        // sends leave before the next timer's work. Timers falling due while these run are
        // measured against a later now in the next pass.
        for (size_t runs = 0; runs < kTimersPerPass && m_timers.waitMs(now, 1) == 0; ++runs) {
            beginBatch();
            m_timers.runDue(now, 1);
            endBatch();
        }
        if (now >= m_nextSweepMs) {
            // A quarter of the shorter deadline, within 50 to 1000 ms: deadlines of 2000 and 10000
            // ms give a sweep every 500 ms, so a late connection overstays by about that much.
            m_nextSweepMs = now + std::clamp<int64_t>(std::min(m_options.limits.frameDeadlineMs, m_options.limits.settleDeadlineMs) / 4, 50, 1000);
            closeLateFrames(now);
            tellLeftOutLines(now);
            if (m_acceptPaused && now >= m_acceptRetryMs)
                resumeAccepting(); // a descriptor may have freed elsewhere
        }
        // What handlers send from onClosed() is batched too. No connection destroyed here is left
        // in the batch's list, as close() takes it out and sends to a closing one are dropped.
        beginBatch();
        reapClosed();
        endBatch();
    }
}

void FrameServer::accept()
{
    // Allows one eviction per failed accept. If the retry fails as well, accepting pauses instead
    // of closing connection after connection; a successful accept allows it again.
    bool evicted = false;
    // A pass takes a quarter of the places of connections without a login
    // at most, then reads what the connections sent: a login that came with
    // its connection is read, and kept, before as many newer ones as there
    // are places have pushed it out. The rest wait in the backlog.
    const size_t most = std::max<size_t>(1, m_unsettledCap / 4);
    for (size_t taken = 0; taken < most; ++taken) {
        uint32_t peerAddress = 0;
        int error = 0;
        int fd = net::acceptTcp(m_listenFd, &peerAddress, &error);
        if (fd < 0) {
            // Any other failure, such as an empty backlog, simply ends the pass.
            if (net::outOfDescriptors(error)) {
                bump(m_stats.acceptFailures);
                // Descriptors ran out before the caps did (other files, another
                // service): a silent connection gives its own up, once per try.
                if (!evicted && closeUnsettled("out of descriptors")) {
                    evicted = true;
                    continue;
                }
                pauseAccepting();
            }
            return;
        }
        evicted = false;
        // A refused connection is accepted first and then closed, which takes it out of the
        // backlog; left there it would keep the listening socket readable.
        if (!admit(peerAddress)) {
            net::closeSocket(fd);
            continue;
        }
        net::setNonBlocking(fd, true);
        auto conn = std::make_unique<FrameConnection>();
        conn->id = m_nextId++;
        conn->fd = fd;
        conn->peerAddress = peerAddress;
        conn->peer = net::dottedAddress(peerAddress) + ", fd " + std::to_string(fd);
        conn->acceptedMs = nowMs();
        conn->workRefillMs = conn->acceptedMs;
        // Starts with a full budget, so the commands of a login are not held against an empty one.
        conn->workCredit = workBurst(m_options.limits, m_options.limits.workPerSecond);
        if (m_tls)
            conn->tls = std::make_unique<net::TlsStream>(m_tls, fd, true);
        // Done before the connection is counted anywhere, so a failure here needs no counts
        // undone.
        if (!m_poller.add(fd, conn->id + kFirstConnectionWord)) {
            net::closeSocket(fd);
            continue;
        }
        ++m_connectionsByAddress[peerAddress];
        m_unsettled.add(conn->id, peerAddress);
        // Logged while conn still owns the object; the next line moves it into the map.
        logConnection(*conn, "accepted (%s)", conn->peer.c_str());
        m_connections.emplace(conn->id, std::move(conn));
    }
}

// Checks the address's own caps first, so an address over them is refused without costing another
// connection its place. Only a server that is full evicts. The count per address falls when a
// connection is reaped, the unsettled count already when it is closed.
bool FrameServer::admit(uint32_t peerAddress)
{
    const char* why = nullptr;
    if (auto it = m_connectionsByAddress.find(peerAddress);
        it != m_connectionsByAddress.end() && it->second >= m_options.limits.maxConnectionsPerAddress)
        why = "too many connections from one address";
    else if (m_unsettled.countFrom(peerAddress) >= m_options.limits.maxUnsettledPerAddress)
        why = "too many connections from one address that have not logged in";
    else if (liveConnections() >= m_capacity || m_unsettled.size() >= m_unsettledCap) {
        // The places kept for players stay theirs: a new connection takes the
        // place of one that has not logged in, from the address that holds
        // the most such, so a flood gives up its own first.
        if (!closeUnsettled("without a login, from the busiest address, closed for a new connection"))
            why = "too many connections";
    }
    if (!why)
        return true;
    bump(m_stats.refusedConnections);
    if (mayLogRefusal())
        NZ_WARN(kServerLog, "[Warning] %s: refused a connection from %s: %s\n", m_options.name.c_str(),
                net::dottedAddress(peerAddress).c_str(), why);
    return false;
}

bool FrameServer::closeUnsettled(const char* why)
{
    // 0 stands for none, which works because ids start at 1.
    uint64_t id = m_unsettled.victim();
    if (id == 0)
        return false;
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return false; // every unsettled connection is open: close() takes it out
    logRefusal(it->second.get(), why);
    close(*it->second, "without a login, made room");
    return true;
}

void FrameServer::pauseAccepting()
{
    // The listening socket would stay readable and the loop spin on a failing
    // accept: stop watching it until a connection closes (or a second passes).
    m_acceptRetryMs = nowMs() + 1000;
    if (m_acceptPaused)
        return;
    // The flag keeps the poller's registration matched: the socket is removed once here and added
    // once by resumeAccepting(), however often either is called.
    m_acceptPaused = true;
    m_poller.remove(m_listenFd);
    // A flood can bring this about again as soon as a connection closes.
    if (mayLogRefusal())
        NZ_WARN(kServerLog, "[Warning] %s: out of descriptors; not accepting until one frees\n", m_options.name.c_str());
}

void FrameServer::resumeAccepting()
{
    if (!m_acceptPaused)
        return;
    m_acceptPaused = false;
    m_poller.add(m_listenFd, kListenWord);
}

// Reads until the socket has no more, handling frames after each chunk, so commands that came
// before the peer's close still reach the handler. For a plain socket, a chunk that does not fill
// the buffer counts as the end and saves a receive call that would find nothing.
void FrameServer::readFrom(FrameConnection& conn)
{
    uint8_t buffer[kReadChunk];
    bool peerClosed = false;
    for (;;) {
        net::IoResult r = receiveSome(conn, buffer, sizeof buffer);
        if (r.status == net::IoStatus::Done) {
            conn.in.append(buffer, r.bytes);
            if (!takeFrames(conn))
                return;
            // TLS may hold decrypted bytes the socket no longer shows: read to the end.
            if (r.bytes < sizeof buffer && !conn.tls)
                break;
            continue;
        }
        // Errors are treated like an orderly close by the peer: either way nothing more can be
        // read.
        if (r.status != net::IoStatus::WouldBlock)
            peerClosed = true;
        break;
    }
    if (conn.tls && !peerClosed && !conn.closing && conn.tls->wantsWrite())
        flush(conn); // the handshake waits to write
    if (peerClosed && !conn.closing)
        close(conn, "closed by peer");
}

// Handles every whole frame buffered; false once the connection is closing.
bool FrameServer::takeFrames(FrameConnection& conn)
{
    // A separate message from the one used for sending: a handler may send a reply while this one
    // still holds unread commands of the same frame.
    NzMessaging::CzMessage& message = m_inMessage;
    bool tookOne = false;
    while (!conn.closing) {
        uint8_t header[NzMessaging::CzMessage::kHeaderSize];
        // Looks at the header without consuming it, so a frame that announces too much is refused
        // at once and not after its bytes have been buffered. The length is little-endian in bytes
        // 2 to 5: 00 10 00 00 means 4096 bytes after the header. A short header or another first
        // byte is left for takeFrame() to judge.
        if (conn.in.copyFront(header, sizeof header) == sizeof header && header[0] == NzMessaging::CzMessage::kMagic) {
            size_t announced = NzMessaging::CzMessage::kHeaderSize + (uint32_t(header[2]) | (uint32_t(header[3]) << 8) |
                                                                      (uint32_t(header[4]) << 16) | (uint32_t(header[5]) << 24));
            if (announced > m_options.limits.maxInputBytes) {
                logRefusal(&conn, "frame larger than this server takes");
                close(conn, "frame too large");
                return false;
            }
        }
        int r = NzMessaging::takeFrame(conn.in, message);
        // The rest of the frame has not arrived; what is there stays in conn.in for the next read.
        if (r == NzMessaging::kChannelNoData)
            break;
        if (r != NzMessaging::kChannelOk) {
            logRefusal(&conn, "broken frame");
            close(conn, "broken frame");
            return false;
        }
        tookOne = true;
        bump(m_stats.framesIn);
        int64_t now = nowMs();
        // The count runs in windows of a second, a new one opening with the first frame that comes
        // a second or more after the last began. With a limit of 200, the 201st frame in a window
        // closes the connection.
        if (now - conn.windowStartMs >= 1000) {
            conn.windowStartMs = now;
            conn.framesInWindow = 0;
        }
        if (++conn.framesInWindow > (conn.maxFramesPerSecond ? conn.maxFramesPerSecond : m_options.maxFramesPerSecond)) {
            logRefusal(&conn, "too many frames");
            close(conn, "flood");
            return false;
        }
        while (!conn.closing) {
            // Checked before decoding. When it fails, the rest of the frame is dropped, even if
            // the connection stays open.
            if (!knownCommandAhead(conn, message))
                break;
            NzMessaging::CzCommandPtr command = message.takeCommand();
            if (!command) {
                // No command at the end of a body that had bytes is the normal end of a frame.
                // Unread bytes, or a body that was empty from the start, are refused: a 40-byte
                // body read to 40 passes, one stuck at 24 does not.
                if (message.body.readPos() < message.body.size() || message.body.size() == 0) {
                    logRefusal(&conn, "unreadable command");
                    if (!conn.settled)
                        close(conn, "unreadable command before login");
                }
                break;
            }
            // Paid before the handler runs, so the command that breaks the budget is not carried
            // out.
            if (!charge(conn, 1))
                break;
            // The handler may close the connection; the object stays valid until the pass ends,
            // and both loops test closing before going on.
            m_handler.onCommand(conn, *command, message.userId);
        }
    }
    if (conn.closing)
        return false;
    // What remains is the start of an unfinished frame. If a whole frame was taken before it, its
    // clock starts now; if not, the old clock runs on, so a client sending a byte at a time cannot
    // put off the deadline.
    size_t buffered = conn.in.size();
    if (buffered > m_options.limits.maxInputBytes) {
        logRefusal(&conn, "too much input buffered");
        close(conn, "input over its cap");
        return false;
    }
    // The clock of a frame in progress starts with its first bytes.
    if (buffered == 0)
        conn.frameStartMs = 0;
    else if (tookOne || conn.frameStartMs == 0)
        conn.frameStartMs = nowMs();
    return true;
}

bool FrameServer::knownCommandAhead(FrameConnection& conn, const NzMessaging::CzMessage& message)
{
    if (message.body.remaining() < 4)
        return true; // the end of the body, or a stub the decoder refuses
    const uint8_t* at = message.body.data() + message.body.readPos();
    // Peeks at the little-endian class id without moving the read position, as takeCommand() reads
    // it again: 34 12 00 00 is 0x1234.
    uint32_t classId = uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
    const NzFoundation::CzRuntimeClass* record = NzFoundation::CzClassRegistry::instance().find(classId);
    // A registered class without a pool counts as unknown. The acquire load makes visible what was
    // written before the pool was published.
    if (record && record->pool.load(std::memory_order_acquire))
        return true;
    logRefusal(&conn, "command of a class this server does not know");
    if (!conn.settled)
        close(conn, "unknown command before login");
    return false;
}

// A budget that refills with time. At a rate of 100 a second, 250 ms give back 25 units, never
// above the burst. Spending down to exactly 0 is allowed; below it the connection is closed. A
// connection's own rate of 0 means the server's default.
bool FrameServer::charge(FrameConnection& conn, uint32_t units)
{
    if (conn.closing)
        return false;
    const double rate = conn.workPerSecond ? conn.workPerSecond : m_options.limits.workPerSecond;
    const double burst = workBurst(m_options.limits, rate);
    int64_t now = nowMs();
    if (now > conn.workRefillMs) {
        conn.workCredit = std::min(burst, conn.workCredit + double(now - conn.workRefillMs) * rate / 1000.0);
        conn.workRefillMs = now;
    }
    conn.workCredit -= units;
    if (conn.workCredit >= 0)
        return true;
    logRefusal(&conn, "asks for more work than its budget");
    close(conn, "over its work budget");
    return false;
}

// Safe to repeat. The id may already be out of m_unsettled, through keepPlace() or close(), so
// remove() gets called for ids that are no longer there.
void FrameServer::settle(FrameConnection& conn)
{
    if (conn.settled)
        return;
    conn.settled = true;
    conn.placeKept = false;
    m_unsettled.remove(conn.id, conn.peerAddress);
}

void FrameServer::keepPlace(FrameConnection& conn, bool kept)
{
    // Passing over an unchanged value keeps the id from being added twice, and passing over a
    // closing connection keeps a closed one from coming back as a candidate for eviction.
    if (conn.settled || conn.closing || conn.placeKept == kept)
        return;
    conn.placeKept = kept;
    // A kept connection also stops counting towards m_unsettledCap, but still takes one of the
    // m_capacity places.
    if (kept)
        m_unsettled.remove(conn.id, conn.peerAddress);
    else
        m_unsettled.add(conn.id, conn.peerAddress);
}

void FrameServer::closeLateFrames(int64_t now)
{
    const FrameLimits& limits = m_options.limits;
    // close() does not erase from m_connections, which is what allows calling it inside this loop.
    for (auto& [id, conn] : m_connections) {
        if (conn->closing)
            continue;
        // A start of 0 means no frame is in progress, so a client idle between frames is not late.
        if (conn->frameStartMs != 0 && now - conn->frameStartMs > limits.frameDeadlineMs) {
            logRefusal(conn.get(), "frame not finished in time");
            close(*conn, "frame too slow");
        } else if (conn->tls && !conn->tls->handshakeDone() && now - conn->acceptedMs > limits.frameDeadlineMs) {
            logRefusal(conn.get(), "TLS handshake not finished in time");
            close(*conn, "handshake too slow");
        } else if (!conn->settled && now - conn->acceptedMs > limits.settleDeadlineMs) {
            logRefusal(conn.get(), "neither logged in nor joined in time");
            close(*conn, "no login");
        }
    }
}

// The result stays in m_outBytes until the next call, so a caller has to write it or copy it with
// keep() before anything else is encoded.
void FrameServer::encode(NzMessaging::CzCommand& command)
{
    NzMessaging::CzMessage& message = m_outMessage;
    message.reset();
    message.setCommand(command);
    m_outBytes.clear();
    message.encode(m_outBytes);
}

void FrameServer::send(FrameConnection& conn, NzMessaging::CzCommand& command)
{
    if (conn.closing)
        return;
    encode(command);
    if (m_batching)
        hold(conn, keep(m_outBytes.data(), m_outBytes.size()), m_outBytes.size());
    else
        sendEncoded(conn, m_outBytes.data(), m_outBytes.size());
}

void FrameServer::sendToMany(std::span<FrameConnection* const> to, NzMessaging::CzCommand& command)
{
    if (to.empty())
        return;
    encode(command);
    // Stays valid throughout: nothing below encodes again, and close() does not call the handler.
    const uint8_t* data = m_outBytes.data();
    size_t length = m_outBytes.size();
    if (!m_fanOut) {
        if (m_batching) {
            // One copy serves all receivers; their pieces share its offset.
            uint32_t offset = keep(data, length);
            for (FrameConnection* conn : to)
                if (conn && !conn->closing)
                    hold(*conn, offset, length);
            return;
        }
        for (FrameConnection* conn : to)
            if (conn && !conn->closing)
                sendEncoded(*conn, data, length);
        return;
    }
    // Connections with nothing queued or held take the bytes straight from
    // the helpers; the rest (a queue to keep in order, TLS) are written here
    // as usual.
    m_fanConns.clear();
    m_fanFds.clear();
    uint32_t kept = FrameConnection::kNoPiece;
    for (FrameConnection* conn : to) {
        if (!conn || conn->closing)
            continue;
        // These are written at once even during a batch. Nothing older waits for them, so the
        // order of their frames holds.
        if (conn->pendingOut() == 0 && conn->heldFirst == FrameConnection::kNoPiece && !conn->tls) {
            m_fanConns.push_back(conn);
            m_fanFds.push_back(conn->fd);
        } else if (m_batching) {
            // Copied into the batch when the first receiver needs it, and not at all if the
            // helpers can serve everyone.
            if (kept == FrameConnection::kNoPiece)
                kept = keep(data, length);
            hold(*conn, kept, length);
        } else {
            sendEncoded(*conn, data, length);
        }
    }
    m_fanOutcomes.resize(m_fanFds.size());
    // Outcome i belongs to descriptor i, and so to m_fanConns[i]; the three lists have to stay in
    // step.
    m_fanOut->write(m_fanFds, data, length, m_fanOutcomes);
    for (size_t i = 0; i < m_fanConns.size(); ++i) {
        FrameConnection& conn = *m_fanConns[i];
        const FanOutWriter::Outcome& outcome = m_fanOutcomes[i];
        if (outcome.failed) {
            close(conn, "send failed");
            continue;
        }
        bump(m_stats.framesOut);
        bump(m_stats.socketWrites);
        // The socket took part of the frame: of 900 bytes with 600 sent, the last 300 are queued,
        // and flush() has the poller report when there is room again.
        if (outcome.sent < length) {
            conn.out.insert(conn.out.end(), data + outcome.sent, data + length);
            flush(conn);
        }
    }
}

bool FrameServer::roomFor(FrameConnection& conn, size_t length)
{
    // Counts held bytes as well as queued ones, so a long batch cannot slip past the cap.
    // framesOut goes up here, once per frame and receiver, and not again when held frames are
    // written.
    if (conn.pendingOut() + conn.heldBytes + length > FrameConnection::kMaxPendingOut) {
        logRefusal(&conn, "client does not read its messages");
        close(conn, "too slow");
        return false;
    }
    bump(m_stats.framesOut);
    return true;
}

void FrameServer::sendEncoded(FrameConnection& conn, const uint8_t* data, size_t length)
{
    if (roomFor(conn, length))
        writeNow(conn, data, length);
}

void FrameServer::writeNow(FrameConnection& conn, const uint8_t* data, size_t length)
{
    size_t taken = 0;
    // With bytes already queued, writing directly would overtake them and break the stream. Before
    // the TLS handshake is done the frame is queued as well, and flush() moves the handshake on.
    if (conn.pendingOut() == 0 && (!conn.tls || conn.tls->handshakeDone())) {
        // Nothing queued: straight from the shared encoding, so a connection's
        // own buffer grows only while its socket is full (a big frame now and
        // then would otherwise keep its size there for good).
        while (taken < length) {
            net::IoResult r = sendSome(conn, data + taken, length - taken);
            if (r.status == net::IoStatus::Done) {
                bump(m_stats.socketWrites);
                taken += r.bytes;
                continue;
            }
            if (r.status == net::IoStatus::WouldBlock)
                break;
            close(conn, "send failed");
            return;
        }
        if (taken == length)
            return;
    }
    // Queues just what the socket did not take; repeating the first taken bytes would corrupt the
    // stream.
    conn.out.insert(conn.out.end(), data + taken, data + length);
    flush(conn);
}

uint32_t FrameServer::keep(const uint8_t* data, size_t length)
{
    // An offset, not a pointer: m_heldBytes may move in memory as it grows.
    auto offset = static_cast<uint32_t>(m_heldBytes.size());
    m_heldBytes.insert(m_heldBytes.end(), data, data + length);
    return offset;
}

void FrameServer::hold(FrameConnection& conn, uint32_t offset, size_t length)
{
    if (!roomFor(conn, length))
        return;
    auto piece = static_cast<uint32_t>(m_heldPieces.size());
    m_heldPieces.push_back({offset, static_cast<uint32_t>(length), FrameConnection::kNoPiece});
    // The first piece puts the connection on the list, later ones are chained by index. If A gets
    // pieces 0 and 2 and B gets 1, A starts at 0, piece 0 points to 2, and A is listed once.
    if (conn.heldFirst == FrameConnection::kNoPiece) {
        conn.heldFirst = piece;
        m_heldConns.push_back(&conn);
    } else {
        m_heldPieces[conn.heldLast].next = piece;
    }
    conn.heldLast = piece;
    conn.heldBytes += length;
}

// Needs at least one held piece. A single one is written straight from the batch; several are
// copied into one row in the order they were sent, so they go out in one write.
void FrameServer::writeHeld(FrameConnection& conn)
{
    const HeldPiece& first = m_heldPieces[conn.heldFirst];
    const uint8_t* data = m_heldBytes.data() + first.offset;
    size_t length = first.length;
    if (first.next != FrameConnection::kNoPiece) {
        m_gathered.clear();
        for (uint32_t p = conn.heldFirst; p != FrameConnection::kNoPiece; p = m_heldPieces[p].next)
            m_gathered.insert(m_gathered.end(), m_heldBytes.begin() + m_heldPieces[p].offset,
                              m_heldBytes.begin() + m_heldPieces[p].offset + m_heldPieces[p].length);
        data = m_gathered.data();
        length = m_gathered.size();
    }
    // Cleared before writing: a failed write calls close(), which would otherwise find the pieces
    // still held and write them again.
    conn.heldFirst = conn.heldLast = FrameConnection::kNoPiece;
    conn.heldBytes = 0;
    writeNow(conn, data, length);
}

void FrameServer::endBatch()
{
    m_batching = false;
    // A connection closed meanwhile has written its pieces and left the list.
    for (size_t i = 0; i < m_heldConns.size(); ++i)
        if (m_heldConns[i]->heldFirst != FrameConnection::kNoPiece)
            writeHeld(*m_heldConns[i]);
    // Piece indexes and offsets are meaningless from here on. Clearing the vectors keeps their
    // memory for the next batch.
    m_heldConns.clear();
    m_heldPieces.clear();
    m_heldBytes.clear();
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
    // A TLS error is just logged here; readFrom() closes the connection when it sees the status.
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
    // Moves the handshake one step. If it has to wait for the peer, the queue stays untouched and
    // the loop below is skipped.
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
            bump(m_stats.socketWrites);
            // Advances an index instead of erasing from the front, which would shift the remaining
            // bytes after each write.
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
        // Shifts the unsent bytes down once more than 65536 sent ones lie before them: with 70000
        // of 100000 sent, 30000 move to the front. Below that, the space is reclaimed when the
        // queue empties.
        conn.out.erase(conn.out.begin(), conn.out.begin() + static_cast<std::ptrdiff_t>(conn.outHead));
        conn.outHead = 0;
    }
    bool want = conn.pendingOut() > 0 || (conn.tls && conn.tls->wantsWrite());
    if (conn.tls && !conn.tls->handshakeDone() && !conn.tls->wantsWrite())
        want = false; // the handshake waits to read; replies go out once it is done
    // The poller is told just when the wish changes. Watching for room with nothing to write would
    // wake the loop again and again.
    if (want != conn.wantWrite) {
        conn.wantWrite = want;
        m_poller.modify(conn.fd, conn.id + kFirstConnectionWord, want);
    }
}

void FrameServer::close(FrameConnection& conn, const char* why)
{
    if (conn.closing)
        return;
    if (conn.heldFirst != FrameConnection::kNoPiece) {
        // What the batch holds for it was sent before the close, as a send
        // outside a batch would have been (a notice that it is off the server).
        std::erase(m_heldConns, &conn);
        writeHeld(conn);
        if (conn.closing)
            return; // the write failed and closed it
    }
    // Set before the steps below, so a further close() returns at once and the id is queued a
    // single time.
    conn.closing = true;
    m_unsettled.remove(conn.id, conn.peerAddress);
    logConnection(conn, "closed (%s)", why);
    // Taken out of the poller before the socket is closed, since the system may give the
    // descriptor number to the next connection.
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
        // Swapped out because onClosed() may close others, which appends to m_closed during this
        // loop; the outer loop picks those up.
        closed.swap(m_closed);
        for (uint64_t id : closed) {
            auto it = m_connections.find(id);
            if (it == m_connections.end())
                continue;
            // Told before settle() changes the flag, so the handler can still see whether the
            // connection had logged in.
            m_handler.onClosed(*it->second);
            settle(*it->second); // no longer counted among those not logged in
            auto counted = m_connectionsByAddress.find(it->second->peerAddress);
            // Entries that reach zero are erased; otherwise the map would grow with each new
            // address that ever connected.
            if (counted != m_connectionsByAddress.end() && --counted->second == 0)
                m_connectionsByAddress.erase(counted);
            m_connections.erase(it);
            resumeAccepting();
        }
    }
}

FrameServerStats FrameServer::stats() const
{
    // Filled by position, so the order has to match the fields of FrameServerStats. The counters
    // are loaded one by one and need not belong to the same instant.
    return {m_stats.framesIn.load(std::memory_order_relaxed), m_stats.framesOut.load(std::memory_order_relaxed),
            m_stats.acceptFailures.load(std::memory_order_relaxed),
            m_stats.refusedConnections.load(std::memory_order_relaxed),
            m_stats.refusalsNotLogged.load(std::memory_order_relaxed),
            m_stats.connectionLinesNotLogged.load(std::memory_order_relaxed),
            m_stats.socketWrites.load(std::memory_order_relaxed)};
}

TimerQueue::TimerId FrameServer::schedule(uint32_t delayMs, TimerQueue::Callback callback)
{
    return m_timers.schedule(nowMs() + delayMs, std::move(callback));
}

void FrameServer::logRefusal(const FrameConnection* conn, const char* what)
{
    if (!mayLogRefusal())
        return;
    // Without a connection the line shows id 0, which no connection has.
    NZ_WARN(kServerLog, "[Warning] %s: refused from connection %llu (user %u): %s\n", m_options.name.c_str(),
            static_cast<unsigned long long>(conn ? conn->id : 0), conn ? conn->userId : 0, what);
}

bool FrameServer::mayLogRefusal()
{
    int64_t now = nowMs();
    // Summaries that are due come first, so they stand in the log before the newer line.
    tellLeftOutLines(now);
    if (m_refusalLines.take(now))
        return true;
    bump(m_stats.refusalsNotLogged);
    return false;
}

void FrameServer::logConnection(const FrameConnection& conn, const char* format, ...)
{
    // Lines that are switched off use up no allowance and are not counted as left out.
    if (m_options.quiet || !kServerLog.isTraceOn())
        return;
    int64_t now = nowMs();
    tellLeftOutLines(now);
    if (!m_connectionLines.take(now)) {
        bump(m_stats.connectionLinesNotLogged);
        return;
    }
    char what[256];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 255 characters and a terminator.
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    NzFoundation::CzLog::instance().print(kServerLog, "%s: connection %llu %s\n", m_options.name.c_str(),
                                          static_cast<unsigned long long>(conn.id), what);
}

void FrameServer::tellLeftOutLines(int64_t now)
{
    // leftOut() gives a count when a summary is due and 0 otherwise. The sweep in run() calls this
    // too, so the last count of a flood is written even if no further line follows.
    if (uint64_t refusals = m_refusalLines.leftOut(now))
        NZ_WARN(kServerLog, "[Warning] %s: %llu more refusals not logged\n", m_options.name.c_str(),
                static_cast<unsigned long long>(refusals));
    if (uint64_t lines = m_connectionLines.leftOut(now))
        NZ_TRACE(kServerLog, "%s: %llu more connection lines not logged\n", m_options.name.c_str(),
                 static_cast<unsigned long long>(lines));
}

}

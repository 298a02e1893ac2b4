#pragma once
// A TCP server of message frames on one loop thread: accepts connections,
// splits what arrives into frames and commands with the foundation's codecs,
// buffers what it sends, closes broken, flooding or too slow clients, and runs
// timers. What the commands mean is the handler's business.

#include "servers/common/FanOutWriter.h"
#include "servers/common/FrameConnection.h"
#include "servers/common/FrameLimits.h"
#include "servers/common/LogLineCap.h"
#include "servers/common/TimerQueue.h"
#include "servers/common/UnsettledConnections.h"

#include "foundation/messaging/CzCommand.h"
#include "foundation/messaging/CzMessage.h"
#include "platform/os/Poller.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace servers {

class FrameServerHandler {
public:
    virtual ~FrameServerHandler() = default;
    // One command of a frame; headerUserId is the frame's claim, not to be trusted.
    virtual void onCommand(FrameConnection& conn, NzMessaging::CzCommand& command, uint32_t headerUserId) = 0;
    // The connection is gone (called outside any handler call of the same loop pass).
    virtual void onClosed(FrameConnection& conn) = 0;
};

struct FrameServerOptions {
    std::string name = "server"; // prefix of the log lines
    uint32_t maxFramesPerSecond = 200;
    bool quiet = false;          // no per-connection log lines
    FrameLimits limits;
    // Threads that help write one notice to many connections (sendToMany);
    // 0: the loop thread writes alone.
    unsigned fanOutThreads = 0;
    // Per-connection log lines (accepted, closed) a second, and how many may
    // come at once: a quiet server logs each connection; a flood of them
    // writes this many, and a line a second that tells how many it left out.
    uint32_t connectionLinesPerSecond = 50;
    uint32_t connectionLinesBurst = 500;
};

// What a server has done since it started.
struct FrameServerStats {
    uint64_t framesIn = 0;
    uint64_t framesOut = 0;
    uint64_t acceptFailures = 0;    // accept calls that failed for want of descriptors
    uint64_t refusedConnections = 0; // over a connection cap
    uint64_t refusalsNotLogged = 0;  // refusal lines left out of a flood
    uint64_t connectionLinesNotLogged = 0; // per-connection lines left out of a flood
    uint64_t socketWrites = 0;       // writes to client sockets (frames sent together count once)
};

class FrameServer {
public:
    FrameServer(FrameServerHandler& handler, FrameServerOptions options);
    ~FrameServer();
    FrameServer(const FrameServer&) = delete;
    FrameServer& operator=(const FrameServer&) = delete;

    // Binds address:port (port 0 picks one); false when it cannot.
    bool listen(const std::string& bindAddress, uint16_t port);
    // Every connection accepted from now on speaks TLS with this context.
    void useTls(std::shared_ptr<platform::net::TlsContext> context) { m_tls = std::move(context); }
    uint16_t port() const { return m_port; }
    // Runs until stop(); stop() may be called from another thread or a signal handler.
    void run();
    void stop();

    void send(FrameConnection& conn, NzMessaging::CzCommand& command);
    // One command to many connections (a room's presence notice): encoded
    // once, the same bytes written to each socket straight from that encoding.
    // A closed or closing connection in the list is passed over.
    void sendToMany(std::span<FrameConnection* const> to, NzMessaging::CzCommand& command);
    void sendNotice(FrameConnection& conn, uint32_t code);
    // Closes at once; the handler hears of it at the end of the loop pass.
    void close(FrameConnection& conn, const char* why);
    // At most a few lines a second; the rest are counted and summed up.
    void logRefusal(const FrameConnection* conn, const char* what);
    // A line about the connection ("<name>: connection <id> <what>"), unless
    // the server is quiet; in a flood of them, only as many as
    // connectionLinesPerSecond allows, the rest counted and summed up.
    void logConnection(const FrameConnection& conn, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The connection has logged in or joined: the deadline of new
    // connections no longer applies, nor the cap on them per address.
    void settle(FrameConnection& conn);
    // The connection's login has been sent and waits for its check: the
    // connection is no longer closed to make room for a new one (kept), or
    // is again once the login has failed (not kept). Its deadline holds.
    void keepPlace(FrameConnection& conn, bool kept);
    // Charges work beyond the one unit every command costs (a database
    // look-up). False, and the connection closed, once it is over budget.
    bool charge(FrameConnection& conn, uint32_t units);

    TimerQueue::TimerId schedule(uint32_t delayMs, TimerQueue::Callback callback);
    void cancel(TimerQueue::TimerId id) { m_timers.cancel(id); }
    int64_t nowMs() const;
    size_t connectionCount() const { return m_connections.size(); }
    // Any thread.
    FrameServerStats stats() const;

private:
    void accept();
    bool admit(uint32_t peerAddress);
    // Closes a connection that has not logged in or joined, nor waits for
    // its login's check: the oldest of the address that holds the most of
    // them. False when there is none.
    bool closeUnsettled(const char* why);
    // Connections not closed yet.
    size_t liveConnections() const { return m_connections.size() - m_closed.size(); }
    void pauseAccepting();
    void resumeAccepting();
    void readFrom(FrameConnection& conn);
    bool takeFrames(FrameConnection& conn);
    void closeLateFrames(int64_t now);
    // False (and closing) when the command is of a class this process does
    // not know: before login that ends the connection, after it is ignored.
    bool knownCommandAhead(FrameConnection& conn, const NzMessaging::CzMessage& message);
    // False once the refusal lines' allowance is spent (and counts it).
    bool mayLogRefusal();
    // Writes the summaries of the lines left out that are due.
    void tellLeftOutLines(int64_t now);
    void flush(FrameConnection& conn);
    // The command's frame into m_outBytes (header user id 0).
    void encode(NzMessaging::CzCommand& command);
    // False, and the connection closed, when it cannot take length more bytes.
    bool roomFor(FrameConnection& conn, size_t length);
    void sendEncoded(FrameConnection& conn, const uint8_t* data, size_t length);
    // Writes at once what nothing queued holds back; the rest waits in conn.out.
    void writeNow(FrameConnection& conn, const uint8_t* data, size_t length);

    // Sends made while a batch is open (handling what one connection sent,
    // one timer) are held and written when it closes, one write per
    // connection: a move's notices to a player leave together, not one
    // system call and one packet each.
    void beginBatch() { m_batching = true; }
    void endBatch();
    // A copy of the bytes for the batch; its offset there.
    uint32_t keep(const uint8_t* data, size_t length);
    void hold(FrameConnection& conn, uint32_t offset, size_t length);
    // Writes what the batch holds for the connection.
    void writeHeld(FrameConnection& conn);
    void reapClosed();
    platform::net::IoResult receiveSome(FrameConnection& conn, uint8_t* buffer, size_t length);
    platform::net::IoResult sendSome(FrameConnection& conn, const uint8_t* data, size_t length);

    FrameServerHandler& m_handler;
    FrameServerOptions m_options;
    platform::net::Poller m_poller;
    platform::net::Waker m_waker;
    int m_listenFd = -1;
    std::shared_ptr<platform::net::TlsContext> m_tls;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    TimerQueue m_timers;
    uint64_t m_nextId = 1;
    std::unordered_map<uint64_t, std::unique_ptr<FrameConnection>> m_connections;
    std::unordered_map<uint32_t, uint32_t> m_connectionsByAddress;
    // The open connections not settled yet, but for those whose login waits
    // for its check: those that may be closed to make room.
    UnsettledConnections m_unsettled;
    // Connections this server can hold (its cap, or what the open-files limit
    // leaves), and how many of them may be unsettled.
    size_t m_capacity = 0;
    size_t m_unsettledCap = 0;
    std::vector<uint64_t> m_closed;
    // Out of descriptors: the listening socket is not watched until one frees.
    bool m_acceptPaused = false;
    int64_t m_acceptRetryMs = 0;
    int64_t m_nextSweepMs = 0;
    // Reused for every frame, so the hot path allocates nothing.
    NzMessaging::CzMessage m_inMessage;
    NzMessaging::CzMessage m_outMessage;
    NzFoundation::CzByteStream m_outBytes{512};
    // The open batch: its bytes, its pieces (chained per connection) and the
    // connections that have some, in the order they got their first.
    struct HeldPiece {
        uint32_t offset;
        uint32_t length;
        uint32_t next;
    };
    bool m_batching = false;
    std::vector<uint8_t> m_heldBytes;
    std::vector<HeldPiece> m_heldPieces;
    std::vector<FrameConnection*> m_heldConns;
    std::vector<uint8_t> m_gathered; // one connection's pieces in a row
    // Writing one frame to many connections, and its lists (kept for reuse).
    std::unique_ptr<FanOutWriter> m_fanOut;
    std::vector<FrameConnection*> m_fanConns;
    std::vector<int> m_fanFds;
    std::vector<FanOutWriter::Outcome> m_fanOutcomes;
    // The log lines of refusals, and those of connections.
    LogLineCap m_refusalLines;
    LogLineCap m_connectionLines;
    // Written by the loop thread only, read by any.
    struct Counters {
        std::atomic<uint64_t> framesIn{0}, framesOut{0}, acceptFailures{0}, refusedConnections{0}, refusalsNotLogged{0},
            connectionLinesNotLogged{0}, socketWrites{0};
    } m_stats;
};

}

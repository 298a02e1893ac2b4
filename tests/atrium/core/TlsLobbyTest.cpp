// The lobby core's connection when the configuration asks for TLS: it logs
// in through a TLS server whose certificate its CA file verifies, and never
// connects to one it cannot verify.

#include "atrium/commands/LobbyCommands.h"
#include "atrium/core/CuScriptedLobby.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzByteQueue.h"
#include "platform/os/Net.h"
#include "platform/os/TlsStream.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using NzFoundation::CzString;
namespace net = platform::net;

namespace {

// Accepts TLS connections and answers every CmLogin with CmLoginOp for user 42.
class TlsLoginServer {
public:
    // Port 0 lets the system pick a free port, which is read back with localPort() for the client
    // to use. The thread starts last because run() uses the context and the listener as soon as it
    // begins.
    TlsLoginServer(const std::string& cert, const std::string& key)
    {
        std::string error;
        m_context = net::TlsContext::server(cert, key, error);
        m_listener = net::listenTcp(net::loopbackAddress(), 0);
        // A connection that was waiting can be gone again by the time it is accepted. On a
        // non-blocking listener the accept then fails at once, so run() gets back to testing
        // m_stop.
        net::setNonBlocking(m_listener, true);
        m_port = net::localPort(m_listener);
        m_thread = std::thread([this] { run(); });
    }
    // The order matters: the flag lets the loops in run() and serve() end, the join waits for
    // that, and only then is the listener closed, because the thread may use it until the join
    // returns. Destroying m_thread while it is still joinable would end the process.
    ~TlsLoginServer()
    {
        m_stop = true;
        m_thread.join();
        net::closeSocket(m_listener);
    }
    uint16_t port() const { return m_port; }
    int logins() const { return m_logins.load(); }

private:
    // Connections are served one after another on a single thread, so a client that stays
    // connected keeps the next one waiting. The wait on the listener is bounded so that m_stop is
    // looked at even when nobody connects.
    void run()
    {
        while (!m_stop) {
            if (!net::waitReadable(m_listener, 20))
                continue;
            int fd = net::acceptTcp(m_listener);
            if (fd < 0)
                continue;
            net::setNonBlocking(fd, true);
            serve(fd);
            net::closeSocket(fd);
        }
    }
    void serve(int fd)
    {
        net::TlsStream tls(m_context, fd, true);
        // Starting as WouldBlock matters when m_stop is set before the first handshake call: the
        // loop body never runs, and the status test below still returns because the value is not
        // Done.
        net::IoResult r{net::IoStatus::WouldBlock, 0, 0};
        while (!m_stop && (r = tls.handshake()).status == net::IoStatus::WouldBlock)
            net::waitReadable(fd, 20);
        if (r.status != net::IoStatus::Done)
            return; // a client that would not trust us
        // The queue lives as long as the connection because a read can end in the middle of a
        // frame. The bytes stay here until later reads complete it.
        NzMessaging::CzByteQueue queue;
        uint8_t buffer[4096];
        while (!m_stop) {
            net::IoResult got = tls.read(buffer, sizeof buffer);
            if (got.status == net::IoStatus::Closed || got.status == net::IoStatus::Error)
                return;
            if (got.status == net::IoStatus::WouldBlock) {
                net::waitReadable(fd, 20);
                continue;
            }
            queue.append(buffer, got.bytes);
            NzMessaging::CzMessage frame;
            // One read can bring several frames, and a frame can hold several commands, so both
            // are drained before the next read. Commands other than CmLogin are dropped without an
            // answer.
            while (NzMessaging::takeFrame(queue, frame) == 0)
                while (NzMessaging::CzCommandPtr command = frame.takeCommand())
                    if (auto* login = dynamic_cast<CmLogin*>(command.get())) {
                        ++m_logins;
                        CmLoginOp ok;
                        ok.userId = 42;
                        // The answer carries the id of the request it belongs to.
                        ok.sourceId = login->requestId;
                        NzMessaging::CzMessage out;
                        out.setCommand(ok);
                        NzFoundation::CzByteStream bytes(0);
                        out.encode(bytes);
                        // A write may take only part of the bytes, so the loop goes on from where
                        // the last one stopped. With 100 bytes and a first write of 60, the second
                        // offers the 40 bytes from offset 60.
                        for (size_t sent = 0; sent < bytes.size();) {
                            net::IoResult w = tls.write(bytes.data() + sent, bytes.size() - sent);
                            if (w.status == net::IoStatus::Done)
                                sent += w.bytes;
                            else if (w.status == net::IoStatus::WouldBlock)
                                net::waitReadable(fd, 5);
                            else
                                return;
                        }
                    }
        }
    }

    std::shared_ptr<net::TlsContext> m_context;
    int m_listener = -1;
    uint16_t m_port = 0;
    // Set by the test's thread and read by the server's thread, hence atomic, as is the login
    // count, which goes the other way.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_logins{0};
    std::thread m_thread;
};

}

TEST(TlsLobby, TheCoreLogsInOverVerifiedTlsOnly)
{
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    testsupport::TempFolder dir;
    std::string error;
    ASSERT_TRUE(net::writeTestCertificates(dir.file("ca.pem"), dir.file("server.pem"), dir.file("server.key"),
                                           "127.0.0.1", error))
        << error;
    ASSERT_TRUE(net::writeTestCertificates(dir.file("other-ca.pem"), dir.file("o.pem"), dir.file("o.key"),
                                           "127.0.0.1", error))
        << error;
    // Declared before the lobbies, so it is destroyed after them and is still answering while they
    // shut down.
    TlsLoginServer server(dir.file("server.pem"), dir.file("server.key"));

    NzFoundation::AtriumConfig config;
    config.serverIp = CzString(u"127.0.0.1");
    config.serverPort = server.port();
    config.serverTls = true;

    config.caFile = dir.file("other-ca.pem");
    {
        // The inner scope ends this lobby before the next one starts. The server handles one
        // connection at a time, so one left open here could hold up the second lobby.
        CuScriptedLobby untrusting(config, std::string());
        EXPECT_FALSE(untrusting.waitConnected(1500)) << "a server the CA file does not vouch for";
    }
    config.caFile = dir.file("ca.pem");
    CuScriptedLobby lobby(config, std::string());
    ASSERT_TRUE(lobby.waitConnected(10000));
    ASSERT_TRUE(lobby.login("demo", "secret", 1, 10000));
    EXPECT_EQ(lobby.ownUserId(), 42u);
    // The server counts logins from both lobbies, so exactly one also shows that no login came
    // through from the lobby with the other CA file.
    EXPECT_EQ(server.logins(), 1);
}

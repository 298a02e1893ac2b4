// The message thread with a scripted lobby server on loopback: connecting
// and retrying, a lost connection, replies to their callbacks and pushes to
// the handlers, all run on the thread that pumps the UI queue.

#include "atrium/commands/LobbyCommands.h"
#include "atrium/core/CuLobbyCore.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "platform/os/Process.h"

#include "FakeLobbyServer.h"
#include "FakeViews.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using lobbytest::FakeLobbyServer;
using NzFoundation::AtriumConfig;
using NzFoundation::CzString;
using NzMessaging::CzCommand;

namespace {

// Builds the configuration in memory, marked as loaded, so no test needs a file. The server is
// always on this machine and only the port varies.
AtriumConfig configFor(uint16_t port)
{
    AtriumConfig config;
    config.loaded = true;
    config.serverIp = CzString(u"127.0.0.1");
    config.serverPort = port;
    return config;
}

// Runs a UI queue's work until done() or the time runs out.
template <class Done>
bool runUntil(CuUiQueue& ui, Done done, int timeoutMs)
{
    // A deadline on the steady clock, which does not jump when the system time is changed. A
    // condition that is never true turns the function into a timed wait that keeps running the
    // queue.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < end) {
        ui.runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more run picks up work that was queued during the last sleep, and the condition is then
    // tested again. Work that lands right at the deadline therefore still counts.
    ui.runPending();
    return done();
}

// Pumps the core's UI queue until done() or the time runs out.
template <class Done>
bool pumpUntil(CuLobbyCore& core, Done done, int timeoutMs)
{
    return runUntil(core.ui(), done, timeoutMs);
}

// Stands for whoever made a request. It notes the class name of the reply, or "timeout", and looks
// at the command only when the request did not time out.
struct Owner : NzMessaging::IzCmdCallBack {
    std::vector<std::string> got;
    bool cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*, bool timedOut) override
    {
        got.push_back(timedOut ? "timeout" : command->getClassName());
        return true;
    }
};

class MsgThreadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CuLobbyCore::registerCommands();
        NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    }
};

}

TEST_F(MsgThreadTest, ARefusingServerIsRetriedAndNeverReportedLost)
{
    // Listening on port 0 lets the system choose a free port. Closing the socket again leaves a
    // port number that nothing listens on, so a connection to it is refused.
    int probe = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
    uint16_t freePort = platform::net::localPort(probe);
    platform::net::closeSocket(probe);

    for (uint16_t port : {freePort, uint16_t(0)}) {
        SCOPED_TRACE(port);
        CuLobbyCore core(configFor(port));
        int closed = 0;
        core.onClosedHook = [&] { ++closed; };
        ASSERT_TRUE(core.start());
        // Waits 400 ms while the thread makes its attempts. A failed attempt is not a lost
        // connection, so the closed hook must stay silent all that time.
        pumpUntil(core, [] { return false; }, 400);
        EXPECT_FALSE(core.isConnected());
        EXPECT_EQ(closed, 0);
        EXPECT_FALSE(core.request().locationChange(1001, nullptr, 10)) << "nothing to send on";
        core.stop();
    }
}

TEST_F(MsgThreadTest, ALostConnectionIsReportedOnceAndTheThreadEnds)
{
    // The server drops the connection as soon as it has accepted it, so the lobby sees a
    // connection that worked and then ended, unlike the refused one above.
    FakeLobbyServer server({}, /*closeOnAccept=*/true);
    CuLobbyCore core(configFor(server.port()));
    int closed = 0;
    core.onClosedHook = [&] { ++closed; };
    ASSERT_TRUE(core.start());
    ASSERT_TRUE(pumpUntil(core, [&] { return closed > 0; }, 10000));
    // Goes on pumping for 300 ms after the first report, to give a second report or a new
    // connection the chance to show up before the counts are checked.
    pumpUntil(core, [] { return false; }, 300);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(core.connectionLost());
    EXPECT_EQ(server.accepted(), 1) << "no reconnect once the connection was lost";
    EXPECT_FALSE(core.request().locationChange(1001, nullptr, 10));
}

TEST_F(MsgThreadTest, RepliesGoToTheirCallbackAndPushesToTheHandlers)
{
    // Pushes a move of its own, then answers the move, then pushes a system message.
    FakeLobbyServer server([](CzCommand& command, uint32_t, std::vector<NzMessaging::CzMessage>& out) {
        if (auto* move = dynamic_cast<CmLocationChange*>(&command)) {
            CmLocationChangeOp push;
            // The push says 1002 and the reply below says 1001, so the location stored at the end
            // shows which of the two reached a handler.
            push.newLocationId = 1002;
            push.oldLocationId = 1001;
            // Request id 0 marks a command that answers nothing. The reply carries the id of the
            // move instead, and that is how it finds its callback.
            out.push_back(lobbytest::answer(push, 0));
            CmLocationChangeOp reply;
            reply.newLocationId = move->locationId;
            reply.oldLocationId = 1002;
            out.push_back(lobbytest::answer(reply, move->requestId));
            CmSysMsg sys;
            sys.text = CzString(u"欢迎");
            out.push_back(lobbytest::answer(sys, 0));
        }
    });
    lobbytest::FakeViews views;
    CuLobbyCore core(configFor(server.port()));
    core.hall().views = views.all();
    core.hall().ownUserId = 300;
    addHallUser(core.hall().users, 300, CgUserData());
    std::vector<std::thread::id> threads;
    // Set before start, so no command can come in ahead of it. It collects the id of the thread
    // each command is handled on.
    core.onCommandHook = [&](CzCommand&, bool) { threads.push_back(std::this_thread::get_id()); };
    ASSERT_TRUE(core.start());
    ASSERT_TRUE(pumpUntil(core, [&] { return core.isConnected(); }, 10000));

    Owner owner;
    ASSERT_TRUE(core.request().locationChange(1001, &owner, 10));
    // The system message is sent last on the same connection, so once it shows in the views the
    // push and the reply have been dealt with.
    ASSERT_TRUE(pumpUntil(core, [&] { return views.log.lines.size() >= 1; }, 10000));
    EXPECT_EQ(owner.got, (std::vector<std::string>{"CmLocationChangeOp"}));
    EXPECT_EQ(views.log.lines, (std::vector<std::string>{"sysmsg 欢迎"}));
    auto* own = dynamic_cast<CuHallUser*>(core.hall().users.findUser(300));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->locationId, 1002u) << "the push ran its handler; the later reply only its callback";
    // Each command must have been handled on this thread, the one that pumps the queue. That is
    // what lets handlers and views do without locks.
    for (auto id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(MsgThreadTest, ADroppedConnectionIsMadeAgainByTheThreadThatReadsIt)
{
    FakeLobbyServer server([](CzCommand& command, uint32_t, std::vector<NzMessaging::CzMessage>& out) {
        if (auto* move = dynamic_cast<CmLocationChange*>(&command)) {
            CmLocationChangeOp reply;
            reply.newLocationId = move->locationId;
            out.push_back(lobbytest::answer(reply, move->requestId));
        }
    });
    CuLobbyCore core(configFor(server.port()));
    int connects = 0, closes = 0;
    core.onConnectedHook = [&](NzMessaging::CzMsgChannel) { ++connects; };
    core.onClosedHook = [&] { ++closes; };
    ASSERT_TRUE(core.start());
    ASSERT_TRUE(pumpUntil(core, [&] { return connects == 1; }, 10000));

    // Asked for from this thread, while the thread that reads the connection makes the new one.
    // The second call of the connected hook is the sign that it is ready.
    core.reconnect();
    ASSERT_TRUE(pumpUntil(core, [&] { return connects == 2; }, 10000));
    // The connect completes before the server gets round to accepting it.
    EXPECT_TRUE(pumpUntil(core, [&] { return server.accepted() == 2; }, 10000));
    EXPECT_EQ(closes, 0) << "a reconnect is no lost connection";
    // The callback proves that sending and reading both use the new connection: the request goes
    // out on it and the reply comes back.
    Owner owner;
    ASSERT_TRUE(core.request().locationChange(1001, &owner, 10)) << "requests go on the new connection";
    ASSERT_TRUE(pumpUntil(core, [&] { return !owner.got.empty(); }, 10000));
    EXPECT_EQ(owner.got, (std::vector<std::string>{"CmLocationChangeOp"}));
}

namespace {

// Records what the thread hands the UI thread.
struct Recorder : IuMsgThreadListener {
    bool connected = false;
    // Read by the test without a lock, because the listener is called from the UI queue's work, on
    // the same thread that makes the checks.
    std::vector<std::string> server, pipe;
    void onConnected(NzMessaging::CzMsgChannel) override { connected = true; }
    void onClosed() override {}
    void onServerCommand(CzCommand& command, uint32_t) override { server.push_back(command.getClassName()); }
    void onPipeCommand(CzCommand& command, uint32_t, NzMessaging::CzPipeChannel&) override
    {
        pipe.push_back(command.getClassName());
    }
};

}

// A lobby that waits sleeps: its thread wakes for what arrives from the server
// or the game client, not on a clock, and a game client that went away does
// not keep waking it.
TEST_F(MsgThreadTest, AWaitingThreadSleepsUntilTheServerOrTheGameClientSendsSomething)
{
    FakeLobbyServer server;
    CuUiQueue ui;
    CuRequest request(ui);
    Recorder seen;
    // Uses the message thread without the lobby core around it, so its wake-up counter can be read
    // and the pipes set directly. It is declared after the queue, the requester and the listener
    // it is given.
    CuMsgThread thread(configFor(server.port()), request, ui, seen);
    ASSERT_TRUE(thread.start());
    // Waits for the accept as well as for the connect: the connect can finish first, and the
    // wake-up that follows from starting should not fall into the count below.
    ASSERT_TRUE(runUntil(ui, [&] { return seen.connected && server.accepted() == 1; }, 10000));

    const int kIdleMs = 500; // five cycles of a 100 ms poll
    // The counter only grows, so each check takes a reading first and looks at the difference.
    uint64_t before = thread.wakeups();
    runUntil(ui, [] { return false; }, kIdleMs);
    // A 100 ms poll would show about five wake-ups in this time. One is allowed for a late event
    // from the start.
    EXPECT_LE(thread.wakeups() - before, 1u) << "asleep while nothing arrives";

    before = thread.wakeups();
    CmSysMsg push;
    push.text = CzString(u"欢迎");
    NzMessaging::CzMessage frame = lobbytest::answer(push, 0);
    ASSERT_TRUE(server.push(frame));
    ASSERT_TRUE(runUntil(ui, [&] { return !seen.server.empty(); }, 10000));
    EXPECT_EQ(seen.server, (std::vector<std::string>{"CmSysMsg"}));
    EXPECT_LE(thread.wakeups() - before, 2u) << "woken by the push itself";

    // The game client's pipe pair: it writes into toLobby, the lobby into toClient.
    platform::os::PipeEnds toLobby, toClient;
    ASSERT_TRUE(platform::os::createPipe(toLobby, true));
    ASSERT_TRUE(platform::os::createPipe(toClient, true));
    // The thread gets the lobby's ends, reading toLobby and writing toClient. The channel below
    // takes the other two ends and plays the game client.
    thread.setGamePipes(toLobby.readFd, toClient.writeFd);
    NzMessaging::CzPipeChannel client(toClient.readFd, toLobby.writeFd);
    CmThrownMsg report;
    report.m_msgId = 2008;
    NzMessaging::CzMessage piped;
    piped.setCommand(report);
    // Read after the pipes were handed over. The thread may take notice of them before or after
    // this point, which is why three wake-ups are allowed.
    before = thread.wakeups();
    ASSERT_EQ(client.send(piped, 2000), 0);
    ASSERT_TRUE(runUntil(ui, [&] { return !seen.pipe.empty(); }, 10000));
    EXPECT_EQ(seen.pipe, (std::vector<std::string>{"CmThrownMsg"}));
    EXPECT_LE(thread.wakeups() - before, 3u) << "woken by the pipe (and the new pipes)";

    // The client ends: its end of the pipe closes, which reads as always ready.
    platform::os::closeFd(toLobby.writeFd);
    platform::os::closeFd(toClient.readFd);
    // Gives the thread 100 ms to notice the closed pipe before the count starts.
    runUntil(ui, [] { return false; }, 100);
    before = thread.wakeups();
    runUntil(ui, [] { return false; }, kIdleMs);
    EXPECT_LE(thread.wakeups() - before, 1u) << "a closed pipe is not read again and again";

    // Sends the same frame again. Giving up the pipe must not have taken the server connection out
    // of the wait.
    ASSERT_TRUE(server.push(frame));
    ASSERT_TRUE(runUntil(ui, [&] { return seen.server.size() == 2; }, 10000)) << "the server is still read";
    // The thread is stopped and joined before the remaining descriptors are closed, so it is never
    // left waiting on one that is gone.
    thread.stop();
    thread.join();
    EXPECT_TRUE(thread.hasEnded());
    // Only the lobby's two ends are left to close here; the client's were closed when it was made
    // to end.
    platform::os::closeFd(toLobby.readFd);
    platform::os::closeFd(toClient.writeFd);
}

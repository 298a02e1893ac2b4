/*
 * Runs the loop that reads the lobby server's connection and the game client's pipe and posts each
 * command to the UI queue, where the listener handles it. Other threads steer it through
 * setGamePipes(), requestReconnect() and stop(), which leave new handles or a flag and then wake
 * it. reconnect() shares the open channel with the requester, and closeChannel() takes it back
 * before closing. A failed connect is tried again, but losing an open connection ends the loop and
 * posts onClosed. Posted work refers to the listener, which must outlive it.
 */
#include "atrium/core/CuMsgThread.h"

#include "atrium/core/CuRequest.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"
#include "platform/os/Process.h"

#include <chrono>
#include <memory>

using NzFoundation::CzScopedLock;
using NzMessaging::CzCommand;
using NzMessaging::CzMessage;
using NzMessaging::CzMsgChannel;
using NzMessaging::CzPipeChannel;

namespace {
constexpr NzFoundation::CzLogCategory kThreadLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Lobby, NzFoundation::LogModule::MessageThread);
using SharedCommand = std::shared_ptr<CzCommand>;

// The last holder gives the command back through releaseCommand, so it is also released when the
// queue drops the work without running it.
SharedCommand share(CzCommand* command)
{
    return SharedCommand(command, [](CzCommand* c) { CzMessage::releaseCommand(c); });
}
}

CuMsgThread::CuMsgThread(const NzFoundation::AtriumConfig& config, CuRequest& request, CuUiQueue& ui,
                         IuMsgThreadListener& listener)
    : m_config(config), m_request(request), m_ui(ui), m_listener(listener)
{
}

CuMsgThread::~CuMsgThread()
{
    // The loop has to be told to end first, or join would wait for a thread that keeps running.
    stop();
    join();
}

void CuMsgThread::setGamePipes(int readHandle, int writeHandle, pid_t child)
{
    CzScopedLock lock(m_pipesLock);
    m_pipeRead = readHandle;
    m_pipeWrite = writeHandle;
    m_child = child;
    // The system reuses descriptor numbers, so a new client may get the same handles as the last
    // one. The serial still shows run() that the pipe is new; otherwise it would keep the old
    // end-of-pipe mark and the old child.
    ++m_pipeSerial;
    m_wake.wake();
}

void CuMsgThread::requestReconnect()
{
    m_reconnect = true;
    m_wake.wake();
}

void CuMsgThread::stop()
{
    m_stop = true;
    m_wake.wake();
}

void CuMsgThread::closeChannel(CzMsgChannel& channel)
{
    // Taken from the requester first, so no send is under way on it.
    m_request.takeChannel();
    channel.close();
}

int CuMsgThread::reconnect(CzMsgChannel& out)
{
    if (m_config.serverPort == 0 || m_config.serverIp.empty())
        return -1; // nothing to connect to: idle
    CzMsgChannel channel;
    if (m_config.serverTls) {
        // The server's certificate is checked against the configured CA file and the host name.
        std::string why;
        if (channel.connectTls(m_config.serverIp.toUtf8(), m_config.serverPort, m_config.caFile, kConnectTimeoutMs,
                               &why) != 0) {
            NZ_WARN(kThreadLog, "[Warning] CuMsgThread::reconnect(); TLS connect failed: %s\n", why.c_str());
            return -1;
        }
    } else {
        uint32_t address = CzMsgChannel::resolveHost(m_config.serverIp);
        if (address == 0 || address == 0xFFFFFFFFu)
            return -1;
        if (channel.nonBlockConnect(address, m_config.serverPort) != 0)
            return -1;
        int r = -2;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
        // -2 means the connect is still under way. Waiting in steps of kCycleMs lets stop() take
        // effect before the full time-out.
        while (r == -2 && !m_stop && std::chrono::steady_clock::now() < deadline)
            r = channel.isConnected(static_cast<int>(kCycleMs));
        if (r != 0) {
            channel.close();
            return -1;
        }
    }
    out = channel;
    // The requester has the channel before onConnected is posted, so the listener can send as soon
    // as it is told.
    m_request.setChannel(channel);
    IuMsgThreadListener& listener = m_listener;
    m_ui.post([&listener, channel]() { listener.onConnected(channel); });
    return 0;
}

int CuMsgThread::readFromServer(CzMsgChannel& channel)
{
    // Reads until receive has no further frame to give, so the loop does not go to sleep on frames
    // it could already take. One frame may hold several commands, which are posted in their order.
    for (;;) {
        CzMessage frame;
        int r = channel.receive(frame);
        if (r != 0)
            return r;
        while (CzCommand* command = frame.getCommand()) {
            NZ_TRACE(kThreadLog, "CuMJGameMsgThread::run() [%s] source_id[%d]\n", command->getClassName(),
                     static_cast<int>(command->sourceId));
            SharedCommand shared = share(command);
            IuMsgThreadListener& listener = m_listener;
            // Copied out because the frame is gone by the time the posted work runs.
            uint32_t userId = frame.userId;
            m_ui.post([&listener, shared, userId]() { listener.onServerCommand(*shared, userId); });
        }
    }
}

bool CuMsgThread::readFromPipe(CzPipeChannel& pipe)
{
    for (;;) {
        CzMessage frame;
        // Only -1 means the pipe has ended; other non-zero results mean nothing more to read now,
        // and the pipe stays in use.
        if (int r = pipe.receive(frame); r != 0)
            return r != -1;
        while (CzCommand* command = frame.getCommand()) {
            NZ_TRACE(kThreadLog, "readFromPipe(); read [%s] from pipe\n", command->getClassName());
            SharedCommand shared = share(command);
            IuMsgThreadListener& listener = m_listener;
            uint32_t userId = frame.userId;
            m_ui.post([&listener, shared, userId, pipe]() mutable { listener.onPipeCommand(*shared, userId, pipe); });
        }
    }
}

void CuMsgThread::waitForWork(int channelFd, int pipeFd, int timeoutMs)
{
    const int fds[2] = {channelFd, pipeFd > 0 ? pipeFd : -1};
    m_wake.sleep(fds, 2, timeoutMs, static_cast<int>(kCycleMs));
    ++m_wakeups;
}

void CuMsgThread::run()
{
    NZ_TRACE(kThreadLog, "CuMsgThread::run() pipes[%d][%d]\n", 0, 0);
    CzMsgChannel channel;
    CzPipeChannel pipe;
    bool pipeGone = false; // read to its end: a closed pipe would wake every wait
    bool lost = false;
    uint64_t serial = 0;
    pid_t child = 0; // the client to reap once its pipe has gone (0: none)
    while (!m_stop) {
        int readHandle, writeHandle;
        {
            // The lock covers only the copying of the handles, so setGamePipes never waits for a
            // pipe read.
            CzScopedLock lock(m_pipesLock);
            readHandle = m_pipeRead, writeHandle = m_pipeWrite;
            if (serial != m_pipeSerial) {
                serial = m_pipeSerial;
                child = m_child;
                pipe = CzPipeChannel();
                pipeGone = false;
            }
        }
        if (readHandle <= 0 || writeHandle <= 0)
            pipe = CzPipeChannel();
        else if (pipe.readHandle() != readHandle || pipe.writeHandle() != writeHandle)
            pipe = CzPipeChannel(readHandle, writeHandle);
        // Read before the child is looked at, so the client's last commands are posted ahead of
        // onGameExited.
        if (pipe.readHandle() > 0 && !pipeGone)
            pipeGone = !readFromPipe(pipe);
        // A client that closed its ends is ending: looked at each cycle until it is reaped.
        bool reaping = false;
        if (pipeGone && child > 0) {
            const int code = platform::os::reapIfEnded(child);
            reaping = code == -1;
            if (!reaping) {
                NZ_TRACE(kThreadLog, "CuMsgThread::run(); game client [%d] ended (%d)\n", static_cast<int>(child), code);
                IuMsgThreadListener& listener = m_listener;
                m_ui.post([&listener, child]() { listener.onGameExited(child); });
                // Cleared so that the same client is neither reaped nor reported twice.
                child = 0;
            }
        }

        // exchange takes and clears the request in one step. Without an open channel it is simply
        // used up, since this pass tries to connect anyway.
        if (m_reconnect.exchange(false) && channel.isValid())
            closeChannel(channel);
        if (channel.isValid()) {
            int r = readFromServer(channel);
            if (r == NzMessaging::kChannelClosed || r == NzMessaging::kChannelError || channel.isClosed()) {
                lost = true;
                break;
            }
        } else if (reconnect(channel) != 0) {
            // Not connected: try again after a cycle.
            waitForWork(-1, pipeGone ? -1 : pipe.readHandle(), static_cast<int>(kCycleMs));
            continue;
        }
        // A client's end shows on neither descriptor once its pipe has gone, so the wait is cut to
        // one cycle while it is still to be reaped.
        waitForWork(channel.fd(), pipeGone ? -1 : pipe.readHandle(), reaping ? static_cast<int>(kCycleMs) : -1);
    }
    if (channel.isValid())
        closeChannel(channel);
    // Set before onClosed is posted, so the listener already finds the thread marked as ended. A
    // loop ended by stop() posts no onClosed.
    m_ended = true;
    if (lost) {
        IuMsgThreadListener& listener = m_listener;
        m_ui.post([&listener]() { listener.onClosed(); });
    }
}

#pragma once
// The lobby's one network thread. It reads the pipe of the game client that
// runs for the current room and the lobby server's channel, and posts each
// decoded command to the UI thread, in arrival order, where the listener runs
// it (server commands are offered to the pending requests first). Between
// reads it sleeps until one of them can be read or it is asked to do
// something (new pipes, a reconnect, stop), so a waiting lobby costs nothing
// here. It connects to the lobby server named by the configuration (over
// TLS, verified against the configured CA file, when it says so) and
// retries every 100 ms while that fails; when an established connection is
// lost it closes the channel, tells the listener and ends. It is stopped
// cooperatively.

#include "atrium/core/CuUiQueue.h"
#include "foundation/core/CzCriticalSection.h"
#include "foundation/core/CzThread.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "foundation/messaging/CzPipeChannel.h"
#include "foundation/xml/AtriumConfig.h"
#include "platform/os/Poller.h"

#include <atomic>
#include <cstdint>
#include <sys/types.h>

class CuRequest;

// Called on the UI thread.
class IuMsgThreadListener {
public:
    virtual ~IuMsgThreadListener() = default;
    virtual void onConnected(NzMessaging::CzMsgChannel channel) = 0;
    // The connection was lost; the thread has ended.
    virtual void onClosed() = 0;
    virtual void onServerCommand(NzMessaging::CzCommand& command, uint32_t userId) = 0;
    virtual void onPipeCommand(NzMessaging::CzCommand& command, uint32_t userId, NzMessaging::CzPipeChannel& pipe) = 0;
    // The game client whose pipes were read has ended and was reaped.
    virtual void onGameExited(pid_t) {}
};

class CuMsgThread : public NzFoundation::CzThread {
public:
    static constexpr uint32_t kCycleMs = 100;
    static constexpr int kConnectTimeoutMs = 5000;

    CuMsgThread(const NzFoundation::AtriumConfig& config, CuRequest& request, CuUiQueue& ui,
                IuMsgThreadListener& listener);
    ~CuMsgThread() override;

    // Any thread: the lobby's ends of the running game client's pipes (0, 0:
    // none) and its process: once it has closed its ends the thread reaps it
    // as soon as it has ended, so no ended client stays a zombie.
    void setGamePipes(int readHandle, int writeHandle, pid_t child = 0);
    // Any thread: drop the server connection and connect again.
    void requestReconnect();

    void run() override;
    // Asks the thread to end; the owner joins it.
    void stop() override;

    bool hasEnded() const { return m_ended.load(); }
    // How many times the thread has woken from its wait (tests: a waiting
    // lobby's thread stays asleep).
    uint64_t wakeups() const { return m_wakeups.load(); }

private:
    // 0 when connected (the channel is in out); otherwise the next cycle tries again.
    int reconnect(NzMessaging::CzMsgChannel& out);
    // The last receive result.
    int readFromServer(NzMessaging::CzMsgChannel& channel);
    // False when the game client's end has gone (its pipe is not watched again).
    bool readFromPipe(NzMessaging::CzPipeChannel& pipe);
    // Sleeps until the channel or the pipe (-1: none) can be read, a request
    // wakes the thread, or timeoutMs passes (-1: no limit).
    void waitForWork(int channelFd, int pipeFd, int timeoutMs);
    void closeChannel(NzMessaging::CzMsgChannel& channel);

    NzFoundation::AtriumConfig m_config;
    CuRequest& m_request;
    CuUiQueue& m_ui;
    IuMsgThreadListener& m_listener;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reconnect{false};
    std::atomic<bool> m_ended{false};
    std::atomic<uint64_t> m_wakeups{0};
    platform::net::Waker m_wake;
    NzFoundation::CzCriticalSection m_pipesLock{true};
    int m_pipeRead = 0;
    int m_pipeWrite = 0;
    pid_t m_child = 0;
    // Counts the changes: new pipes may reuse the numbers of closed ones.
    uint64_t m_pipeSerial = 0;
};

#pragma once
// The mahjong client's network thread: every 200 ms it drains the lobby pipe,
// then the game-server channel, and hands each command, in arrival order, to
// the UI thread's queue (waking the UI thread when the queue fills, so it
// need not look while nothing comes); it connects to the game server the lobby named, and
// after a break connects again once the UI thread allows it. It never runs a
// handler itself, so no view or context is touched from two threads.

#include "foundation/core/CzCriticalSection.h"
#include "foundation/core/CzThread.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "foundation/messaging/CzPipeChannel.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

// One item for the UI thread.
struct CuMJWorkItem {
    enum class Kind : uint8_t { PipeCommand, ServerCommand, Connected, Closed };
    Kind kind = Kind::ServerCommand;
    NzMessaging::CzCommandPtr command;
    uint32_t userId = 0; // the frame header's
    NzMessaging::CzMsgChannel channel;
};

class CuMJGameMsgThread : public NzFoundation::CzThread {
public:
    static constexpr uint32_t kPassMs = 200;

    CuMJGameMsgThread(int pipeRead, int pipeWrite) : m_pipe(pipeRead, pipeWrite) {}
    ~CuMJGameMsgThread() override;

    NzMessaging::CzPipeChannel pipe() const { return m_pipe; }
    // The game server to connect to (from the lobby's CmSrvInfo).
    void setServer(uint32_t addressNetOrder, uint16_t port);
    // Closes the game channel at the next pass, without a close notice (a
    // switch to another server).
    void closeChannelQuietly() { m_closeQuietly = true; }
    // After a Closed item: connect again (true) or end the thread (false).
    void allowReconnect(bool reconnect);

    // Called on this thread when items wait where there were none; set before start().
    void setWake(std::function<void()> wake) { m_wakeUi = std::move(wake); }
    // UI thread: everything that arrived, in order.
    std::deque<CuMJWorkItem> take();
    bool hasItems();
    // Cooperative stop at the next pass boundary (or at once while waiting).
    void stop() override;

protected:
    void run() override;

private:
    // awaitReconnect: the thread then waits for allowReconnect() (set with the item, so
    // an answer that comes at once is not missed).
    void push(CuMJWorkItem item, bool awaitReconnect = false);
    void pass();

    NzMessaging::CzPipeChannel m_pipe;
    NzMessaging::CzMsgChannel m_channel;
    NzMessaging::CzMessage m_message;
    std::atomic<uint32_t> m_address{0};
    std::atomic<uint16_t> m_port{0};
    std::atomic<bool> m_closeQuietly{false};
    std::atomic<bool> m_stop{false};

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<CuMJWorkItem> m_items;
    bool m_waitingForReconnect = false;
    bool m_reconnectAllowed = false;
    std::function<void()> m_wakeUi;
};

#pragma once
// The mahjong client's network thread: it drains the lobby pipe, then the
// game-server channel, and hands each command, in arrival order, to the UI
// thread's queue (waking the UI thread when the queue fills, so it need not
// look while nothing comes). Between passes it sleeps until the pipe or the
// socket can be read or the UI thread asks for something (a server, a quiet
// close, stop), so a table waiting for its turn costs nothing here. It
// connects to the game server the lobby named (trying again every 200 ms while
// that fails), and after a break connects again once the UI thread allows it,
// reading the lobby's pipe meanwhile.
// It never runs a handler itself, so no view or context is touched from two
// threads. A lobby that has gone (end of file on its pipe) is read no more.

#include "foundation/core/CzCriticalSection.h"
#include "foundation/core/CzThread.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "foundation/messaging/CzPipeChannel.h"
#include "platform/os/Poller.h"

#include <atomic>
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
    // Between connect attempts while the game server refuses.
    static constexpr uint32_t kRetryMs = 200;

    CuMJGameMsgThread(int pipeRead, int pipeWrite) : m_pipe(pipeRead, pipeWrite) {}
    ~CuMJGameMsgThread() override;

    NzMessaging::CzPipeChannel pipe() const { return m_pipe; }
    // The game server to connect to (from the lobby's CmSrvInfo).
    void setServer(uint32_t addressNetOrder, uint16_t port);
    // Closes the game channel at the next pass, without a close notice (a
    // switch to another server).
    void closeChannelQuietly();
    // After a Closed item: connect again (true) or end the thread (false).
    void allowReconnect(bool reconnect);

    // Called on this thread when items wait where there were none; set before start().
    void setWake(std::function<void()> wake) { m_wakeUi = std::move(wake); }
    // UI thread: everything that arrived, in order.
    std::deque<CuMJWorkItem> take();
    // UI thread: the first item that arrived (false when none waits). One at
    // a time, so a handler that waits in a box leaves the rest in order.
    bool takeOne(CuMJWorkItem& out);
    bool hasItems();
    // UI thread: whether a waiting item passes the test.
    bool anyItem(const std::function<bool(const CuMJWorkItem&)>& test);
    // Cooperative stop at the next pass boundary (or at once while waiting).
    void stop() override;

    // The lobby's end of the pipe has closed (its pipe is not watched again).
    bool lobbyGone() const { return m_lobbyGone.load(); }
    // How many times the thread has woken from its wait (tests: a waiting
    // table's thread stays asleep).
    uint64_t wakeups() const { return m_wakeups.load(); }

protected:
    void run() override;

private:
    // awaitReconnect: the thread then waits for allowReconnect() (set with the item, so
    // an answer that comes at once is not missed).
    void push(CuMJWorkItem item, bool awaitReconnect = false);
    void pass();
    void readLobbyPipe();
    // Sleeps until the pipe or the channel can be read, a request wakes the
    // thread, or (while a server refuses) the next connect attempt is due.
    void waitForWork();
    // A Closed item waits for allowReconnect().
    bool awaitingReconnect();

    NzMessaging::CzPipeChannel m_pipe;
    NzMessaging::CzMsgChannel m_channel;
    NzMessaging::CzMessage m_message;
    std::atomic<uint32_t> m_address{0};
    std::atomic<uint16_t> m_port{0};
    std::atomic<bool> m_closeQuietly{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_lobbyGone{false};
    std::atomic<uint64_t> m_wakeups{0};
    platform::net::Waker m_waker;

    std::mutex m_lock;
    std::deque<CuMJWorkItem> m_items;
    bool m_waitingForReconnect = false;
    bool m_reconnectAllowed = false;
    std::function<void()> m_wakeUi;
};

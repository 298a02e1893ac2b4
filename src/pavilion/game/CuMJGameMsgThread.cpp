/*
 * Moves commands from the lobby pipe and the game server into one locked queue that the UI thread
 * empties. Each pass reads the pipe, honours a quiet close, drains the channel and then connects
 * if there is a server but no channel; run() sleeps between passes. After a break the thread
 * queues a Closed item and makes no connection until allowReconnect() answers it.
 */
#include "pavilion/game/CuMJGameMsgThread.h"

#include <algorithm>

#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"


namespace {
constexpr NzFoundation::CzLogCategory kThreadLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::MahjongThread);
}

CuMJGameMsgThread::~CuMJGameMsgThread()
{
    // The thread must have ended before the channel is closed here, since pass() uses m_channel
    // without a lock.
    stop();
    join();
    if (m_channel.isValid())
        m_channel.close();
}

void CuMJGameMsgThread::setServer(uint32_t addressNetOrder, uint16_t port)
{
    m_address = addressNetOrder;
    m_port = port;
    m_waker.wake();
}

void CuMJGameMsgThread::closeChannelQuietly()
{
    // Only a flag is set, as the channel belongs to the network thread. The pass that closes it
    // may connect again at once, so the new server has to be set before this call.
    m_closeQuietly = true;
    m_waker.wake();
}

void CuMJGameMsgThread::allowReconnect(bool reconnect)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_reconnectAllowed = reconnect;
    m_waitingForReconnect = false;
    if (!reconnect)
        m_stop = true;
    m_waker.wake();
}

void CuMJGameMsgThread::stop()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_waker.wake();
}

std::deque<CuMJWorkItem> CuMJGameMsgThread::take()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::deque<CuMJWorkItem> items;
    items.swap(m_items);
    return items;
}

bool CuMJGameMsgThread::takeOne(CuMJWorkItem& out)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_items.empty())
        return false;
    out = std::move(m_items.front());
    m_items.pop_front();
    return true;
}

bool CuMJGameMsgThread::anyItem(const std::function<bool(const CuMJWorkItem&)>& test)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The test runs with m_lock held, so it must not call back into this queue's methods.
    return std::any_of(m_items.begin(), m_items.end(), test);
}

bool CuMJGameMsgThread::hasItems()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_items.empty();
}

void CuMJGameMsgThread::push(CuMJWorkItem item, bool awaitReconnect)
{
    bool first = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The UI is woken only when the queue was empty, so the reader has to go on until nothing
        // is left. The wake itself comes after the lock is released, which lets it call take() or
        // hasItems().
        first = m_items.empty();
        m_items.push_back(std::move(item));
        m_waitingForReconnect = m_waitingForReconnect || awaitReconnect;
    }
    if (first && m_wakeUi)
        m_wakeUi();
}

void CuMJGameMsgThread::run()
{
    NZ_TRACE(kThreadLog, "CuMJGameMsgThread::run() pipes[%d][%d]\n", m_pipe.readHandle(), m_pipe.writeHandle());
    while (!m_stop) {
        pass();
        if (!m_stop)
            waitForWork();
    }
}

bool CuMJGameMsgThread::awaitingReconnect()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_waitingForReconnect;
}

void CuMJGameMsgThread::waitForWork()
{
    const bool watchPipe = m_pipe.readHandle() > 0 && m_pipe.writeHandle() != 0 && !m_lobbyGone;
    // A timeout is needed only while a connect attempt is due. During the reconnect question there
    // is none, and allowReconnect() ends the sleep with its wake.
    const bool retry = !m_channel.isValid() && m_address != 0 && m_port != 0 && !awaitingReconnect();
    const int fds[2] = {watchPipe ? m_pipe.readHandle() : -1, m_channel.isValid() ? m_channel.fd() : -1};
    m_waker.sleep(fds, 2, retry ? static_cast<int>(kRetryMs) : -1, static_cast<int>(kRetryMs));
    ++m_wakeups;
}

void CuMJGameMsgThread::readLobbyPipe()
{
    // Never offered to the pending requests.
    if (m_pipe.readHandle() == 0 || m_pipe.writeHandle() == 0 || m_lobbyGone)
        return;
    NzMessaging::CzMessage message;
    int r;
    // One message can carry several commands, and each is queued with the user id of its frame. A
    // result other than 0 ends the reading, but only -1 marks the lobby as gone.
    while ((r = m_pipe.receive(message)) == 0)
        while (auto command = message.takeCommand())
            push({CuMJWorkItem::Kind::PipeCommand, std::move(command), message.userId, {}});
    // A closed pipe reads as ready for ever: it is read no more.
    if (r == -1)
        m_lobbyGone = true;
}

void CuMJGameMsgThread::pass()
{
    readLobbyPipe();

    bool justClosed = false;
    // The exchange uses up the request even when no channel is open, so it cannot close a later
    // connection.
    if (m_closeQuietly.exchange(false) && m_channel.isValid())
        m_channel.close();
    if (m_channel.isValid()) {
        for (;;) {
            int r = m_channel.receive(m_message);
            if (r == 0) {
                while (auto command = m_message.takeCommand())
                    push({CuMJWorkItem::Kind::ServerCommand, std::move(command), m_message.userId, m_channel});
                continue;
            }
            if (r == NzMessaging::kChannelClosed || r == -1 || m_channel.isClosed()) {
                // Whatever was read before the break is already queued, so the Closed item arrives
                // behind it.
                m_channel.close();
                justClosed = true;
            }
            break;
        }
    }
    // The UI thread decides (it may ask the player) before we connect again;
    // the lobby's pipe is read meanwhile, as its orders wait for no question.
    if (justClosed)
        push({CuMJWorkItem::Kind::Closed, nullptr, 0, {}}, true);
    if (!m_channel.isValid() && m_address != 0 && m_port != 0 && !awaitingReconnect()) {
        // m_channel is replaced only on success; after a failure it stays invalid, and
        // waitForWork() sets the 200 ms retry.
        NzMessaging::CzMsgChannel channel;
        if (channel.connect(m_address, m_port) == 0) {
            m_channel = channel;
            push({CuMJWorkItem::Kind::Connected, nullptr, 0, m_channel});
        }
    }
}

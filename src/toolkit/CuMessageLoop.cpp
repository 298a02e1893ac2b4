/*
 * Runs the UI thread's loop against an IuLoopHost. Run() alternates between handling at most one
 * message, offered to the filters before it is dispatched, and frameStep(), which either calls the
 * frame handlers or says how long the thread may sleep. The same frameStep() is lent to modal
 * runs, so both paths share m_last and keep one frame rate. Filters and frame handlers may be
 * added or removed while their lists are walked, so removal there only empties an entry and the
 * walkers go by index and skip nulls.
 */
#include "toolkit/CuMessageLoop.h"

#include "platform/window/ModalRun.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/ToolkitLog.h"

#include <algorithm>

using platform::window::Message;
using platform::window::ModalRun;
using platform::window::WindowSystem;

bool CuWindowLoopHost::peekMessage(Message& out, bool remove) { return WindowSystem::peekMessage(out, remove); }

void CuWindowLoopHost::translateAndDispatch(const Message& message)
{
    WindowSystem::translateMessage(message);
    WindowSystem::dispatchMessage(message);
}

uint32_t CuWindowLoopHost::tickCount() { return WindowSystem::tickCount(); }
void CuWindowLoopHost::waitMessage(uint32_t ms) { WindowSystem::waitMessage(ms); }

CuMessageLoop::CuMessageLoop(IuLoopHost* host) : m_host(host ? host : &m_windowHost) {}

namespace {

template <typename T>
bool addTo(std::vector<T*>& list, T* item)
{
    // Null is refused because a null entry means "removed" to the walkers. Duplicates are
    // accepted: an item added twice is called twice and needs two removals.
    if (!item)
        return false;
    list.push_back(item);
    return true;
}

template <typename T>
bool removeFrom(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

}

bool CuMessageLoop::addMessageFilter(IuMessageFilter* filter) { return addTo(m_filters, filter); }
bool CuMessageLoop::removeMessageFilter(IuMessageFilter* filter)
{
    // Emptied rather than erased: a filter may go while the filters are asked
    // (a window it closes on a key).
    auto it = std::find(m_filters.begin(), m_filters.end(), filter);
    // Without the null test, a null argument would match an already emptied entry and report
    // success.
    if (it == m_filters.end() || !filter)
        return false;
    *it = nullptr;
    return true;
}
bool CuMessageLoop::addIdleHandler(IuIdleHandler* handler) { return addTo(m_idleHandlers, handler); }
bool CuMessageLoop::removeIdleHandler(IuIdleHandler* handler) { return removeFrom(m_idleHandlers, handler); }
bool CuMessageLoop::addFrameMoveHandler(CuFrameMoveHandler* handler) { return addTo(m_frameHandlers, handler); }

bool CuMessageLoop::removeFrameMoveHandler(CuFrameMoveHandler* handler)
{
    // Emptied rather than erased: Run() may be walking the list right now.
    auto it = std::find(m_frameHandlers.begin(), m_frameHandlers.end(), handler);
    if (it == m_frameHandlers.end() || !handler)
        return false;
    *it = nullptr;
    return true;
}

bool CuMessageLoop::preTranslateMessage(Message& message)
{
    // By index: a filter may add another while it is asked.
    for (size_t i = m_filters.size(); i-- > 0;)
        if (IuMessageFilter* filter = i < m_filters.size() ? m_filters[i] : nullptr;
            filter && filter->preTranslateMessage(message))
            return true;
    return false;
}

uint32_t CuMessageLoop::msUntilWork()
{
    // Starting from the cap also bounds kIdle: handlers answering 0xFFFFFFFF and 300 give 300, and
    // all idle gives 1000.
    uint32_t wait = kMaxIdleSleepMs;
    bool anyHandler = false;
    for (CuFrameMoveHandler* handler : m_frameHandlers)
        if (handler) {
            anyHandler = true;
            wait = std::min(wait, handler->msUntilWork());
        }
    return anyHandler ? wait : 0; // without handlers frames come at the frame rate, as they always did
}

uint32_t CuMessageLoop::frameStep()
{
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    const uint32_t elapsed = m_host->tickCount() - m_last;
    // The +1 matches the strict comparison: with an interval of 50 and 30 elapsed it returns 21,
    // so the frame runs at 51.
    if (elapsed <= m_interval)
        return m_interval - elapsed + 1;
    // m_last stays put while the handlers are idle, so the next frame reports the whole idle time
    // as elapsed.
    if (const uint32_t wait = msUntilWork(); wait > 0)
        return wait;
    // Set before the handlers run, so a modal run opened by one of them measures its frames from
    // here, not from the previous frame.
    m_last = m_host->tickCount();
    // Indexed: a handler may add handlers while the list is walked.
    for (size_t i = 0; i < m_frameHandlers.size(); ++i)
        if (CuFrameMoveHandler* handler = m_frameHandlers[i])
            handler->onFrameMove(elapsed);
    return 0;
}

int32_t CuMessageLoop::Run()
{
    m_interval = static_cast<uint16_t>(1000 / std::max<uint8_t>(m_frameRate, 1));
    m_last = m_host->tickCount();
    // Lent to the boxes and modal dialogs opened while this loop runs.
    if (m_framesInModalRuns)
        ModalRun::setFrameWork([this] { return frameStep(); });
    for (;;) {
        if (m_host->peekMessage(m_message, true)) {
            if (m_message.id == platform::window::MsgQuit)
                break;
            if (!preTranslateMessage(m_message))
                m_host->translateAndDispatch(m_message);
        }
        if (const uint32_t wait = frameStep(); wait > 0) {
            Message waiting;
            if (!m_host->peekMessage(waiting, false))
                m_host->waitMessage(wait);
        }
    }
    // The lent function captures this, so it must be withdrawn before the loop object can go.
    if (m_framesInModalRuns)
        ModalRun::setFrameWork({});
    NZ_TRACE(toolkitlog::kLoop, "CMessageLoop::Run - exiting\n");
    return static_cast<int32_t>(m_message.wParam);
}

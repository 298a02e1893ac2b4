/*
 * Runs a subclass's run() on a std::thread, started at most once per object, and gives calling
 * threads small numbers for log lines.
 */
#include "foundation/core/CzThread.h"

#include <atomic>
#include <chrono>

namespace NzFoundation {

CzThread::~CzThread()
{
    join();
}

bool CzThread::start()
{
    if (m_threadId != 0)
        return false;
    try {
        m_thread = std::thread(&CzThread::threadEntry, this);
    } catch (...) {
        return false;
    }
    m_threadId = static_cast<uint32_t>(std::hash<std::thread::id>{}(m_thread.get_id()));
    // Zero means not started, so a hash of zero becomes 1 to keep a second start() out.
    if (m_threadId == 0)
        m_threadId = 1;
    return true;
}

void CzThread::join()
{
    // A thread cannot wait for itself, so a call from inside run() returns at once.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CzThread::threadEntry(CzThread* self)
{
    if (self)
        self->run();
}

bool CzThread::sleep(uint32_t milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return true;
}

uint32_t CzThread::currentThreadId()
{
    static std::atomic<uint32_t> next{1};
    // Numbers follow the order of each thread's first call and are unrelated to threadId(), which
    // is a hash.
    thread_local uint32_t id = next.fetch_add(1);
    return id;
}

}

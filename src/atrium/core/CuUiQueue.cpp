/*
 * Keeps a locked first-in, first-out list between posting threads and the thread that runs the
 * tasks. Both the wake hook and the tasks are called with the lock released.
 */
#include "atrium/core/CuUiQueue.h"

using NzFoundation::CzScopedLock;

void CuUiQueue::post(Task task)
{
    std::function<void()> wake;
    {
        CzScopedLock lock(m_lock);
        m_tasks.push_back(std::move(task));
        wake = m_wake;
    }
    if (wake)
        wake();
}

void CuUiQueue::setWake(std::function<void()> wake)
{
    CzScopedLock lock(m_lock);
    m_wake = std::move(wake);
}

size_t CuUiQueue::runPending()
{
    size_t ran = 0;
    for (;;) {
        // Taken out singly, so a task may post more work or clear what is left.
        Task task;
        {
            CzScopedLock lock(m_lock);
            if (m_tasks.empty())
                return ran;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
        ++ran;
    }
}

void CuUiQueue::clear()
{
    CzScopedLock lock(m_lock);
    m_tasks.clear();
}

size_t CuUiQueue::size()
{
    CzScopedLock lock(m_lock);
    return m_tasks.size();
}

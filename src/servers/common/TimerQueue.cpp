#include "servers/common/TimerQueue.h"

#include <algorithm>

namespace servers {

TimerQueue::TimerId TimerQueue::schedule(int64_t dueMs, Callback callback)
{
    TimerId id = m_next++;
    m_callbacks.emplace(id, std::move(callback));
    m_heap.push({dueMs, id});
    return id;
}

void TimerQueue::cancel(TimerId id)
{
    m_callbacks.erase(id);
}

void TimerQueue::runDue(int64_t nowMs)
{
    while (!m_heap.empty() && m_heap.top().due <= nowMs) {
        Entry e = m_heap.top();
        m_heap.pop();
        auto it = m_callbacks.find(e.id);
        if (it == m_callbacks.end())
            continue; // cancelled
        Callback callback = std::move(it->second);
        m_callbacks.erase(it);
        callback();
    }
}

int TimerQueue::waitMs(int64_t nowMs, int maxWait) const
{
    // Skipping cancelled entries here would need a mutable heap; an early
    // wake-up for a cancelled timer costs one empty pass.
    if (m_heap.empty())
        return maxWait;
    int64_t wait = m_heap.top().due - nowMs;
    return static_cast<int>(std::clamp<int64_t>(wait, 0, maxWait));
}

}

#include "servers/common/TimerQueue.h"

#include <algorithm>
#include <functional>

namespace servers {

TimerQueue::TimerId TimerQueue::schedule(int64_t dueMs, Callback callback)
{
    TimerId id = m_next++;
    m_callbacks.emplace(id, std::move(callback));
    m_heap.push_back({dueMs, id});
    std::push_heap(m_heap.begin(), m_heap.end(), std::greater<Entry>());
    return id;
}

void TimerQueue::cancel(TimerId id)
{
    if (m_callbacks.erase(id) == 0)
        return;
    if (m_heap.size() > 64 && m_heap.size() > 2 * m_callbacks.size())
        sweepCancelled();
}

void TimerQueue::sweepCancelled()
{
    std::erase_if(m_heap, [this](const Entry& e) { return m_callbacks.find(e.id) == m_callbacks.end(); });
    std::make_heap(m_heap.begin(), m_heap.end(), std::greater<Entry>());
}

void TimerQueue::runDue(int64_t nowMs)
{
    while (!m_heap.empty() && m_heap.front().due <= nowMs) {
        std::pop_heap(m_heap.begin(), m_heap.end(), std::greater<Entry>());
        Entry e = m_heap.back();
        m_heap.pop_back();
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
    int64_t wait = m_heap.front().due - nowMs;
    return static_cast<int>(std::clamp<int64_t>(wait, 0, maxWait));
}

}

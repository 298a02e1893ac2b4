/*
 * Keeps callbacks in slots and orders (due, id) entries in a heap, where an entry counts only
 * while its slot still carries the same id. Cancelling frees the slot at once and leaves the heap
 * entry behind, for runDue or a sweep to discard.
 */
#include "servers/common/TimerQueue.h"

#include <algorithm>
#include <functional>

namespace servers {

TimerQueue::TimerId TimerQueue::schedule(int64_t dueMs, Callback callback)
{
    uint32_t slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    // With m_nextUse at 3 and slot 5 the id is 0x300000005. The counter never repeats a use, so an
    // old id cannot match a reused slot, and timers due together run in the order they were
    // scheduled.
    TimerId id = (m_nextUse++ << 32) | slot;
    m_slots[slot].id = id;
    m_slots[slot].callback = std::move(callback);
    ++m_live;
    m_heap.push_back({dueMs, id});
    std::push_heap(m_heap.begin(), m_heap.end(), std::greater<Entry>());
    return id;
}

void TimerQueue::cancel(TimerId id)
{
    if (!live(id))
        return;
    Slot& s = m_slots[slotOf(id)];
    s.id = 0;
    s.callback = nullptr;
    m_freeSlots.push_back(slotOf(id));
    --m_live;
    // With 40 live timers the sweep starts at 81 entries; with 10 it waits for 65.
    if (m_heap.size() > 64 && m_heap.size() > 2 * m_live)
        sweepCancelled();
}

void TimerQueue::sweepCancelled()
{
    std::erase_if(m_heap, [this](const Entry& e) { return !live(e.id); });
    std::make_heap(m_heap.begin(), m_heap.end(), std::greater<Entry>());
}

void TimerQueue::runDue(int64_t nowMs, size_t maxRuns)
{
    for (size_t runs = 0; runs < maxRuns && !m_heap.empty() && m_heap.front().due <= nowMs;) {
        std::pop_heap(m_heap.begin(), m_heap.end(), std::greater<Entry>());
        Entry e = m_heap.back();
        m_heap.pop_back();
        if (!live(e.id))
            continue; // cancelled
        Slot& s = m_slots[slotOf(e.id)];
        // Moved out and its slot freed before the call, because the callback may itself schedule
        // or cancel, which can reuse the slot or reallocate m_slots.
        Callback callback = std::move(s.callback);
        s.id = 0;
        s.callback = nullptr;
        m_freeSlots.push_back(slotOf(e.id));
        --m_live;
        ++runs;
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

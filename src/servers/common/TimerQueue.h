#pragma once
// Deadlines for the server loop: a min-heap of (due time, id) with lazy
// cancellation. Time is an input (milliseconds on a monotonic clock), so the
// queue is driven the same way in tests and in the loop.
//
// Cancelled entries stay in the heap until they come due; a turn timer that is
// re-armed on every move would otherwise leave one per move for the length of
// a turn, so the heap is swept when the cancelled entries outnumber the live.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace servers {

class TimerQueue {
public:
    using TimerId = uint64_t;
    using Callback = std::function<void()>;

    TimerId schedule(int64_t dueMs, Callback callback);
    void cancel(TimerId id);
    // Runs every callback due at or before nowMs, in due order.
    void runDue(int64_t nowMs);
    // Milliseconds until the next due timer (capped at maxWait), 0 when one is due.
    int waitMs(int64_t nowMs, int maxWait) const;
    size_t size() const { return m_callbacks.size(); }

private:
    struct Entry {
        int64_t due;
        TimerId id;
        bool operator>(const Entry& other) const { return due != other.due ? due > other.due : id > other.id; }
    };
    void sweepCancelled();

    std::vector<Entry> m_heap; // a min-heap under std::greater<Entry>
    std::unordered_map<TimerId, Callback> m_callbacks;
    TimerId m_next = 1;
};

}

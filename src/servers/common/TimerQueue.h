#pragma once
// Deadlines for the server loop: a min-heap of (due time, id) with lazy
// cancellation. Time is an input (milliseconds on a monotonic clock), so the
// queue is driven the same way in tests and in the loop.

#include <cstdint>
#include <functional>
#include <queue>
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
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> m_heap;
    std::unordered_map<TimerId, Callback> m_callbacks;
    TimerId m_next = 1;
};

}

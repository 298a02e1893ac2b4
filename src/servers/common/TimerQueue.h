#pragma once
// Deadlines for the server loop: a min-heap of (due time, id) with lazy
// cancellation. Time is an input (milliseconds on a monotonic clock), so the
// queue is driven the same way in tests and in the loop.
//
// Callbacks live in reused slots (an id names its slot and that slot's use),
// so scheduling allocates nothing once the queue has grown to its working
// size. Cancelled entries stay in the heap until they come due; a turn timer
// that is re-armed on every move would otherwise leave one per move for the
// length of a turn, so the heap is swept when the cancelled entries outnumber
// the live.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace servers {

class TimerQueue {
public:
    using TimerId = uint64_t; // 0 is never an id
    using Callback = std::function<void()>;

    TimerId schedule(int64_t dueMs, Callback callback);
    void cancel(TimerId id);
    // Runs the callbacks due at or before nowMs, in due order, at most
    // maxRuns of them (the rest stay due for the next call).
    void runDue(int64_t nowMs, size_t maxRuns = SIZE_MAX);
    // Milliseconds until the next due timer (capped at maxWait), 0 when one is due.
    int waitMs(int64_t nowMs, int maxWait) const;
    size_t size() const { return m_live; }

private:
    struct Entry {
        int64_t due;
        TimerId id;
        bool operator>(const Entry& other) const { return due != other.due ? due > other.due : id > other.id; }
    };
    struct Slot {
        TimerId id = 0; // 0: free
        Callback callback;
    };
    static uint32_t slotOf(TimerId id) { return static_cast<uint32_t>(id); }
    bool live(TimerId id) const { return id != 0 && slotOf(id) < m_slots.size() && m_slots[slotOf(id)].id == id; }
    void sweepCancelled();

    std::vector<Entry> m_heap; // a min-heap under std::greater<Entry>
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_freeSlots;
    size_t m_live = 0;
    uint64_t m_nextUse = 1; // the upper half of an id: which use of its slot
};

}

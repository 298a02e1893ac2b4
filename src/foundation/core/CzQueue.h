#pragma once
// A first-in first-out ring of pointers with a lock of its own. One entry
// always stays free, so a ring made with room for n entries holds n - 1
// without growing; a push into a full ring first grows it by one entry.
// Every push signals an auto-reset event that a consumer may wait on.
//
// Any thread may push, pop and wait.

#include "foundation/core/CzCriticalSection.h"

#include <cstddef>
#include <vector>

namespace NzFoundation {

class CzQueue {
public:
    // Room for `entries` entries, one of them always free (at least 2).
    explicit CzQueue(size_t entries);
    CzQueue(const CzQueue&) = delete;
    CzQueue& operator=(const CzQueue&) = delete;

    void push(void* item);
    // False when the queue is empty.
    bool pop(void*& item);
    size_t size();
    // The entries of the ring, the free one included.
    size_t capacity();
    // Waits up to timeoutMs for a push since the last wait; true when there was one.
    bool waitForPush(unsigned timeoutMs) { return m_pushed.wait(timeoutMs); }

private:
    CzCriticalSection m_lock{true};
    CzEvent m_pushed;
    std::vector<void*> m_ring;
    size_t m_head = 0; // next to pop
    size_t m_tail = 0; // next to fill
};

}

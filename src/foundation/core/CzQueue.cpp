/*
 * A locked ring buffer in which equal head and tail mean empty; push grows a full ring instead of
 * failing, then wakes a waiting consumer.
 */
#include "foundation/core/CzQueue.h"

#include <algorithm>

namespace NzFoundation {

CzQueue::CzQueue(size_t entries) : m_ring(std::max<size_t>(entries, 2), nullptr) {}

void CzQueue::push(void* item)
{
    {
        CzScopedLock lock(m_lock);
        if ((m_tail + 1) % m_ring.size() == m_head) {
            // Full: open one entry at the tail; the entries from the head on move up by one.
            m_ring.insert(m_ring.begin() + static_cast<std::ptrdiff_t>(m_tail), nullptr);
            // With 3 entries, head 1 and tail 0, the insertion shifts the oldest item to index 2,
            // and the head must follow it.
            if (m_head > m_tail)
                ++m_head;
        }
        m_ring[m_tail] = item;
        m_tail = (m_tail + 1) % m_ring.size();
    }
    // Quick pushes can merge into one wake-up, so a consumer should pop until false.
    m_pushed.signal();
}

bool CzQueue::pop(void*& item)
{
    CzScopedLock lock(m_lock);
    if (m_head == m_tail)
        return false;
    item = m_ring[m_head];
    m_head = (m_head + 1) % m_ring.size();
    return true;
}

size_t CzQueue::size()
{
    CzScopedLock lock(m_lock);
    return (m_tail + m_ring.size() - m_head) % m_ring.size();
}

size_t CzQueue::capacity()
{
    CzScopedLock lock(m_lock);
    return m_ring.size();
}

}

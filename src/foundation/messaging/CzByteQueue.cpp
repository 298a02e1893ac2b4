/*
 * Holds received bytes in a vector whose consumed prefix is only marked by m_head, so that taking
 * from the front moves no memory. The prefix is reclaimed when the queue runs empty or when a
 * later append compacts it.
 */
#include "foundation/messaging/CzByteQueue.h"

#include <algorithm>
#include <cstring>

namespace NzMessaging {

using NzFoundation::CzScopedLock;

size_t CzByteQueue::size()
{
    CzScopedLock lock(m_lock);
    return m_bytes.size() - m_head;
}

void CzByteQueue::append(const uint8_t* data, size_t n)
{
    if (n == 0)
        return;
    CzScopedLock lock(m_lock);
    compact();
    m_bytes.insert(m_bytes.end(), data, data + n);
}

size_t CzByteQueue::copyFront(uint8_t* out, size_t n)
{
    CzScopedLock lock(m_lock);
    size_t take = std::min(n, m_bytes.size() - m_head);
    if (take)
        std::memcpy(out, m_bytes.data() + m_head, take);
    return take;
}

void CzByteQueue::dropFront(size_t n)
{
    CzScopedLock lock(m_lock);
    m_head += std::min(n, m_bytes.size() - m_head);
    if (m_head == m_bytes.size()) {
        m_bytes.clear();
        m_head = 0;
    }
}

// Runs under the lock append holds. With 100 bytes stored, a prefix of 50 is erased and one of 49
// stays.
void CzByteQueue::compact()
{
    // Move the live bytes to the front once the consumed prefix dominates.
    if (m_head > 0 && m_head >= m_bytes.size() / 2) {
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_head));
        m_head = 0;
    }
}

}

#pragma once
// A locked byte buffer: the receive queue of one socket or pipe channel. Bytes
// are appended at the back and taken from the front; each operation takes the
// queue's own lock.

#include "foundation/core/CzCriticalSection.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace NzMessaging {

class CzByteQueue {
public:
    explicit CzByteQueue(size_t capacity = 1024) { m_bytes.reserve(capacity); }

    size_t size();
    void append(const uint8_t* data, size_t n);
    // Copies min(n, size) bytes from the front; returns how many were copied.
    size_t copyFront(uint8_t* out, size_t n);
    void dropFront(size_t n);
    // The unread bytes where they lie, size() of them: for a reader that holds
    // lock() and neither appends nor drops while it reads them.
    const uint8_t* front() const { return m_bytes.data() + m_head; }
    NzFoundation::CzCriticalSection& lock() { return m_lock; }

private:
    void compact();

    NzFoundation::CzCriticalSection m_lock{true};
    std::vector<uint8_t> m_bytes;
    size_t m_head = 0;
};

}

#pragma once
// The table's frame counter: each drawn frame is counted against the local
// clock's second; when the second changes, the count so far is handed on (for
// the control bar's frame-rate label) and counting starts again at 0.

#include <cstdint>
#include <optional>

class MjFrameCounter {
public:
    // One drawn frame at local second `second` (0-59); the count to show when
    // the second changed since the last hand-over.
    std::optional<uint32_t> onFrame(int second)
    {
        if (second != m_second) {
            m_second = second;
            const uint32_t count = m_count;
            m_count = 0;
            return count;
        }
        ++m_count;
        return std::nullopt;
    }

private:
    int m_second = -1;
    uint32_t m_count = 0;
};

#pragma once
// Paces a request whose answers are many and costly to the server (the
// details of every friend): one request out at a time, and the next no
// sooner than a pause after the last answer of the one before. Asks made
// meanwhile fold into one, made when the pause ends.
//
// UI thread; the caller passes the clock.

#include <cstdint>

class CuAskPacer {
public:
    explicit CuAskPacer(int64_t pauseMs) : m_pauseMs(pauseMs) {}

    // The caller wants the request made (now, or when it may be).
    void want() { m_wanted = true; }
    // A wanted request may go now: none is out and the pause is over.
    bool mayAsk(int64_t nowMs) const { return m_wanted && m_out == 0 && nowMs >= m_nextMs; }
    // The request went out expecting this many answers (0: none went out).
    void asked(uint32_t answers)
    {
        m_wanted = false;
        m_out = answers;
    }
    // One answer came, or its wait ended; true when it was the last one out.
    bool answered(int64_t nowMs)
    {
        if (m_out == 0 || --m_out > 0)
            return false;
        m_nextMs = nowMs + m_pauseMs;
        return true;
    }
    // Ms until a wanted request may go; -1 while none is wanted or one is out.
    int64_t waitMs(int64_t nowMs) const
    {
        if (!m_wanted || m_out > 0)
            return -1;
        return nowMs >= m_nextMs ? 0 : m_nextMs - nowMs;
    }

private:
    int64_t m_pauseMs;
    int64_t m_nextMs = 0;
    uint32_t m_out = 0;
    bool m_wanted = false;
};

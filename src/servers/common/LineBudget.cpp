#include "servers/common/LineBudget.h"

#include <algorithm>

namespace servers {

LineBudget::LineBudget(uint32_t burst, uint32_t perSecond, int64_t nowMs)
    : m_burst(burst), m_perSecond(perSecond), m_milliLines(uint64_t{burst} * 1000), m_lastMs(nowMs)
{
}

void LineBudget::refill(int64_t nowMs)
{
    // A clock that goes backwards gives nothing and moves the mark back.
    if (nowMs <= m_lastMs) {
        m_lastMs = nowMs;
        return;
    }
    uint64_t full = uint64_t{m_burst} * 1000;
    uint64_t elapsed = static_cast<uint64_t>(nowMs - m_lastMs);
    // Past one full refill the exact amount does not matter; this also keeps
    // the product below from overflowing after a long silence.
    uint64_t gained = 0;
    if (m_perSecond > 0)
        gained = elapsed >= 1000u * (uint64_t{m_burst} + 1) ? full : elapsed * m_perSecond;
    m_milliLines = std::min(full, m_milliLines + gained);
    m_lastMs = nowMs;
}

bool LineBudget::take(int64_t nowMs)
{
    refill(nowMs);
    if (m_milliLines < 1000)
        return false;
    m_milliLines -= 1000;
    return true;
}

}

#include "servers/common/LogLineCap.h"

namespace servers {

LogLineCap::LogLineCap(uint32_t perSecond, uint32_t burst, int64_t nowMs) : m_budget(burst, perSecond, nowMs) {}

bool LogLineCap::take(int64_t nowMs)
{
    if (m_budget.take(nowMs))
        return true;
    // The first line left out after a quiet spell is told a second later,
    // with those that follow it.
    if (m_untold++ == 0 && nowMs - m_tellAtMs >= 0)
        m_tellAtMs = nowMs + 1000;
    return false;
}

uint64_t LogLineCap::leftOut(int64_t nowMs)
{
    if (m_untold == 0 || nowMs < m_tellAtMs)
        return 0;
    uint64_t told = m_untold;
    m_untold = 0;
    m_tellAtMs = nowMs + 1000;
    return told;
}

}

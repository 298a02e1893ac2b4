/*
 * Decides whether a module's messages pass and sends text to the console, the day's file or
 * nowhere. The category gates ask the single CzLog, which checks the level and then the filter
 * rules in isCategoryOn. print formats its arguments and hands the result to printText, which
 * picks the output by mode.
 */
#include "foundation/core/CzLog.h"

#include "foundation/core/TextUtils.h"

#include <cstdarg>

namespace NzFoundation {

bool CzLogCategory::isTraceOn() const { return CzLog::instance().isTraceOn(first, second); }
bool CzLogCategory::isWarningOn() const { return CzLog::instance().isWarningOn(first, second); }
bool CzLogCategory::isErrorOn() const { return CzLog::instance().isErrorOn(first, second); }

CzLog& CzLog::instance()
{
    static CzLog log;
    return log;
}

bool CzLog::isCategoryOn(int32_t first, int32_t second) const
{
    // The narrowest rule comes first: with pair (3, 51) off and exact 3 on, (3, 51) is blocked and
    // (3, 52) passes.
    if (first == m_pairA && second == m_pairB)
        return m_pairOn;
    if (first == m_bRangeA && second >= m_bRangeLow && second <= m_bRangeHigh)
        return m_bRangeOn;
    if (first == m_exactA)
        return m_exactAOn;
    if (first >= m_rangeALow && first <= m_rangeAHigh)
        return m_rangeAOn;
    return m_defaultOn;
}

void CzLog::resetSettings()
{
    // clearPrefix requests no reopen, so without this close an open file would go on receiving
    // lines under its old name.
    closeFile();
    m_level = 4;
    m_mode = 1;
    m_fileLog.clearPrefix();
    m_defaultOn = true;
    // With -1 these rules match no category whose numbers are zero or more.
    m_exactA = m_pairA = m_pairB = m_rangeALow = m_rangeAHigh = m_bRangeA = m_bRangeLow = m_bRangeHigh = -1;
    m_exactAOn = m_pairOn = m_rangeAOn = m_bRangeOn = false;
    m_consoleSink = nullptr;
    m_clock = nullptr;
}

void CzLog::print(const CzLogCategory&, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatUtf8V(format, args);
    va_end(args);
    printText(text);
}

void CzLog::printText(std::string_view text)
{
    switch (m_mode) {
    case 2:
        return;
    case 3: {
        std::tm now{};
        if (m_clock) {
            now = m_clock();
        } else {
            std::time_t t = std::time(nullptr);
            localtime_r(&t, &now);
        }
        m_fileLog.log(text, now);
        return;
    }
    default:
        if (m_consoleSink)
            m_consoleSink(text);
        else
            std::fwrite(text.data(), 1, text.size(), stderr);
    }
}

}

#include "foundation/core/CzLog.h"

#include "foundation/core/CzThread.h"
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
    closeFile();
    m_level = 4;
    m_mode = 1;
    m_filePrefix.clear();
    m_defaultOn = true;
    m_exactA = m_pairA = m_pairB = m_rangeALow = m_rangeAHigh = m_bRangeA = m_bRangeLow = m_bRangeHigh = -1;
    m_exactAOn = m_pairOn = m_rangeAOn = m_bRangeOn = false;
    m_consoleSink = nullptr;
    m_clock = nullptr;
}

void CzLog::setFilePrefix(std::string prefix)
{
    CzScopedLock lock(m_fileLock);
    m_filePrefix = std::move(prefix);
    m_reopen = true;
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
    case 3:
        logToFile(text);
        return;
    default:
        if (m_consoleSink)
            m_consoleSink(text);
        else
            std::fwrite(text.data(), 1, text.size(), stderr);
    }
}

void CzLog::logToFile(std::string_view message)
{
    std::tm now{};
    if (m_clock) {
        now = m_clock();
    } else {
        std::time_t t = std::time(nullptr);
        localtime_r(&t, &now);
    }
    CzScopedLock lock(m_fileLock);
    openFile(now);
    if (!m_file)
        return; // the line is lost; the next write tries to open the file again
    std::string line = formatUtf8("%.2d:%.2d:%.2d [%.8X] ", now.tm_hour, now.tm_min, now.tm_sec,
                                  CzThread::currentThreadId());
    line.append(message);
    std::fwrite(line.data(), 1, line.size(), m_file);
    flushFile(false);
}

void CzLog::openFile(const std::tm& now)
{
    uint32_t key = ((static_cast<uint32_t>(now.tm_year) << 4 | static_cast<uint32_t>(now.tm_mon)) << 5)
                   | static_cast<uint32_t>(now.tm_mday);
    if (m_file && key == m_dateKey && !m_reopen)
        return;
    closeFile();
    std::string name = m_filePrefix
                       + formatUtf8("%.4d_%.2d_%.2d.log", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    m_file = std::fopen(name.c_str(), "ab");
    m_reopen = false;
    m_dateKey = key;
    m_lastFlush = 0;
}

void CzLog::flushFile(bool force)
{
    std::time_t t = std::time(nullptr);
    if (m_file && (force || m_lastFlush == 0 || t - m_lastFlush > 10)) {
        std::fflush(m_file);
        m_lastFlush = t;
    }
}

void CzLog::closeFile()
{
    CzScopedLock lock(m_fileLock);
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

}

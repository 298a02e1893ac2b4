/*
 * Appends time-stamped messages to a file named after the day. Each log call first lets openFile
 * compare the caller's date with that of the open file and switch files if they differ, then
 * writes one line and lets flush decide whether the buffered text goes out.
 */
#include "foundation/core/CzFileLogImpl.h"

#include "foundation/core/CzThread.h"
#include "foundation/core/TextUtils.h"

namespace NzFoundation {

void CzFileLogImpl::log(std::string_view message, const std::tm& now)
{
    CzScopedLock lock(m_lock);
    openFile(now);
    if (!m_file)
        return; // the line is lost; the next write tries to open the file again
    std::string line = formatUtf8("%.2d:%.2d:%.2d [%.8X] ", now.tm_hour, now.tm_min, now.tm_sec,
                                  CzThread::currentThreadId());
    line.append(message);
    std::fwrite(line.data(), 1, line.size(), m_file);
    flush();
}

void CzFileLogImpl::setPrefix(std::string prefix)
{
    CzScopedLock lock(m_lock);
    m_prefix = std::move(prefix);
    m_reopen = true;
}

void CzFileLogImpl::clearPrefix()
{
    CzScopedLock lock(m_lock);
    m_prefix.clear();
}

void CzFileLogImpl::openFile(const std::tm& now)
{
    // The month (0 to 11) fits 4 bits and the day 5, so different days get different keys: tm_year
    // 124, tm_mon 2 and tm_mday 5 give 63557.
    uint32_t key = ((static_cast<uint32_t>(now.tm_year) << 4 | static_cast<uint32_t>(now.tm_mon)) << 5)
                   | static_cast<uint32_t>(now.tm_mday);
    if (m_file && key == m_dateKey && !m_reopen)
        return;
    close();
    std::string name = m_prefix + formatUtf8("%.4d_%.2d_%.2d.log", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    m_file = std::fopen(name.c_str(), "ab");
    m_reopen = false;
    m_dateKey = key;
    // Zero makes the first write to a new file flush at once.
    m_lastFlush = 0;
}

void CzFileLogImpl::flush()
{
    std::time_t t = std::time(nullptr);
    if (m_file && (m_lastFlush == 0 || t - m_lastFlush > 10)) {
        std::fflush(m_file);
        m_lastFlush = t;
    }
}

void CzFileLogImpl::close()
{
    // openFile calls this with the lock already held, so the lock must be re-entrant.
    CzScopedLock lock(m_lock);
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

}

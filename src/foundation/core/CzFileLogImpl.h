#pragma once
// The daily log file: "<prefix>YYYY_MM_DD.log", opened for appending at the
// first write of a day (or after a reopen request), lines
// "HH:MM:SS [THREADID] text" in UTF-8, flushed at most every 10 seconds.
//
// Any thread may write; one lock serialises opening, writing and flushing.

#include "foundation/core/CzCriticalSection.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace NzFoundation {

class CzFileLogImpl {
public:
    CzFileLogImpl() = default;
    ~CzFileLogImpl() { close(); }
    CzFileLogImpl(const CzFileLogImpl&) = delete;
    CzFileLogImpl& operator=(const CzFileLogImpl&) = delete;

    // One message at the given local time; lost when the file cannot be
    // opened (the next write tries again).
    void log(std::string_view message, const std::tm& now);
    void setPrefix(std::string prefix);
    void requestReopen() { m_reopen = true; }
    void clearPrefix();
    // Closes the file (flushing it).
    void close();

private:
    // Keeps the open file while the date and the name stand, else opens the
    // day's file. Under the lock.
    void openFile(const std::tm& now);
    // Under the lock.
    void flush();

    CzCriticalSection m_lock{true};
    std::string m_prefix;
    bool m_reopen = false;
    std::FILE* m_file = nullptr;
    uint32_t m_dateKey = 0;
    std::time_t m_lastFlush = 0;
};

}

#pragma once
// One process-wide log. Each module carries a category (two numbers); a message
// is written when the log's level reaches the message's level and the category
// filter lets the module pass. Output: console (the default), nothing, or a
// daily UTF-8 file "<prefix>YYYY_MM_DD.log" with lines "HH:MM:SS [THREADID] text".
//
// Write log statements through the NZ_TRACE / NZ_WARN / NZ_ERROR macros: they
// test the gate before formatting. Error texts begin "[Error] ", warnings
// "[Warning] "; messages carry their own "\n".

#include "foundation/core/CzFileLogImpl.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace NzFoundation {

struct CzLogCategory {
    int32_t first;
    int32_t second;

    bool isTraceOn() const;
    bool isWarningOn() const;
    bool isErrorOn() const;
};

enum class CzLogMode : int32_t { Console = 1, Nothing = 2, DailyFile = 3 };

class CzLog {
public:
    static CzLog& instance();

    bool isTraceOn(int32_t first, int32_t second) const { return m_level >= 4 && isCategoryOn(first, second); }
    bool isWarningOn(int32_t first, int32_t second) const { return m_level >= 2 && isCategoryOn(first, second); }
    bool isErrorOn(int32_t first, int32_t second) const { return m_level >= 1 && isCategoryOn(first, second); }
    bool isCategoryOn(int32_t first, int32_t second) const;

    // Routes the formatted message by mode; does not test level or category.
    void print(const CzLogCategory& category, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void printText(std::string_view text);

    void setLevel(int32_t level) { m_level = level; }
    int32_t level() const { return m_level; }
    void setMode(CzLogMode mode) { m_mode = static_cast<int32_t>(mode); }
    void setFilePrefix(std::string prefix) { m_fileLog.setPrefix(std::move(prefix)); }
    void requestReopen() { m_fileLog.requestReopen(); }

    // Filter rules; first match wins: pair, first-with-second-range, exact first,
    // first range, then the default answer.
    void setDefault(bool on) { m_defaultOn = on; }
    void setPairRule(int32_t a, int32_t b, bool on) { m_pairA = a, m_pairB = b, m_pairOn = on; }
    void setSecondRangeRule(int32_t a, int32_t low, int32_t high, bool on)
    {
        m_bRangeA = a, m_bRangeLow = low, m_bRangeHigh = high, m_bRangeOn = on;
    }
    void setExactRule(int32_t a, bool on) { m_exactA = a, m_exactAOn = on; }
    void setRangeRule(int32_t low, int32_t high, bool on) { m_rangeALow = low, m_rangeAHigh = high, m_rangeAOn = on; }
    // Back to the initial settings: level 4, console, every category passes.
    void resetSettings();

    // Test hooks: where console lines go, and the clock of the daily file.
    void setConsoleSink(std::function<void(std::string_view)> sink) { m_consoleSink = std::move(sink); }
    void setClock(std::function<std::tm()> clock) { m_clock = std::move(clock); }
    // Closes the daily file (flushing it).
    void closeFile() { m_fileLog.close(); }

private:
    CzLog() = default;

    int32_t m_level = 4;
    int32_t m_mode = 1;
    bool m_defaultOn = true;
    int32_t m_exactA = -1;
    bool m_exactAOn = false;
    int32_t m_pairA = -1, m_pairB = -1;
    bool m_pairOn = false;
    int32_t m_rangeALow = -1, m_rangeAHigh = -1;
    bool m_rangeAOn = false;
    int32_t m_bRangeA = -1, m_bRangeLow = -1, m_bRangeHigh = -1;
    bool m_bRangeOn = false;

    CzFileLogImpl m_fileLog;
    std::function<void(std::string_view)> m_consoleSink;
    std::function<std::tm()> m_clock;
};

}

#define NZ_LOG_AT(gate, category, ...)                                   \
    do {                                                                 \
        if ((category).gate())                                           \
            ::NzFoundation::CzLog::instance().print((category), __VA_ARGS__); \
    } while (0)
#define NZ_TRACE(category, ...) NZ_LOG_AT(isTraceOn, category, __VA_ARGS__)
#define NZ_WARN(category, ...) NZ_LOG_AT(isWarningOn, category, __VA_ARGS__)
#define NZ_ERROR(category, ...) NZ_LOG_AT(isErrorOn, category, __VA_ARGS__)

#pragma once
// Pending requests: a sender numbers its request (CzCounters::next(0)),
// registers a callback under that number with a time-out in seconds, and sends.
// The reply whose sourceId names the number goes to the callback instead of the
// command's own handler; when the time-out passes first, the callback gets a
// time-out. Each callback is called at most once, always outside the table's lock.

#include "foundation/core/CzCriticalSection.h"
#include "foundation/messaging/CzTimerTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>

namespace NzMessaging {

class CzCommand;
class CzMsgChannel;

class IzCmdCallBack {
public:
    virtual ~IzCmdCallBack() = default;
    virtual bool cmdCallBack(uint32_t sourceId, CzCommand* command, uint32_t userId, CzMsgChannel* channel,
                             bool timedOut) = 0;
};

// Sixteen process-wide counters starting at 1; counter 0 numbers requests.
class CzCounters {
public:
    static constexpr uint32_t kCount = 16;
    // The incremented value; 0 (and no change) for an index of 16 or more.
    static uint32_t next(uint32_t index);

private:
    static std::array<std::atomic<uint32_t>, kCount>& counters();
};

class CzRequestTable : public NzFoundation::IzTimer {
public:
    explicit CzRequestTable(NzFoundation::CzTimerService& timers) : m_timers(timers) {}
    ~CzRequestTable() override;

    // An existing entry under the same number is replaced.
    void add(uint32_t requestId, IzCmdCallBack* callback, uint32_t timeoutSeconds);
    // True when a callback waited for sourceId; it is removed and called.
    bool dispatch(uint32_t sourceId, CzCommand* command, uint32_t userId, CzMsgChannel* channel, bool timedOut);
    // Removes every entry naming callback, so an owner that goes away is never called back.
    void removeCallBack(IzCmdCallBack* callback);
    size_t pendingCount();

    void onTimer(uint32_t timerIndex, uint32_t elapsedSeconds, uintptr_t userWord) override;

private:
    struct Entry {
        IzCmdCallBack* callback;
        uint32_t timerIndex;
        bool hasTimer;
    };

    NzFoundation::CzTimerService& m_timers;
    NzFoundation::CzCriticalSection m_lock{true};
    std::map<uint32_t, Entry> m_entries;
};

}

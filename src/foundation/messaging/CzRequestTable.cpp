/*
 * Matches replies and time-outs to waiting callbacks. A request enters through add() with a timer
 * of its own; then either a reply or onTimer() leads to dispatch(), and erasing the entry under
 * the lock decides which of the two wins. Timer callbacks arrive with no timer lock held, so this
 * table may call the timer service while holding its own lock.
 */
#include "foundation/messaging/CzRequestTable.h"

#include <vector>

namespace NzMessaging {

std::array<std::atomic<uint32_t>, CzCounters::kCount>& CzCounters::counters()
{
    static std::array<std::atomic<uint32_t>, kCount> values;
    // A function-local static is initialised once even with several threads, so no counter is
    // reset after use. The first next(0) returns 2.
    static bool started = [] {
        for (auto& v : values)
            v.store(1);
        return true;
    }();
    (void)started;
    return values;
}

uint32_t CzCounters::next(uint32_t index)
{
    if (index >= kCount)
        return 0;
    return counters()[index].fetch_add(1) + 1;
}

CzRequestTable::~CzRequestTable()
{
    NzFoundation::CzScopedLock lock(m_lock);
    for (auto& [id, entry] : m_entries)
        if (entry.hasTimer)
            m_timers.removeTimer(entry.timerIndex);
    m_entries.clear();
}

void CzRequestTable::add(uint32_t requestId, IzCmdCallBack* callback, uint32_t timeoutSeconds)
{
    uint32_t index = 0;
    // The timer carries the request number; with no timer left the request
    // simply waits for its reply.
    bool hasTimer = m_timers.addTimer(timeoutSeconds, this, requestId, index);
    NzFoundation::CzScopedLock lock(m_lock);
    // The new timer was taken while a replaced entry still held its own, so their indexes differ
    // and a late firing of the old timer fails the check in onTimer().
    auto it = m_entries.find(requestId);
    if (it != m_entries.end() && it->second.hasTimer)
        m_timers.removeTimer(it->second.timerIndex);
    m_entries[requestId] = Entry{callback, index, hasTimer};
    // Armed only after the entry is stored; a timer firing earlier would find no entry to time
    // out.
    if (hasTimer)
        m_timers.armTimer(index);
}

bool CzRequestTable::dispatch(uint32_t sourceId, CzCommand* command, uint32_t userId, CzMsgChannel* channel,
                              bool timedOut)
{
    Entry entry{};
    {
        NzFoundation::CzScopedLock lock(m_lock);
        auto it = m_entries.find(sourceId);
        if (it == m_entries.end())
            return false;
        // Copied and erased before the callback runs, so a second dispatch of the same number
        // returns false.
        entry = it->second;
        m_entries.erase(it);
    }
    // Needed after a time-out too, since an armed timer repeats until it is removed.
    if (entry.hasTimer)
        m_timers.removeTimer(entry.timerIndex);
    if (entry.callback)
        entry.callback->cmdCallBack(sourceId, command, userId, channel, timedOut);
    return true;
}

void CzRequestTable::removeCallBack(IzCmdCallBack* callback)
{
    std::vector<uint32_t> timers;
    {
        NzFoundation::CzScopedLock lock(m_lock);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second.callback == callback) {
                if (it->second.hasTimer)
                    timers.push_back(it->second.timerIndex);
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (uint32_t t : timers)
        m_timers.removeTimer(t);
}

size_t CzRequestTable::pendingCount()
{
    NzFoundation::CzScopedLock lock(m_lock);
    return m_entries.size();
}

void CzRequestTable::onTimer(uint32_t timerIndex, uint32_t, uintptr_t userWord)
{
    uint32_t requestId = static_cast<uint32_t>(userWord);
    {
        // A timer of an entry already answered (or replaced) fires for nobody. Its
        // slot was freed with the entry and may already serve a newer request, so
        // it is left alone.
        NzFoundation::CzScopedLock lock(m_lock);
        auto it = m_entries.find(requestId);
        if (it == m_entries.end() || !it->second.hasTimer || it->second.timerIndex != timerIndex)
            return;
    }
    // The lock is free again here, so a reply may take the entry first; dispatch() then finds
    // nothing and calls nobody.
    dispatch(requestId, nullptr, 0, nullptr, true);
}

}

/*
 * Runs repeating timers with a resolution of one second. Each table has a fixed set of slots and a
 * thread loop that collects the due ones under the lock and calls them after releasing it. The
 * service adds tables as they fill up and hands out global indexes made of the table's base plus
 * the slot. A timer is added inactive and starts counting when armed, so its owner can record the
 * index first.
 */
#include "foundation/messaging/CzTimerTable.h"

#include <ctime>
#include <utility>

namespace NzFoundation {

CzTimerTable::CzTimerTable(uint32_t baseIndex) : m_baseIndex(baseIndex)
{
    // Slot numbers are stored as pointer values, so slot 0 is a null pointer; only the result of
    // pop() tells whether a slot was free.
    for (uintptr_t i = 0; i < kSlots; ++i)
        m_free.push(reinterpret_cast<void*>(i));
}

CzTimerTable::~CzTimerTable()
{
    // The thread uses the slots and the lock, so it must have ended before they are destroyed.
    stop();
    join();
}

uint32_t CzTimerTable::nowSeconds()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

bool CzTimerTable::add(uint32_t& slot, uint32_t intervalSeconds, IzTimer* callback, uintptr_t userWord)
{
    CzScopedLock lock(m_lock);
    void* entry = nullptr;
    if (!m_free.pop(entry))
        return false;
    slot = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entry));
    m_slots[slot] = Slot{callback, intervalSeconds, 0, userWord, true, true};
    return true;
}

bool CzTimerTable::arm(uint32_t slot, uint32_t now)
{
    CzScopedLock lock(m_lock);
    if (slot >= kSlots || !m_slots[slot].used)
        return false;
    // Counting starts here, so arming a running timer again restarts its interval.
    m_slots[slot].last = now;
    m_slots[slot].inactive = false;
    return true;
}

bool CzTimerTable::remove(uint32_t slot)
{
    CzScopedLock lock(m_lock);
    // The used check also keeps a second removal from putting the same slot on the free list
    // twice.
    if (slot >= kSlots || !m_slots[slot].used)
        return false;
    m_slots[slot] = Slot{};
    m_free.push(reinterpret_cast<void*>(static_cast<uintptr_t>(slot)));
    return true;
}

uint32_t CzTimerTable::freeSlots()
{
    CzScopedLock lock(m_lock);
    return static_cast<uint32_t>(m_free.size());
}

bool CzTimerTable::checkTimers(uint32_t now)
{
    struct Due {
        IzTimer* callback;
        uint32_t index;
        uint32_t elapsed;
        uintptr_t userWord;
    };
    std::vector<Due> due;
    {
        CzScopedLock lock(m_lock);
        for (uint32_t i = 0; i < kSlots; ++i) {
            Slot& s = m_slots[i];
            if (!s.used || s.inactive || !s.callback)
                continue;
            // With an interval of 5 and last at 100, the timer is due from 105. A pass delayed
            // until 117 makes one call with 17 elapsed, not three, and the next is due at 122.
            if (now - s.last >= s.interval) {
                // A last of 0 is no real start time, so the interval is reported instead of the
                // whole clock value.
                uint32_t elapsed = s.last == 0 ? s.interval : now - s.last;
                due.push_back({s.callback, m_baseIndex + i, elapsed, s.userWord});
                s.last = now;
            }
        }
    }
    // Called without the lock, so a callback may add, arm or remove timers. One removed after it
    // was collected is still called, so callbacks must check the index.
    for (const Due& d : due)
        d.callback->onTimer(d.index, d.elapsed, d.userWord);
    return !due.empty();
}

bool CzTimerTable::checkTimers()
{
    return checkTimers(nowSeconds());
}

void CzTimerTable::run()
{
    while (!m_stop.load()) {
        bool fired = checkTimers();
        m_wake.wait(fired ? 500 : 900);
    }
}

void CzTimerTable::stop()
{
    // The flag is set before the signal; a thread woken first could see it unset and wait again.
    m_stop.store(true);
    m_wake.signal();
}

void CzTimerService::init(bool autoStart)
{
    CzScopedLock lock(m_lock);
    m_autoStart = autoStart;
    // A repeated call keeps the existing tables; the new autoStart value applies to tables added
    // later.
    if (!m_tables.empty())
        return;
    m_tables.push_back(std::make_unique<CzTimerTable>(0));
    if (autoStart)
        m_tables.back()->start();
}

bool CzTimerService::addTimer(uint32_t intervalSeconds, IzTimer* callback, uintptr_t userWord, uint32_t& globalIndex)
{
    CzScopedLock lock(m_lock);
    for (auto& t : m_tables) {
        uint32_t slot;
        if (t->add(slot, intervalSeconds, callback, userWord)) {
            globalIndex = t->baseIndex() + slot;
            return true;
        }
    }
    if (m_tables.size() >= kMaxTables)
        return false;
    // The base is computed before the table is appended, so the third table starts at 2 * kSlots.
    m_tables.push_back(std::make_unique<CzTimerTable>(static_cast<uint32_t>(m_tables.size()) * CzTimerTable::kSlots));
    if (m_autoStart)
        m_tables.back()->start();
    uint32_t slot;
    if (!m_tables.back()->add(slot, intervalSeconds, callback, userWord))
        return false;
    globalIndex = m_tables.back()->baseIndex() + slot;
    return true;
}

bool CzTimerService::armTimer(uint32_t globalIndex)
{
    CzScopedLock lock(m_lock);
    // Division gives the table and the remainder the slot. This relies on tables keeping their
    // position until shutdown() drops them all.
    size_t t = globalIndex / CzTimerTable::kSlots;
    return t < m_tables.size() && m_tables[t]->arm(globalIndex % CzTimerTable::kSlots, CzTimerTable::nowSeconds());
}

bool CzTimerService::removeTimer(uint32_t globalIndex)
{
    CzScopedLock lock(m_lock);
    size_t t = globalIndex / CzTimerTable::kSlots;
    return t < m_tables.size() && m_tables[t]->remove(globalIndex % CzTimerTable::kSlots);
}

void CzTimerService::shutdown()
{
    std::vector<std::unique_ptr<CzTimerTable>> tables;
    {
        CzScopedLock lock(m_lock);
        // Swapped out so that the joins happen without the lock: a callback still running may need
        // it for addTimer() or removeTimer(), and joining its thread while holding it would
        // deadlock.
        tables.swap(m_tables);
    }
    for (auto& t : tables) {
        t->stop();
        t->join();
    }
}

size_t CzTimerService::tableCount()
{
    CzScopedLock lock(m_lock);
    return m_tables.size();
}

CzTimerTable* CzTimerService::table(size_t i)
{
    CzScopedLock lock(m_lock);
    // The service keeps ownership; the pointer is good only until shutdown() destroys the tables.
    return i < m_tables.size() ? m_tables[i].get() : nullptr;
}

}

#pragma once
// Timers in whole seconds, served by timer tables that each run a thread of
// their own. A table holds 200 slots; a service holds up to 50 tables, so a
// timer's global index (table base + slot) runs from 0 to 9999.
//
// Thread use: add/arm/remove from any thread; callbacks run on the table's
// thread, outside the table's lock (a callback may add or remove timers).

#include "foundation/core/CzCriticalSection.h"
#include "foundation/core/CzQueue.h"
#include "foundation/core/CzThread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace NzFoundation {

class IzTimer {
public:
    virtual ~IzTimer() = default;
    virtual void onTimer(uint32_t timerIndex, uint32_t elapsedSeconds, uintptr_t userWord) = 0;
};

class CzTimerTable : public CzThread {
public:
    static constexpr uint32_t kSlots = 200;

    explicit CzTimerTable(uint32_t baseIndex);
    ~CzTimerTable() override;

    // Fills a free slot, inactive until arm(); false when the table is full.
    bool add(uint32_t& slot, uint32_t intervalSeconds, IzTimer* callback, uintptr_t userWord);
    // Activates the slot with its last firing time set to now.
    bool arm(uint32_t slot, uint32_t nowSeconds);
    bool remove(uint32_t slot);
    // One pass; true when any timer fired.
    bool checkTimers(uint32_t nowSeconds);
    bool checkTimers();
    uint32_t baseIndex() const { return m_baseIndex; }
    uint32_t freeSlots();

    void run() override;
    void stop() override;

    static uint32_t nowSeconds();

private:
    struct Slot {
        IzTimer* callback = nullptr;
        uint32_t interval = 0;
        uint32_t last = 0;
        uintptr_t userWord = 0;
        bool inactive = true;
        bool used = false;
    };

    CzCriticalSection m_lock{true};
    std::array<Slot, kSlots> m_slots{};
    CzQueue m_free{kSlots + 2}; // the free slot numbers, lowest first at start
    uint32_t m_baseIndex;
    std::atomic<bool> m_stop{false};
    CzEvent m_wake;
};

class CzTimerService {
public:
    static constexpr uint32_t kMaxTables = 50;

    CzTimerService() = default;
    ~CzTimerService() { shutdown(); }

    void init(bool autoStart);
    // Adds an inactive timer; false with 50 full tables.
    bool addTimer(uint32_t intervalSeconds, IzTimer* callback, uintptr_t userWord, uint32_t& globalIndex);
    bool armTimer(uint32_t globalIndex);
    bool removeTimer(uint32_t globalIndex);
    // Stops every table's thread, joins it and deletes the table.
    void shutdown();
    size_t tableCount();
    CzTimerTable* table(size_t i);

private:
    CzCriticalSection m_lock{true};
    std::vector<std::unique_ptr<CzTimerTable>> m_tables;
    bool m_autoStart = false;
};

}

#pragma once
// The process-wide registry from class id to a pool of ready instances.
// Register each class once (registering the same class again is harmless);
// two different classes with one id stop the program, since every peer decodes
// commands by that id.
//
// Every frame received looks its commands up here, from several threads: the
// look-up takes no lock (registration publishes into a table that readers
// probe with atomic loads), and neither do the pools.

#include "foundation/core/CzCriticalSection.h"
#include "foundation/core/CzObject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace NzFoundation {

class CzObjectPool {
public:
    static constexpr size_t kKeepCount = 10;

    explicit CzObjectPool(const CzRuntimeClass& record);
    ~CzObjectPool();
    CzObjectPool(const CzObjectPool&) = delete;
    CzObjectPool& operator=(const CzObjectPool&) = delete;

    // An instance at its default field values.
    CzObject* take();
    // Queued while fewer than ten are idle, else destroyed.
    void giveBack(CzObject* instance);
    size_t idleCount() const;
    const CzRuntimeClass& record() const { return m_record; }

private:
    // The idle instances, each in a slot of its own: a take swaps one out and
    // a give-back swaps one into an empty slot, each with one atomic step and
    // no lock. The lowest slots are tried first, so a hot instance comes back.
    const CzRuntimeClass& m_record;
    std::atomic<CzObject*> m_idle[kKeepCount];
};

class CzClassRegistry {
public:
    static CzClassRegistry& instance()
    {
        static CzClassRegistry* const registry = new CzClassRegistry; // lives until the process ends
        return *registry;
    }

    // Registers the record and its base chain; returns the record.
    const CzRuntimeClass& registerClass(const CzRuntimeClass& record);
    template <class T>
    static const CzRuntimeClass& add() { return instance().registerClass(T::runtimeClass()); }

    const CzRuntimeClass* find(uint32_t classId);
    // Null for an id that is not registered.
    CzObject* takeInstance(uint32_t classId);
    // An id without a pool is ignored (and the instance destroyed).
    void giveBack(uint32_t classId, CzObject* instance);
    // Back to the pool of the instance's own class.
    void giveBack(CzObject* instance);
    size_t idleCount(uint32_t classId);

private:
    // Open addressing by class id. A slot is taken once its pool is stored
    // (release); readers stop at the first slot without a pool.
    struct Slot {
        std::atomic<uint32_t> classId{0};
        std::atomic<CzObjectPool*> pool{nullptr};
    };
    struct Table {
        explicit Table(size_t capacity) : mask(capacity - 1), slots(new Slot[capacity]) {}
        size_t mask;
        std::unique_ptr<Slot[]> slots;
    };

    CzClassRegistry() = default;
    CzObjectPool* poolOf(uint32_t classId) const;
    static void insert(Table& table, uint32_t classId, CzObjectPool* pool);

    CzCriticalSection m_lock{true}; // serialises registration
    std::vector<std::unique_ptr<CzObjectPool>> m_pools;
    // Outgrown tables are kept: a reader may still be probing one.
    std::vector<std::unique_ptr<Table>> m_tables;
    std::atomic<const Table*> m_table{nullptr};
};

}

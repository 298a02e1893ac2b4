/*
 * Maps class ids to pools of reusable objects. Registration walks the base chain and, under a
 * lock, publishes each new pool twice: in a hash table for look-ups by id, and in the class record
 * for returns by instance. Look-ups and pool traffic use atomics alone. A returned object keeps
 * its old field values until the next take resets it.
 */
#include "foundation/core/CzClassRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace NzFoundation {

CzRuntimeClass& CzObject::runtimeClass()
{
    static CzRuntimeClass record{"CzObject", classNameCrc("CzObject"), nullptr,
                                 []() -> CzObject* { return new CzObject(); }};
    return record;
}

bool CzObject::isKindOf(const CzRuntimeClass& ancestor) const
{
    // Starts at the object's own class, so a class counts as a kind of itself.
    for (const CzRuntimeClass* r = getRuntimeClass(); r; r = r->base)
        if (r->classId == ancestor.classId)
            return true;
    return false;
}

CzObjectPool::CzObjectPool(const CzRuntimeClass& record) : m_record(record)
{
    // A new pool starts with every slot filled. Relaxed stores suffice because registerClass()
    // publishes the pool with a release store afterwards.
    for (auto& slot : m_idle)
        slot.store(m_record.factory(), std::memory_order_relaxed);
}

CzObjectPool::~CzObjectPool()
{
    for (auto& slot : m_idle)
        if (CzObject* o = slot.exchange(nullptr))
            o->destroy();
}

CzObject* CzObjectPool::take()
{
    CzObject* o = nullptr;
    // The plain load skips empty slots cheaply; the exchange settles races, and a thread that
    // loses one gets null and tries the next slot. Acquire pairs with the release in giveBack(),
    // making the returning thread's writes visible before the reset.
    for (auto& slot : m_idle)
        if (slot.load(std::memory_order_relaxed) && (o = slot.exchange(nullptr, std::memory_order_acquire)))
            break;
    // A queued instance is reset here: it is ours alone now.
    if (o)
        o->reset();
    else
        o = m_record.factory();
    o->onRecycle();
    return o;
}

void CzObjectPool::giveBack(CzObject* instance)
{
    if (!instance)
        return;
    for (auto& slot : m_idle) {
        // Set anew for each slot, because a failed exchange overwrites it with the pointer it
        // found.
        CzObject* empty = nullptr;
        if (!slot.load(std::memory_order_relaxed) &&
            slot.compare_exchange_strong(empty, instance, std::memory_order_release, std::memory_order_relaxed))
            return;
    }
    instance->destroy();
}

size_t CzObjectPool::idleCount() const
{
    // Slots are read one after another, so with other threads active the sum is only an estimate.
    size_t n = 0;
    for (const auto& slot : m_idle)
        n += slot.load(std::memory_order_acquire) != nullptr;
    return n;
}

void CzClassRegistry::insert(Table& table, uint32_t classId, CzObjectPool* pool)
{
    // Probes linearly and wraps: with 256 slots, id 0x1FF starts at 255 and goes on to 0. The id
    // is stored before the pool, so a reader that sees the pool also sees its id.
    for (size_t i = classId & table.mask;; i = (i + 1) & table.mask) {
        Slot& slot = table.slots[i];
        if (!slot.pool.load(std::memory_order_relaxed)) {
            slot.classId.store(classId, std::memory_order_relaxed);
            slot.pool.store(pool, std::memory_order_release);
            return;
        }
    }
}

CzObjectPool* CzClassRegistry::poolOf(uint32_t classId) const
{
    const Table* table = m_table.load(std::memory_order_acquire);
    if (!table)
        return nullptr;
    // Ends because at least half the slots are empty. Slots are never cleared, so an empty one
    // proves the id is absent.
    for (size_t i = classId & table->mask;; i = (i + 1) & table->mask) {
        const Slot& slot = table->slots[i];
        CzObjectPool* pool = slot.pool.load(std::memory_order_acquire);
        if (!pool)
            return nullptr;
        if (slot.classId.load(std::memory_order_relaxed) == classId)
            return pool;
    }
}

const CzRuntimeClass& CzClassRegistry::registerClass(const CzRuntimeClass& record)
{
    // Bases go first, before the lock is taken, and each level locks for itself.
    if (record.base)
        registerClass(*record.base);
    CzScopedLock lock(m_lock);
    if (CzObjectPool* existing = poolOf(record.classId)) {
        // Records are compared by address, so a class must keep one record for the whole run.
        if (&existing->record() != &record) {
            std::printf("There is conflict !!! Exit [%s]=[%s]\n", existing->record().name, record.name);
            std::fflush(stdout);
            std::exit(1);
        }
        return record;
    }
    m_pools.push_back(std::make_unique<CzObjectPool>(record));
    CzObjectPool* pool = m_pools.back().get();

    // The table stays at most half full; a full one is copied into one twice
    // the size, which is then published in its place.
    Table* table = m_tables.empty() ? nullptr : m_tables.back().get();
    // The new pool is already counted: 128 pools fit in 256 slots, and the 129th brings a table of
    // 512. Sizes stay powers of two, which the mask requires.
    if (!table || 2 * m_pools.size() > table->mask + 1) {
        auto grown = std::make_unique<Table>(table ? 2 * (table->mask + 1) : 256);
        // This loop inserts the new pool too, as it is already in the list.
        for (const auto& p : m_pools)
            insert(*grown, p->record().classId, p.get());
        m_tables.push_back(std::move(grown));
        m_table.store(m_tables.back().get(), std::memory_order_release);
    } else {
        insert(*table, record.classId, pool);
    }
    record.pool.store(pool, std::memory_order_release);
    return record;
}

const CzRuntimeClass* CzClassRegistry::find(uint32_t classId)
{
    CzObjectPool* pool = poolOf(classId);
    return pool ? &pool->record() : nullptr;
}

CzObject* CzClassRegistry::takeInstance(uint32_t classId)
{
    CzObjectPool* pool = poolOf(classId);
    return pool ? pool->take() : nullptr;
}

void CzClassRegistry::giveBack(uint32_t classId, CzObject* instance)
{
    if (!instance)
        return;
    if (CzObjectPool* pool = poolOf(classId))
        pool->giveBack(instance);
    else
        instance->destroy();
}

void CzClassRegistry::giveBack(CzObject* instance)
{
    if (!instance)
        return;
    // The record holds its own pool, so no table probe is needed; it is null until the class is
    // registered.
    if (CzObjectPool* pool = instance->getRuntimeClass()->pool.load(std::memory_order_acquire))
        pool->giveBack(instance);
    else
        instance->destroy();
}

size_t CzClassRegistry::idleCount(uint32_t classId)
{
    CzObjectPool* pool = poolOf(classId);
    return pool ? pool->idleCount() : 0;
}

}

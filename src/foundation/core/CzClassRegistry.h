#pragma once
// The process-wide registry from class id to a pool of ready instances.
// Register each class once (registering the same class again is harmless);
// two different classes with one id stop the program, since every peer decodes
// commands by that id.

#include "foundation/core/CzCriticalSection.h"
#include "foundation/core/CzObject.h"

#include <cstdint>
#include <map>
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
    size_t idleCount() const { return m_idle.size(); }
    const CzRuntimeClass& record() const { return m_record; }

private:
    const CzRuntimeClass& m_record;
    std::vector<CzObject*> m_idle;
};

class CzClassRegistry {
public:
    static CzClassRegistry& instance();

    // Registers the record and its base chain; returns the record.
    const CzRuntimeClass& registerClass(const CzRuntimeClass& record);
    template <class T>
    static const CzRuntimeClass& add() { return instance().registerClass(T::runtimeClass()); }

    const CzRuntimeClass* find(uint32_t classId);
    // Null for an id that is not registered.
    CzObject* takeInstance(uint32_t classId);
    // An id without a pool is ignored (and the instance destroyed).
    void giveBack(uint32_t classId, CzObject* instance);
    void giveBack(CzObject* instance);
    size_t idleCount(uint32_t classId);

private:
    CzClassRegistry() = default;
    CzCriticalSection m_lock{true};
    std::map<uint32_t, std::unique_ptr<CzObjectPool>> m_pools;
};

}

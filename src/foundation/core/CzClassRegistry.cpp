#include "foundation/core/CzClassRegistry.h"

#include <cstdio>
#include <cstdlib>

namespace NzFoundation {

CzRuntimeClass& CzObject::runtimeClass()
{
    static CzRuntimeClass record{"CzObject", classNameCrc("CzObject"), nullptr,
                                 []() -> CzObject* { return new CzObject(); }};
    return record;
}

bool CzObject::isKindOf(const CzRuntimeClass& ancestor) const
{
    for (const CzRuntimeClass* r = getRuntimeClass(); r; r = r->base)
        if (r->classId == ancestor.classId)
            return true;
    return false;
}

CzObjectPool::CzObjectPool(const CzRuntimeClass& record) : m_record(record)
{
    m_idle.reserve(kKeepCount + 1);
    for (size_t i = 0; i < kKeepCount; ++i)
        m_idle.push_back(m_record.factory());
}

CzObjectPool::~CzObjectPool()
{
    for (CzObject* o : m_idle)
        o->destroy();
}

CzObject* CzObjectPool::take()
{
    CzObject* o;
    if (m_idle.empty()) {
        o = m_record.factory();
    } else {
        o = m_idle.back();
        m_idle.pop_back();
        o->reset();
    }
    o->onRecycle();
    return o;
}

void CzObjectPool::giveBack(CzObject* instance)
{
    if (!instance)
        return;
    if (m_idle.size() < kKeepCount)
        m_idle.push_back(instance);
    else
        instance->destroy();
}

CzClassRegistry& CzClassRegistry::instance()
{
    static CzClassRegistry* registry = new CzClassRegistry; // lives until the process ends
    return *registry;
}

const CzRuntimeClass& CzClassRegistry::registerClass(const CzRuntimeClass& record)
{
    if (record.base)
        registerClass(*record.base);
    CzScopedLock lock(m_lock);
    auto it = m_pools.find(record.classId);
    if (it != m_pools.end()) {
        if (&it->second->record() != &record) {
            std::printf("There is conflict !!! Exit [%s]=[%s]\n", it->second->record().name, record.name);
            std::fflush(stdout);
            std::exit(1);
        }
        return record;
    }
    m_pools.emplace(record.classId, std::make_unique<CzObjectPool>(record));
    return record;
}

const CzRuntimeClass* CzClassRegistry::find(uint32_t classId)
{
    CzScopedLock lock(m_lock);
    auto it = m_pools.find(classId);
    return it == m_pools.end() ? nullptr : &it->second->record();
}

CzObject* CzClassRegistry::takeInstance(uint32_t classId)
{
    CzScopedLock lock(m_lock);
    auto it = m_pools.find(classId);
    return it == m_pools.end() ? nullptr : it->second->take();
}

void CzClassRegistry::giveBack(uint32_t classId, CzObject* instance)
{
    if (!instance)
        return;
    CzScopedLock lock(m_lock);
    auto it = m_pools.find(classId);
    if (it == m_pools.end()) {
        instance->destroy();
        return;
    }
    it->second->giveBack(instance);
}

void CzClassRegistry::giveBack(CzObject* instance)
{
    if (instance)
        giveBack(instance->getClassId(), instance);
}

size_t CzClassRegistry::idleCount(uint32_t classId)
{
    CzScopedLock lock(m_lock);
    auto it = m_pools.find(classId);
    return it == m_pools.end() ? 0 : it->second->idleCount();
}

}

/*
 * Keeps message loops by thread id: adding and removing act on the calling thread's entry, while a
 * lookup may also name another thread.
 */
#include "toolkit/CuAppModule.h"

#include "foundation/core/CzThread.h"

using NzFoundation::CzScopedLock;
using NzFoundation::CzThread;

CuAppModule& CuAppModule::instance()
{
    static CuAppModule module;
    return module;
}

bool CuAppModule::addMessageLoop(CuMessageLoop* loop)
{
    CzScopedLock lock(m_lock);
    // A null loop or a thread that already has an entry gives false, and emplace leaves the
    // earlier loop in place.
    return loop && m_loops.emplace(CzThread::currentThreadId(), loop).second;
}

bool CuAppModule::removeMessageLoop()
{
    CzScopedLock lock(m_lock);
    return m_loops.erase(CzThread::currentThreadId()) > 0;
}

CuMessageLoop* CuAppModule::getMessageLoop() const { return getMessageLoop(CzThread::currentThreadId()); }

CuMessageLoop* CuAppModule::getMessageLoop(uint32_t threadId) const
{
    CzScopedLock lock(m_lock);
    auto it = m_loops.find(threadId);
    return it == m_loops.end() ? nullptr : it->second;
}

/*
 * Guards a recursive mutex with an initialised flag, and passes signals between threads through a
 * flag under a mutex.
 */
#include "foundation/core/CzCriticalSection.h"

namespace NzFoundation {

bool CzCriticalSection::enter()
{
    if (!m_initialised.load())
        return false;
    m_mutex.lock();
    return true;
}

bool CzCriticalSection::leave()
{
    if (!m_initialised.load())
        return false;
    m_mutex.unlock();
    return true;
}

void CzEvent::signal()
{
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    m_cond.notify_one();
}

bool CzEvent::wait(unsigned timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // The flag keeps a signal sent before the wait; several such signals count as one.
    bool got = m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_signalled; });
    m_signalled = false;
    return got;
}

}

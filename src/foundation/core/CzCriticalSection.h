#pragma once
// Locks and events of the foundation. Critical sections are recursive and do
// nothing outside init()..destroy(), so static objects may lock safely during
// start-up and shut-down.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace NzFoundation {

class CzCriticalSection {
public:
    // Process-wide sections pass true so they are usable before main runs.
    explicit CzCriticalSection(bool initialised = true) : m_initialised(initialised) {}
    CzCriticalSection(const CzCriticalSection&) = delete;
    CzCriticalSection& operator=(const CzCriticalSection&) = delete;

    void init() { m_initialised.store(true); }
    void destroy() { m_initialised.store(false); }
    bool isInitialised() const { return m_initialised.load(); }

    // Both return whether the section was taken or left.
    bool enter();
    bool leave();

private:
    std::recursive_mutex m_mutex;
    std::atomic<bool> m_initialised;
};

// Enters on construction and leaves on destruction, each only when the section
// is initialised.
class CzScopedLock {
public:
    explicit CzScopedLock(CzCriticalSection& section) : m_section(&section), m_held(section.enter()) {}
    ~CzScopedLock()
    {
        if (m_held)
            m_section->leave();
    }
    CzScopedLock(const CzScopedLock&) = delete;
    CzScopedLock& operator=(const CzScopedLock&) = delete;

private:
    CzCriticalSection* m_section;
    bool m_held;
};

// Auto-reset event: one wait consumes one signal.
class CzEvent {
public:
    void signal();
    // Waits up to timeoutMs; returns true when the event was signalled.
    bool wait(unsigned timeoutMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_signalled = false;
};

}

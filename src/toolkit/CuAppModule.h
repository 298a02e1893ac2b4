#pragma once
// The process-wide map from thread id to that thread's message loop, so code
// on the UI thread (the main frame's creation) can find its loop to set the
// frame rate and add filters and frame handlers. Every call takes the map's lock.

#include "foundation/core/CzCriticalSection.h"

#include <cstdint>
#include <map>

class CuMessageLoop;

class CuAppModule {
public:
    static CuAppModule& instance();

    // False when the thread already has a loop.
    bool addMessageLoop(CuMessageLoop* loop);
    bool removeMessageLoop();
    CuMessageLoop* getMessageLoop() const;
    CuMessageLoop* getMessageLoop(uint32_t threadId) const;

private:
    CuAppModule() = default;
    mutable NzFoundation::CzCriticalSection m_lock{true};
    std::map<uint32_t, CuMessageLoop*> m_loops;
};

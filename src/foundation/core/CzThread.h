#pragma once
// Abstract thread: subclasses supply run() and stop(). A thread is stopped
// cooperatively (stop() asks the body to end) and joined; it is never killed.

#include <cstdint>
#include <thread>

namespace NzFoundation {

class CzThread {
public:
    CzThread() = default;
    // Joins a thread that still runs; owners call stop() first so the body ends.
    virtual ~CzThread();
    CzThread(const CzThread&) = delete;
    CzThread& operator=(const CzThread&) = delete;

    // False when this object already started a thread (a finished object
    // cannot be started again).
    bool start();
    // Waits for the body to end. Safe to call when no thread runs.
    void join();

    uint32_t threadId() const { return m_threadId; }
    bool isRunning() const { return m_thread.joinable(); }

    static bool sleep(uint32_t milliseconds);
    // A small number identifying the calling thread in log lines.
    static uint32_t currentThreadId();

    virtual void run() = 0;
    virtual void stop() = 0;

private:
    static void threadEntry(CzThread* self);

    std::thread m_thread;
    uint32_t m_threadId = 0;
};

}

#pragma once
// A fixed set of threads that run posted jobs in order. Page handlers run
// here, off the connection loop, so a slow page (a password hash) delays no
// other connection's reading or writing.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::http {

class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool(); // runs what is queued, then joins
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> job);
    // Runs every job already posted, then ends the threads; posting after
    // this is a fault.
    void finish();

private:
    void work();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_finishing = false;
    std::vector<std::thread> m_threads;
};

}

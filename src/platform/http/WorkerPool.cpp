/*
 * Jobs pass through one locked queue to whichever worker is free, and finish() drains it before
 * joining.
 */
#include "platform/http/WorkerPool.h"

namespace platform::http {

WorkerPool::WorkerPool(int threads)
{
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool()
{
    finish();
}

void WorkerPool::post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WorkerPool::finish()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_finishing = true;
    }
    m_wake.notify_all();
    // The destructor calls this again after an explicit finish(); threads already joined are no
    // longer joinable and are skipped.
    for (auto& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

void WorkerPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return m_finishing || !m_jobs.empty(); });
            // Empty here means finishing, so a worker leaves only once the queue is drained.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Run without the lock, so other workers can take jobs meanwhile.
        job();
    }
}

}

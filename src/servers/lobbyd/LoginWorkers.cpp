#include "servers/lobbyd/LoginWorkers.h"

#include "servers/lobbyd/PasswordHash.h"

#include <algorithm>
#include <sodium.h>

namespace lobbyd {

LoginWorkers::LoginWorkers(unsigned threads, size_t maxQueued) : m_maxQueued(maxQueued)
{
    for (unsigned i = 0; i < std::max(1u, threads); ++i)
        m_threads.emplace_back([this] { work(); });
}

LoginWorkers::~LoginWorkers()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
    for (Job& job : m_queue)
        sodium_memzero(job.password.data(), job.password.size());
}

bool LoginWorkers::submit(Job job)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_queue.size() >= m_maxQueued) {
            sodium_memzero(job.password.data(), job.password.size());
            return false;
        }
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

std::vector<LoginWorkers::Job> LoginWorkers::takeDone()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<Job> done;
    done.swap(m_done);
    return done;
}

size_t LoginWorkers::outstanding() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queue.size() + m_running + m_done.size();
}

void LoginWorkers::work()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_running;
        lock.unlock();
        job.ok = PasswordHash::verify(job.hash, job.password);
        sodium_memzero(job.password.data(), job.password.size());
        job.password.clear();
        lock.lock();
        --m_running;
        m_done.push_back(std::move(job));
    }
}

}

#include "servers/lobbyd/LoginWorkers.h"

#include "servers/lobbyd/PasswordHash.h"

#include <algorithm>
#include <sodium.h>

namespace lobbyd {

LoginWorkers::LoginWorkers(unsigned threads, size_t maxQueued, size_t maxQueuedPerAddress)
    : m_maxQueued(maxQueued), m_maxPerAddress(maxQueuedPerAddress)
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
    for (auto& [address, queue] : m_queues)
        for (Job& job : queue)
            wipe(job);
}

void LoginWorkers::wipe(Job& job)
{
    sodium_memzero(job.password.data(), job.password.size());
    job.password.clear();
}

LoginWorkers::Submitted LoginWorkers::submit(Job job)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::deque<Job>* queue = nullptr;
        if (auto it = m_queues.find(job.address); it != m_queues.end())
            queue = &it->second;
        Submitted refused = m_queued >= m_maxQueued                               ? Submitted::Full
            : queue && queue->size() >= std::max<size_t>(1, m_maxPerAddress) ? Submitted::AddressFull
                                                                              : Submitted::Queued;
        if (refused != Submitted::Queued) {
            wipe(job);
            return refused;
        }
        if (!queue) {
            queue = &m_queues[job.address];
            m_turns.push_back(job.address);
        }
        queue->push_back(std::move(job));
        ++m_queued;
    }
    m_wake.notify_one();
    return Submitted::Queued;
}

bool LoginWorkers::cancel(uint64_t ticket)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_queues.begin(); it != m_queues.end(); ++it) {
        std::deque<Job>& queue = it->second;
        auto job = std::find_if(queue.begin(), queue.end(), [ticket](const Job& j) { return j.ticket == ticket; });
        if (job == queue.end())
            continue;
        wipe(*job);
        queue.erase(job);
        --m_queued;
        if (queue.empty()) {
            m_turns.erase(std::find(m_turns.begin(), m_turns.end(), it->first));
            m_queues.erase(it);
        }
        return true;
    }
    return false;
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
    return m_queued + m_running + m_done.size();
}

size_t LoginWorkers::queued() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queued;
}

// The next address in turn gives its oldest job; it goes to the back of the
// line while it has more.
bool LoginWorkers::takeNext(Job& job)
{
    if (m_turns.empty())
        return false;
    uint32_t address = m_turns.front();
    m_turns.pop_front();
    auto it = m_queues.find(address);
    job = std::move(it->second.front());
    it->second.pop_front();
    --m_queued;
    if (it->second.empty())
        m_queues.erase(it);
    else
        m_turns.push_back(address);
    return true;
}

void LoginWorkers::work()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_turns.empty(); });
        if (m_stop)
            return;
        Job job;
        if (!takeNext(job))
            continue;
        ++m_running;
        lock.unlock();
        job.ok = PasswordHash::verify(job.hash, job.password);
        wipe(job);
        lock.lock();
        --m_running;
        m_done.push_back(std::move(job));
    }
}

}

/*
 * Runs password hashes on worker threads, with one lock over all shared state. submit() files a
 * job under one id in two places, its turn in m_turns and its body in m_waiting; a worker takes
 * both out together, runs the hash with the lock released, then hands the job to its callback or
 * leaves it in m_done. The two containers must hold the same ids, so a job that leaves one has to
 * leave the other before the lock is released.
 */
#include "servers/lobbyd/LoginWorkers.h"

#include <algorithm>
#include <future>
#include <sodium.h>

namespace lobbyd {

LoginWorkers::LoginWorkers(unsigned threads, HashCost cost, size_t maxQueued, size_t maxQueuedPerAddress,
                           std::chrono::milliseconds maxWait)
    : m_cost(cost.ops == 0 ? HashCost::interactive() : cost), m_turns(maxQueued, maxQueuedPerAddress),
      m_maxWaitMs(static_cast<double>(maxWait.count()))
{
    // The stand-in hash, and what one check costs here before any has run.
    unsigned char random[16];
    randombytes_buf(random, sizeof random);
    auto began = Clock::now();
    m_standIn = PasswordHash::make(std::string(reinterpret_cast<char*>(random), sizeof random), m_cost);
    m_typicalMs = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    sodium_memzero(random, sizeof random);
    // At least one thread even when 0 are asked for, since submit() divides by their number. They
    // start last, because work() uses the members set above.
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
    // The workers are joined, so nothing else touches m_waiting and no lock is needed here.
    for (auto& [id, job] : m_waiting) {
        wipe(job);
        job.refused = true;
        // The callback is moved out first because it may move the whole job away, as the one from
        // check() does, and would otherwise move itself while running.
        if (auto finished = std::move(job.finished))
            finished(job); // its waiter hears that nothing was checked
    }
}

void LoginWorkers::wipe(Job& job)
{
    sodium_memzero(job.password.data(), job.password.size());
    job.password.clear();
}

LoginWorkers::Submitted LoginWorkers::submit(Job job)
{
    std::optional<Job> displaced;
    {
        // If 198 jobs are ahead and 2 are running, on 2 threads at 60 ms each, the wait is 200 *
        // 60 / 2 = 6000 ms, over the default 5000, so a job that is not known is refused.
        std::lock_guard<std::mutex> guard(m_lock);
        // Hashes as long as the typical check's each, shared out over the threads.
        const double waitMs = static_cast<double>(m_turns.aheadOfOther() + m_running) * m_typicalMs / m_threads.size();
        if (m_stop || (!job.known && waitMs > m_maxWaitMs)) {
            wipe(job);
            return Submitted::Full;
        }
        const uint64_t id = m_nextId++;
        std::optional<uint64_t> gone;
        switch (m_turns.add({id, job.address, job.account, job.known, job.known ? job.standing : 0}, Clock::now(), gone)) {
        case CheckQueue::Added::Queued:
            break;
        case CheckQueue::Added::Full:
            wipe(job);
            return Submitted::Full;
        case CheckQueue::Added::AddressFull:
            wipe(job);
            return Submitted::AddressFull;
        case CheckQueue::Added::AccountWaiting:
            wipe(job);
            return Submitted::AccountWaiting;
        }
        // Still under the lock that covered add(), so no worker can take the turn before its body
        // is here.
        m_waiting.emplace(id, std::move(job));
        if (gone) {
            auto it = m_waiting.find(*gone);
            displaced = std::move(it->second);
            m_waiting.erase(it);
            wipe(*displaced);
            displaced->refused = true;
            // Without a callback the displaced job goes back through takeDone(), marked refused.
            // With one it is called only after the lock is released, since the callback may call
            // into this class and m_lock is not recursive.
            if (!displaced->finished) {
                m_done.push_back(std::move(*displaced));
                displaced.reset();
            }
        }
    }
    m_wake.notify_one();
    if (displaced)
        displaced->finished(*displaced);
    return Submitted::Queued;
}

std::optional<LoginWorkers::Job> LoginWorkers::check(Job job)
{
    // Shared because std::function needs a copyable callable and a promise is not one. The job
    // that comes back can still be marked refused, if it was displaced or the workers stopped.
    auto answer = std::make_shared<std::promise<Job>>();
    job.finished = [answer](Job& done) { answer->set_value(std::move(done)); };
    std::future<Job> result = answer->get_future();
    if (submit(std::move(job)) != Submitted::Queued)
        return std::nullopt;
    return result.get();
}

bool LoginWorkers::cancel(uint64_t ticket)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A scan, because m_waiting is keyed by the queue's ids and not by the callers' tickets.
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (it->second.ticket != ticket || it->second.finished)
            continue;
        m_turns.remove(it->first);
        wipe(it->second);
        m_waiting.erase(it);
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
    return m_turns.size() + m_running + m_done.size();
}

size_t LoginWorkers::queued() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_turns.size();
}

uint64_t LoginWorkers::checksRun() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_checksRun;
}

std::chrono::milliseconds LoginWorkers::typicalCheck() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::chrono::milliseconds(static_cast<int64_t>(m_typicalMs + 0.5));
}

// The caller holds m_lock. A turn always has its body in m_waiting, so the find is not checked.
bool LoginWorkers::takeNext(Job& job)
{
    std::optional<CheckQueue::Entry> next = m_turns.take();
    if (!next)
        return false;
    auto it = m_waiting.find(next->id);
    job = std::move(it->second);
    m_waiting.erase(it);
    return true;
}

std::optional<double> LoginWorkers::run(Job& job)
{
    std::optional<double> checkMs;
    if (job.make) {
        job.newHash = job.make(job.password, m_cost);
        job.ok = !job.newHash.empty();
    } else {
        // Only the verification is timed; a rehash or a new account's hash would distort the wait
        // estimate in submit().
        auto began = Clock::now();
        job.ok = PasswordHash::verify(job.hash, job.password);
        checkMs = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        if (job.ok && PasswordHash::needsRehash(job.hash, m_cost))
            job.newHash = PasswordHash::make(job.password, m_cost);
    }
    wipe(job);
    return checkMs;
}

void LoginWorkers::work()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_turns.size() > 0; });
        // Stopping comes before waiting jobs, which are left for the destructor to refuse.
        if (m_stop)
            return;
        Job job;
        if (!takeNext(job))
            continue;
        ++m_running;
        ++m_checksRun;
        lock.unlock();
        std::optional<double> checkMs = run(job);
        std::function<void(Job&)> finished = std::move(job.finished);
        if (finished)
            finished(job);
        lock.lock();
        --m_running;
        // A moving average with weight 1/8: at 80 ms, a check of 120 ms moves it to 85.
        if (checkMs)
            m_typicalMs += (*checkMs - m_typicalMs) / 8;
        if (!finished)
            m_done.push_back(std::move(job));
    }
}

}

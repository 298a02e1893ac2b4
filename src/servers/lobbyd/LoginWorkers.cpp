#include "servers/lobbyd/LoginWorkers.h"

#include <algorithm>
#include <future>
#include <sodium.h>

namespace lobbyd {

LoginWorkers::LoginWorkers(unsigned threads, HashCost cost, size_t maxQueued, size_t maxQueuedPerAddress,
                           std::chrono::milliseconds maxWait)
    : m_cost(cost.ops == 0 ? HashCost::interactive() : cost), m_maxQueued(maxQueued),
      m_maxPerAddress(std::max<size_t>(1, maxQueuedPerAddress)), m_maxWaitMs(static_cast<double>(maxWait.count()))
{
    // What one check costs here, before any has run.
    unsigned char random[16];
    randombytes_buf(random, sizeof random);
    auto began = Clock::now();
    PasswordHash::make(std::string(reinterpret_cast<char*>(random), sizeof random), m_cost);
    m_typicalMs = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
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
    for (auto& [address, line] : m_queues)
        for (Job& job : line.jobs) {
            wipe(job);
            if (auto finished = std::move(job.finished))
                finished(job); // its waiter hears "not good"
        }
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
        Line* line = nullptr;
        if (auto it = m_queues.find(job.address); it != m_queues.end())
            line = &it->second;
        // Hashes as long as the typical check's each, shared out over the threads.
        const double waitMs = static_cast<double>(m_queued + m_running) * m_typicalMs / m_threads.size();
        Submitted refused = m_queued >= m_maxQueued || m_stop || (!job.known && waitMs > m_maxWaitMs)
            ? Submitted::Full
            : line && line->jobs.size() >= m_maxPerAddress ? Submitted::AddressFull
                                                           : Submitted::Queued;
        if (refused != Submitted::Queued) {
            wipe(job);
            return refused;
        }
        if (!line) {
            line = &m_queues[job.address];
            line->known = job.known;
            (job.known ? m_knownTurns : m_turns).push_back(job.address);
        }
        line->jobs.push_back(std::move(job));
        ++m_queued;
    }
    m_wake.notify_one();
    return Submitted::Queued;
}

std::optional<LoginWorkers::Job> LoginWorkers::check(Job job)
{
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
    for (auto it = m_queues.begin(); it != m_queues.end(); ++it) {
        std::deque<Job>& jobs = it->second.jobs;
        auto job = std::find_if(jobs.begin(), jobs.end(), [ticket](const Job& j) { return j.ticket == ticket; });
        if (job == jobs.end() || job->finished)
            continue;
        wipe(*job);
        jobs.erase(job);
        --m_queued;
        if (jobs.empty()) {
            std::deque<uint32_t>& turns = it->second.known ? m_knownTurns : m_turns;
            turns.erase(std::find(turns.begin(), turns.end(), it->first));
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

// The next address in turn gives its oldest job; it goes to the back of its
// line while it has more.
bool LoginWorkers::takeNext(Job& job)
{
    std::deque<uint32_t>& turns = m_knownTurns.empty() ? m_turns : m_knownTurns;
    if (turns.empty())
        return false;
    uint32_t address = turns.front();
    turns.pop_front();
    auto it = m_queues.find(address);
    job = std::move(it->second.jobs.front());
    it->second.jobs.pop_front();
    --m_queued;
    if (it->second.jobs.empty())
        m_queues.erase(it);
    else
        turns.push_back(address);
    return true;
}

std::optional<double> LoginWorkers::run(Job& job)
{
    std::optional<double> checkMs;
    if (job.make) {
        job.newHash = job.make(job.password, m_cost);
        job.ok = !job.newHash.empty();
    } else {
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
        m_wake.wait(lock, [this] { return m_stop || m_queued > 0; });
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
        if (checkMs)
            m_typicalMs += (*checkMs - m_typicalMs) / 8;
        if (!finished)
            m_done.push_back(std::move(job));
    }
}

}

#pragma once
// Password checks off the lobby's loop thread: an Argon2id check takes tens
// of milliseconds and a lot of memory on purpose, so a few worker threads do
// them while the loop goes on serving everyone else. The loop submits a job
// and collects finished ones with takeDone(). The queue is bounded in all and
// per address, and the workers take the addresses in turn, so one address
// that sends many logins waits behind its own jobs, not everyone else's. The
// job of a connection that closed is cancelled, not checked.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace lobbyd {

class LoginWorkers {
public:
    struct Job {
        uint64_t ticket = 0;  // the caller's own number for the job
        uint32_t address = 0; // whose turn it is: jobs of one address queue behind each other
        std::string hash;     // the stored hash
        std::string password; // wiped once checked
        bool ok = false;
    };
    enum class Submitted { Queued, Full, AddressFull };

    LoginWorkers(unsigned threads, size_t maxQueued, size_t maxQueuedPerAddress);
    ~LoginWorkers();
    LoginWorkers(const LoginWorkers&) = delete;
    LoginWorkers& operator=(const LoginWorkers&) = delete;

    Submitted submit(Job job);
    // Drops the job if it is still waiting; a job being checked finishes and
    // comes back from takeDone() as usual.
    bool cancel(uint64_t ticket);
    std::vector<Job> takeDone();
    size_t outstanding() const;
    // Jobs waiting (not yet being checked).
    size_t queued() const;

private:
    void work();
    bool takeNext(Job& job);
    static void wipe(Job& job);

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    // Waiting jobs by address, and the addresses in the order of their turns.
    std::unordered_map<uint32_t, std::deque<Job>> m_queues;
    std::deque<uint32_t> m_turns;
    size_t m_queued = 0;
    std::vector<Job> m_done;
    size_t m_running = 0;
    size_t m_maxQueued;
    size_t m_maxPerAddress;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}

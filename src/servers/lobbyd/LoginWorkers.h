#pragma once
// Password checks off the lobby's loop thread: an Argon2id check takes tens
// of milliseconds and a lot of memory on purpose, so a few worker threads do
// them while the loop goes on serving everyone else. The loop submits a job
// and collects finished ones with takeDone(); the queue is bounded, so a
// login storm waits in line instead of growing without end.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lobbyd {

class LoginWorkers {
public:
    struct Job {
        uint64_t ticket = 0;  // the caller's own number for the job
        std::string hash;     // the stored hash
        std::string password; // wiped once checked
        bool ok = false;
    };

    LoginWorkers(unsigned threads, size_t maxQueued);
    ~LoginWorkers();
    LoginWorkers(const LoginWorkers&) = delete;
    LoginWorkers& operator=(const LoginWorkers&) = delete;

    // False when the queue is full.
    bool submit(Job job);
    std::vector<Job> takeDone();
    size_t outstanding() const;

private:
    void work();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    std::vector<Job> m_done;
    size_t m_running = 0;
    size_t m_maxQueued;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}

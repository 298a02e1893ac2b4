#pragma once
// Answers given after a delay, on one thread of its own, so that no web
// worker sleeps to answer late (a name without an account is answered no
// sooner than a password check would be). Whatever is still waiting when the
// queue goes is run at once, so every answer is given.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace lobbyd {

class LaterAnswers {
public:
    using Clock = std::chrono::steady_clock;

    LaterAnswers();
    ~LaterAnswers();
    LaterAnswers(const LaterAnswers&) = delete;
    LaterAnswers& operator=(const LaterAnswers&) = delete;

    // Runs answer on the queue's thread once delay has passed.
    void after(std::chrono::milliseconds delay, std::function<void()> answer);

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, std::function<void()>> m_due;
    bool m_stop = false;
    std::thread m_thread;
};

}

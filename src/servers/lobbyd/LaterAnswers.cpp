/*
 * Holds callbacks in a map sorted by due time, which after() fills and one thread empties in
 * run(), sleeping until the earliest is due or a notification comes.
 */
#include "servers/lobbyd/LaterAnswers.h"

#include <vector>

namespace lobbyd {

// run() uses the other members at once, so m_thread must stay declared last.
LaterAnswers::LaterAnswers() : m_thread([this] { run(); }) {}

LaterAnswers::~LaterAnswers()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    for (auto& [when, answer] : m_due)
        answer();
}

void LaterAnswers::after(std::chrono::milliseconds delay, std::function<void()> answer)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_due.emplace(Clock::now() + delay, std::move(answer));
    }
    m_wake.notify_all();
}

void LaterAnswers::run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stop) {
        if (m_due.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const Clock::time_point next = m_due.begin()->first;
        if (Clock::now() < next) {
            m_wake.wait_until(lock, next);
            continue;
        }
        std::vector<std::function<void()>> due;
        for (auto it = m_due.begin(); it != m_due.end() && it->first <= Clock::now();)
            due.push_back(std::move(it->second)), it = m_due.erase(it);
        // Answers run unlocked, so one may call after() itself and a slow one blocks no caller.
        lock.unlock();
        for (auto& answer : due)
            answer();
        lock.lock();
    }
}

}

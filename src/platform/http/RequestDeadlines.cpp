#include "platform/http/RequestDeadlines.h"

#include <sys/socket.h>

namespace platform::http {

struct RequestDeadlines::Entry {
    int fd;
    Clock::time_point deadline;
    bool served = false; // a request was answered on it
};

RequestDeadlines::RequestDeadlines(std::chrono::milliseconds request, std::chrono::milliseconds idle)
    : m_request(request), m_idle(idle), m_thread([this] { watch(); })
{
}

RequestDeadlines::~RequestDeadlines()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    for (Entry* entry : m_entries)
        delete entry;
}

RequestDeadlines::Entry* RequestDeadlines::opened(int fd)
{
    auto* entry = new Entry{fd, Clock::now() + m_request};
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_entries.insert(entry);
    }
    m_wake.notify_all();
    return entry;
}

void RequestDeadlines::closed(Entry* entry)
{
    if (!entry)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.erase(entry);
    delete entry;
}

void RequestDeadlines::requestBegins(Entry* entry)
{
    if (!entry)
        return;
    bool served = false;
    {
        // Written by the worker that answered, under the same lock.
        std::lock_guard<std::mutex> guard(m_lock);
        served = entry->served;
    }
    // The first request's time runs from the connect.
    if (served)
        setDeadline(entry, Clock::now() + m_request);
}

void RequestDeadlines::handedOver(Entry* entry)
{
    setDeadline(entry, Clock::time_point::max());
}

void RequestDeadlines::answering(Entry* entry)
{
    setDeadline(entry, Clock::now() + m_request);
}

void RequestDeadlines::answered(Entry* entry)
{
    if (!entry)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        entry->served = true;
    }
    setDeadline(entry, Clock::now() + m_idle + m_request);
}

void RequestDeadlines::setDeadline(Entry* entry, Clock::time_point when)
{
    if (!entry)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        entry->deadline = when;
    }
    m_wake.notify_all();
}

void RequestDeadlines::watch()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stop) {
        const auto now = Clock::now();
        auto next = Clock::time_point::max();
        for (Entry* entry : m_entries) {
            if (entry->deadline <= now) {
                // The socket stays open until the loop closes it (after
                // closed(), which waits for this lock), so fd is still ours.
                ::shutdown(entry->fd, SHUT_RDWR);
                entry->deadline = Clock::time_point::max();
            } else {
                next = std::min(next, entry->deadline);
            }
        }
        if (next == Clock::time_point::max())
            m_wake.wait(lock);
        else
            m_wake.wait_until(lock, next);
    }
}

}

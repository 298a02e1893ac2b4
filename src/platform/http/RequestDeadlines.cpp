#include "platform/http/RequestDeadlines.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstddef>

namespace platform::http {

namespace {

// Below this share, one address could not even fetch a page and its frame.
constexpr int kShareFloor = 2;
// The free places shared out: an address may take this part of them.
constexpr int kShareDivisor = 8;
// How often a kept-alive connection is looked at for its next request's first byte.
constexpr std::chrono::milliseconds kFirstByteLook{100};

// Bytes the connection has received in all; 0 when it cannot be told.
uint64_t bytesReceived(int fd)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0
        || size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return 0;
    return info.tcpi_bytes_received;
}

}

struct RequestDeadlines::Entry {
    int fd;
    std::string address;
    Clock::time_point deadline;
    Clock::time_point waitingSince; // for a whole request head, since the connect or the last answer
    bool waitingHead = true;
    bool served = false;   // a request was answered on it
    bool cut = false;      // shut down; the loop closes it next
    bool watching = false; // for the first byte of its next request
    uint64_t bytesAtAnswer = 0;
};

RequestDeadlines::RequestDeadlines(std::chrono::milliseconds request, std::chrono::milliseconds idle, ConnectionRoom room)
    : m_request(request), m_idle(idle), m_room(room), m_thread([this] { watch(); })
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

int RequestDeadlines::addressShare(const ConnectionRoom& room, int live)
{
    const int free = std::max(0, room.maxConnections - live);
    return std::min(room.maxPerAddress, std::max(kShareFloor, free / kShareDivisor));
}

RequestDeadlines::Entry* RequestDeadlines::opened(int fd, const std::string& address)
{
    const auto now = Clock::now();
    auto* entry = new Entry{fd, address, now + m_request, now};
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_entries.insert(entry);
        int& mine = m_byAddress[address];
        bool placed = mine < addressShare(m_room, m_live);
        if (placed && m_live >= m_room.maxConnections) {
            if (Entry* leaving = longestWaiting(now))
                cut(leaving);
            else
                placed = false;
        }
        ++mine;
        ++m_live;
        if (!placed)
            cut(entry);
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
    if (!entry->cut)
        --m_live;
    if (entry->watching)
        --m_betweenRequests;
    auto it = m_byAddress.find(entry->address);
    if (it != m_byAddress.end() && --it->second <= 0)
        m_byAddress.erase(it);
    delete entry;
}

RequestDeadlines::Entry* RequestDeadlines::longestWaiting(Clock::time_point now)
{
    Entry* best = nullptr;
    int bestHeld = 0;
    for (Entry* e : m_entries) {
        if (e->cut || !e->waitingHead || now - e->waitingSince < m_room.headGrace)
            continue;
        const int held = m_byAddress[e->address];
        if (!best || held > bestHeld || (held == bestHeld && e->waitingSince < best->waitingSince)) {
            best = e;
            bestHeld = held;
        }
    }
    return best;
}

void RequestDeadlines::cut(Entry* entry)
{
    if (entry->cut)
        return;
    // The socket stays open until the loop closes it (after closed(), which
    // waits for this lock), so fd is still ours. Both ways: a client that
    // goes on sending must not keep the connection open.
    ::shutdown(entry->fd, SHUT_RDWR);
    entry->cut = true;
    entry->deadline = Clock::time_point::max();
    --m_live;
    if (entry->watching) {
        entry->watching = false;
        --m_betweenRequests;
    }
}

void RequestDeadlines::requestBegins(Entry* entry)
{
    if (!entry)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // The first request's time runs from the connect; a later one's from its
    // first byte, unless that was seen already.
    if (entry->watching) {
        entry->watching = false;
        --m_betweenRequests;
        entry->deadline = std::min(entry->deadline, Clock::now() + m_request);
    }
}

void RequestDeadlines::headIn(Entry* entry)
{
    if (!entry)
        return;
    requestBegins(entry);
    std::lock_guard<std::mutex> guard(m_lock);
    entry->waitingHead = false;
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
    const uint64_t bytes = bytesReceived(entry->fd);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto now = Clock::now();
        entry->served = true;
        entry->waitingHead = true;
        entry->waitingSince = now;
        if (entry->cut)
            return;
        // Silence is the loop's to time; this bounds a next request that never starts.
        entry->deadline = now + m_idle + m_request;
        entry->bytesAtAnswer = bytes;
        if (!entry->watching) {
            entry->watching = true;
            ++m_betweenRequests;
        }
    }
    m_wake.notify_all();
}

void RequestDeadlines::setDeadline(Entry* entry, Clock::time_point when)
{
    if (!entry)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (entry->cut)
            return;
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
            if (entry->cut)
                continue;
            if (entry->watching && bytesReceived(entry->fd) > entry->bytesAtAnswer) {
                // The next request has begun: its own time runs from now.
                entry->watching = false;
                --m_betweenRequests;
                entry->deadline = std::min(entry->deadline, now + m_request);
            }
            if (entry->deadline <= now)
                cut(entry);
            else
                next = std::min(next, entry->deadline);
        }
        if (m_betweenRequests > 0)
            next = std::min(next, now + kFirstByteLook);
        if (next == Clock::time_point::max())
            m_wake.wait(lock);
        else
            m_wake.wait_until(lock, next);
    }
}

}

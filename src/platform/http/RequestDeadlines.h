#pragma once
// Deadlines of whole requests on the web service's connections. The
// connection loop times only silence, so a client that sends a byte now and
// then would keep its connection for ever; here a request's head and body
// must arrive whole within one deadline (the first one counted from the
// connect, the TLS handshake with it), and its answer be taken within
// another. A connection past its deadline has its socket shut down, and the
// loop closes it as it would any connection its client closed. No time runs
// while a handler works on the request.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace platform::http {

class RequestDeadlines {
public:
    struct Entry;

    // request: a request read whole, an answer written whole; idle: between
    // two requests on one connection.
    RequestDeadlines(std::chrono::milliseconds request, std::chrono::milliseconds idle);
    ~RequestDeadlines();
    RequestDeadlines(const RequestDeadlines&) = delete;
    RequestDeadlines& operator=(const RequestDeadlines&) = delete;

    Entry* opened(int fd);
    // Before the socket is closed; entry is gone after.
    void closed(Entry* entry);
    // The request line of a request after the first has come.
    void requestBegins(Entry* entry);
    void handedOver(Entry* entry);
    void answering(Entry* entry);
    void answered(Entry* entry);

private:
    using Clock = std::chrono::steady_clock;
    void setDeadline(Entry* entry, Clock::time_point when);
    void watch();

    const std::chrono::milliseconds m_request;
    const std::chrono::milliseconds m_idle;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::unordered_set<Entry*> m_entries;
    bool m_stop = false;
    std::thread m_thread;
};

}

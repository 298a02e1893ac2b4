#pragma once
// The web service's connections as a whole: who may hold one, and how long.
//
// Deadlines of whole requests: the connection loop times only silence, so a
// client that sends a byte now and then would keep its connection for ever;
// here a request's head and body must arrive whole within one deadline (the
// first one counted from the connect, the TLS handshake with it; each later
// one from its first byte), and its answer be taken within another. No time
// runs while a handler works on the request.
//
// Places: one address holds no more than its share, which shrinks as the
// service fills, so a few addresses cannot take every place. When every place
// is taken, a newcomer gets the place of a connection that has waited longest
// for a whole request head (a silent TLS handshake included), from the
// address holding the most; with none waiting that long, the newcomer goes.
//
// A connection cut short has its socket shut down, and the loop closes it as
// it would any connection its client closed; its address's place stays taken
// until then.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace platform::http {

struct ConnectionRoom {
    int maxConnections = 512;
    int maxPerAddress = 32;
    // A connection waiting this long for a whole request head may give its
    // place to a newcomer when the service is full.
    std::chrono::milliseconds headGrace{3000};
};

class RequestDeadlines {
public:
    struct Entry;

    // request: a request read whole, an answer written whole; idle: between
    // two requests on one connection.
    RequestDeadlines(std::chrono::milliseconds request, std::chrono::milliseconds idle, ConnectionRoom room = {});
    ~RequestDeadlines();
    RequestDeadlines(const RequestDeadlines&) = delete;
    RequestDeadlines& operator=(const RequestDeadlines&) = delete;

    // A connection from address has come; it is cut at once when it has no place.
    Entry* opened(int fd, const std::string& address);
    // Before the socket is closed; entry is gone after.
    void closed(Entry* entry);
    // The request line of a request has come.
    void requestBegins(Entry* entry);
    // The request's whole head has come.
    void headIn(Entry* entry);
    void handedOver(Entry* entry);
    void answering(Entry* entry);
    void answered(Entry* entry);

    // The places one more connection from an address may have while live
    // connections are open: a share of the free places, never under a floor.
    static int addressShare(const ConnectionRoom& room, int live);

private:
    using Clock = std::chrono::steady_clock;
    void setDeadline(Entry* entry, Clock::time_point when);
    void cut(Entry* entry);
    Entry* longestWaiting(Clock::time_point now);
    void watch();

    const std::chrono::milliseconds m_request;
    const std::chrono::milliseconds m_idle;
    const ConnectionRoom m_room;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::unordered_set<Entry*> m_entries;
    std::unordered_map<std::string, int> m_byAddress; // open, cut ones included
    int m_live = 0;                                    // open and not cut
    int m_betweenRequests = 0;                         // watched for their next request's first byte
    bool m_stop = false;
    std::thread m_thread;
};

}

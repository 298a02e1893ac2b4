#pragma once
// Readiness polling for servers (epoll): register descriptors with a user
// word, then wait for events.

#include <cstdint>
#include <vector>

namespace platform::net {

struct PollEvent {
    uint64_t userWord;
    bool readable;
    bool writable;
    bool hangup; // error or peer hang-up
};

class Poller {
public:
    Poller();
    ~Poller();
    Poller(const Poller&) = delete;
    Poller& operator=(const Poller&) = delete;

    bool valid() const { return m_fd >= 0; }
    bool add(int fd, uint64_t userWord, bool wantWrite = false);
    bool modify(int fd, uint64_t userWord, bool wantWrite);
    void remove(int fd);
    // Waits up to timeoutMs (-1: no limit); fills events, returns their count.
    int wait(std::vector<PollEvent>& events, int timeoutMs);

private:
    int m_fd;
};

// A descriptor that wakes a Poller from another thread or a signal handler.
class Waker {
public:
    Waker();
    ~Waker();
    int fd() const { return m_fd; }
    void wake();  // async-signal-safe
    void drain();

private:
    int m_fd;
};

}

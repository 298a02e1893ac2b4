#pragma once
// Readiness polling for servers (epoll): register descriptors with a user
// word, then wait for events.

#include <cstddef>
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

// One wait on a few descriptors, for a loop whose set changes from one wait
// to the next: ready[i] is set when fds[i] is readable or hung up (entries
// below 0 are left out). Returns how many are ready, 0 on time-out, -1 on
// error (EINTR counts as a time-out). timeoutMs -1: no limit.
int waitAnyReadable(const int* fds, bool* ready, size_t count, int timeoutMs);

// A descriptor that wakes a Poller from another thread or a signal handler.
class Waker {
public:
    Waker();
    ~Waker();
    int fd() const { return m_fd; }
    void wake();  // async-signal-safe
    void drain();
    // Sleeps until this waker is woken or one of fds (entries below 0 left
    // out, at most 7) can be read, or timeoutMs passes (-1: no limit), and
    // takes the wake. Without a descriptor of its own, or when the wait
    // fails, it sleeps at most pauseMs: a loop around it never spins, and
    // never sleeps for ever past a wake it cannot see.
    void sleep(const int* fds, size_t count, int timeoutMs, int pauseMs);

private:
    int m_fd;
};

}

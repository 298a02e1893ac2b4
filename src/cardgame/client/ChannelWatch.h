#pragma once
// Wakes the UI thread when the lobby pipe or the game-server socket has
// something to read, so a waiting table sleeps between commands instead of
// polling its channels at every frame. A thread of its own waits on both
// descriptors; when one is readable it marks the watch signalled and posts one
// message to the target window (which wakes the message loop), then waits
// until the table has polled and armed it again (arm()). Data left unread
// after a poll signals again at once.

#include "platform/os/Poller.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace cardgame {

class ChannelWatch {
public:
    ChannelWatch() = default;
    ~ChannelWatch();
    ChannelWatch(const ChannelWatch&) = delete;
    ChannelWatch& operator=(const ChannelWatch&) = delete;

    // Starts the thread; each readiness posts message to window. False when
    // the watch cannot run (the caller then polls as before).
    bool start(uint64_t window, uint32_t message);
    void stop();
    bool running() const { return m_thread.joinable(); }

    // After a poll: the descriptors to watch now (-1 for none), and watching again.
    void arm(int pipeFd, int socketFd);
    // Whether a descriptor was readable since the last arm().
    bool signalled() const { return m_signalled; }
    // Whether these are the descriptors armed last.
    bool watches(int pipeFd, int socketFd) const;

private:
    void run();
    void watch(int slot, int fd);

    platform::net::Poller m_poller;
    platform::net::Waker m_waker;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_stop = false;
    std::atomic<bool> m_signalled{false};
    int m_fds[2] = {-1, -1};
    uint64_t m_window = 0;
    uint32_t m_message = 0;
};

}

/*
 * Waits for descriptors to become ready, either through a lasting epoll set or through a single
 * poll call on a small array. The waker is an eventfd whose counter turns it readable, so another
 * thread can end either kind of wait. Whoever sees it readable must drain it, or the next wait
 * returns at once.
 */
#include "platform/os/Poller.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::net {

Poller::Poller() : m_fd(::epoll_create1(EPOLL_CLOEXEC)) {}

Poller::~Poller()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

static epoll_event makeEvent(uint64_t userWord, bool wantWrite)
{
    epoll_event e{};
    // Without EPOLLET the events are level-triggered: a descriptor is reported again until its
    // data is read. For the same reason wantWrite should be set only while output is pending,
    // since an idle socket is nearly always writable.
    e.events = EPOLLIN | EPOLLRDHUP | (wantWrite ? EPOLLOUT : 0u);
    e.data.u64 = userWord;
    return e;
}

bool Poller::add(int fd, uint64_t userWord, bool wantWrite)
{
    epoll_event e = makeEvent(userWord, wantWrite);
    return ::epoll_ctl(m_fd, EPOLL_CTL_ADD, fd, &e) == 0;
}

bool Poller::modify(int fd, uint64_t userWord, bool wantWrite)
{
    // EPOLL_CTL_MOD replaces the whole registration, so the user word must be passed again even if
    // only wantWrite changes.
    epoll_event e = makeEvent(userWord, wantWrite);
    return ::epoll_ctl(m_fd, EPOLL_CTL_MOD, fd, &e) == 0;
}

void Poller::remove(int fd)
{
    ::epoll_ctl(m_fd, EPOLL_CTL_DEL, fd, nullptr);
}

int Poller::wait(std::vector<PollEvent>& events, int timeoutMs)
{
    // One call delivers at most 256 events; descriptors left over are still ready and come with a
    // later call.
    epoll_event raw[256];
    int n = ::epoll_wait(m_fd, raw, 256, timeoutMs);
    events.clear();
    if (n <= 0)
        return 0;
    for (int i = 0; i < n; ++i) {
        uint32_t ev = raw[i].events;
        // A peer's half-close counts as readable so that the owner reads on and meets the end of
        // the stream.
        events.push_back({raw[i].data.u64, (ev & (EPOLLIN | EPOLLRDHUP)) != 0, (ev & EPOLLOUT) != 0,
                          (ev & (EPOLLERR | EPOLLHUP)) != 0});
    }
    return n;
}

Waker::Waker() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Waker::~Waker()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Waker::wake()
{
    // The eventfd adds this to its counter, so several wakes before a drain merge into one.
    uint64_t one = 1;
    ssize_t r = ::write(m_fd, &one, sizeof one);
    (void)r;
}

void Waker::drain()
{
    uint64_t value;
    // One read resets the counter to zero; the next fails with EAGAIN, as the descriptor is
    // non-blocking, and ends the loop.
    while (::read(m_fd, &value, sizeof value) > 0) {
    }
}

void Waker::sleep(const int* fds, size_t count, int timeoutMs, int pauseMs)
{
    constexpr size_t kMost = 8;
    int set[kMost] = {m_fd};
    bool ready[kMost];
    // Slot 0 belongs to the waker itself, which leaves seven for the caller; further entries are
    // ignored.
    count = std::min(count, kMost - 1);
    std::copy(fds, fds + count, set + 1);
    if (m_fd < 0 && (timeoutMs < 0 || timeoutMs > pauseMs))
        timeoutMs = pauseMs;
    // After a failed wait only the waker is watched, for at most pauseMs, so a bad set cannot turn
    // the caller's loop into a busy one.
    if (waitAnyReadable(set, ready, count + 1, timeoutMs) < 0)
        waitAnyReadable(set, ready, 1, pauseMs);
    if (ready[0])
        drain();
}

int waitAnyReadable(const int* fds, bool* ready, size_t count, int timeoutMs)
{
    constexpr size_t kMost = 8;
    // Too large a set is refused before ready is touched, so its entries then hold nothing usable.
    if (count > kMost)
        return -1;
    pollfd set[kMost];
    for (size_t i = 0; i < count; ++i) {
        set[i] = pollfd{fds[i], POLLIN, 0}; // a negative descriptor is skipped by poll
        ready[i] = false;
    }
    int n = ::poll(set, count, timeoutMs);
    if (n < 0)
        return errno == EINTR ? 0 : -1;
    for (size_t i = 0; i < count; ++i)
        ready[i] = fds[i] >= 0 && (set[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    return n;
}

}

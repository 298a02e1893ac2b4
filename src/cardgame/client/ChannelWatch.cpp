/*
 * Runs a thread that takes turns with the caller of arm(). arm() sets the descriptors and m_armed;
 * the thread waits until one is readable, clears m_armed, posts one message and then sleeps on
 * m_changed until the next arm(). m_lock guards m_armed, m_stop and m_fds, but the wait on the
 * poller runs without it, so arm() is not held up.
 */
#include "cardgame/client/ChannelWatch.h"

#include "platform/window/WindowSystem.h"

#include <vector>

namespace cardgame {

namespace {
constexpr uint64_t kWakerWord = 2; // slots 0 and 1 are the two channels
}

ChannelWatch::~ChannelWatch() { stop(); }

bool ChannelWatch::start(uint64_t window, uint32_t message)
{
    if (running())
        return true;
    if (!m_poller.valid() || m_waker.fd() < 0 || !m_poller.add(m_waker.fd(), kWakerWord))
        return false;
    // Set before the thread exists, because run() reads both without the lock.
    m_window = window, m_message = message;
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void ChannelWatch::stop()
{
    if (!running())
        return;
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    // The thread may be asleep in either of two places, so both are woken: the condition variable
    // while unarmed, the poller while armed.
    m_changed.notify_all();
    m_waker.wake();
    m_thread.join();
}

void ChannelWatch::watch(int slot, int fd)
{
    int& current = m_fds[slot];
    if (fd != current && current >= 0)
        m_poller.remove(current); // fails harmlessly when it was closed already
    current = fd;
    // A descriptor closed and opened again under the same number left the set.
    if (fd >= 0 && !m_poller.modify(fd, static_cast<uint64_t>(slot), false))
        m_poller.add(fd, static_cast<uint64_t>(slot));
}

void ChannelWatch::arm(int pipeFd, int socketFd)
{
    {
        std::lock_guard guard(m_lock);
        watch(0, pipeFd);
        watch(1, socketFd);
        m_signalled = false;
        m_armed = true;
    }
    m_changed.notify_all();
}

bool ChannelWatch::watches(int pipeFd, int socketFd) const
{
    std::lock_guard guard(m_lock);
    return m_armed && m_fds[0] == pipeFd && m_fds[1] == socketFd;
}

void ChannelWatch::run()
{
    std::vector<platform::net::PollEvent> events;
    for (;;) {
        {
            std::unique_lock guard(m_lock);
            m_changed.wait(guard, [this] { return m_stop || m_armed; });
            if (m_stop)
                return;
        }
        m_poller.wait(events, -1);
        bool ready = false;
        for (const platform::net::PollEvent& e : events) {
            if (e.userWord == kWakerWord)
                m_waker.drain();
            else
                ready = true;
        }
        // Only the waker fired: back to the top, where m_stop is checked.
        if (!ready)
            continue;
        {
            std::lock_guard guard(m_lock);
            if (m_stop)
                return;
            // Marked before the post, since the UI thread may handle the message at once and ask
            // signalled().
            m_armed = false;
            m_signalled = true;
        }
        platform::window::WindowSystem::postMessageTo(m_window, m_message, 0, 0);
    }
}

}

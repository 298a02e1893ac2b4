/*
 * Turns SIGTERM into a callback on a thread of its own. The constructor blocks the signal, then
 * opens a signalfd to receive it and an eventfd to stop with; run() polls both until the
 * destructor writes to the eventfd and joins the thread. The callback must therefore not destroy
 * this object, as the thread would be joining itself.
 */
#include "platform/os/TerminationSignal.h"

#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace platform::os {

TerminationSignal::TerminationSignal(std::function<void()> onTerminate) : m_onTerminate(std::move(onTerminate))
{
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // Must come before signalfd(): a signal that is not blocked takes its normal action instead of
    // waiting for the descriptor.
    if (pthread_sigmask(SIG_BLOCK, &term, nullptr) != 0)
        return;
    m_signalFd = signalfd(-1, &term, SFD_CLOEXEC);
    m_stopFd = eventfd(0, EFD_CLOEXEC);
    if (m_signalFd < 0 || m_stopFd < 0) {
        if (m_signalFd >= 0)
            ::close(m_signalFd);
        if (m_stopFd >= 0)
            ::close(m_stopFd);
        m_signalFd = m_stopFd = -1;
        pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
        return;
    }
    m_thread = std::thread([this] { run(); });
}

TerminationSignal::~TerminationSignal()
{
    if (m_thread.joinable()) {
        uint64_t one = 1;
        if (::write(m_stopFd, &one, sizeof one) != sizeof one)
            return; // cannot happen with a valid eventfd; the thread would never end
        m_thread.join();
    }
    if (m_signalFd >= 0)
        ::close(m_signalFd);
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

void TerminationSignal::run()
{
    for (;;) {
        pollfd fds[2] = {{m_signalFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue; // interrupted
        // Stop is looked at first, so a SIGTERM pending at that moment no longer reaches the
        // callback.
        if (fds[1].revents)
            return;
        signalfd_siginfo info;
        if (fds[0].revents && ::read(m_signalFd, &info, sizeof info) == sizeof info && m_onTerminate)
            m_onTerminate();
    }
}

}

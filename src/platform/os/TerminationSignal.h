#pragma once
// Ends a program on SIGTERM as its own close would. SIGTERM is blocked in
// the calling thread, and so in every thread started after it; a thread of
// this object takes it from there and calls onTerminate on that thread, once
// per signal. Make it first in main, before any other thread starts.
// Children started with spawn() get SIGTERM unblocked again.

#include <functional>
#include <thread>

namespace platform::os {

class TerminationSignal {
public:
    explicit TerminationSignal(std::function<void()> onTerminate);
    ~TerminationSignal();
    TerminationSignal(const TerminationSignal&) = delete;
    TerminationSignal& operator=(const TerminationSignal&) = delete;

    // False when the signal could not be taken over (it then acts as before).
    bool active() const { return m_signalFd >= 0; }

private:
    void run();

    std::function<void()> m_onTerminate;
    int m_signalFd = -1;
    int m_stopFd = -1;
    std::thread m_thread;
};

}

#pragma once
// The anchor of the load tool's latency figures: a child process on the
// server's core that sends back every 8-byte ping it receives over loopback
// TCP. Pinged from the load tool's own loop and timed, as the moves are, to
// the kernel's stamp of the answer's arrival, it shows what a round trip
// costs on this machine under the same load, with no game server work in it.

#include <cstdint>
#include <sys/types.h>
#include <vector>

class LoopbackEcho {
public:
    LoopbackEcho() = default;
    ~LoopbackEcho();
    LoopbackEcho(const LoopbackEcho&) = delete;
    LoopbackEcho& operator=(const LoopbackEcho&) = delete;

    // Starts the child pinned to core and connects to it; false when it cannot.
    bool start(int core);
    // The connected socket (non-blocking), for the caller's poller.
    int fd() const { return m_fd; }
    // Sends a ping when none is out and the interval has passed.
    void maybePing(int64_t nowNs, int64_t intervalNs);
    // Reads the answer; records its round trip when recording.
    void onReadable(int64_t nowNs, bool recording);
    std::vector<int64_t>& roundTripsNs() { return m_roundTrips; }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    bool m_outstanding = false;
    int64_t m_sentNs = 0;
    int64_t m_sentWallNs = 0; // the same moment on the scale of the arrival stamps
    std::vector<int64_t> m_roundTrips;
};

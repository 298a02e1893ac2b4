#pragma once
// Writes one frame's bytes to many sockets at once, on a few helper threads
// beside the calling one. Sending on loopback or a LAN is the kernel's work,
// a few microseconds a socket, so a room of thousands takes tens of
// milliseconds on one thread; split over cores it takes a fraction of that.
//
// The caller blocks until every socket was tried, so the connections stay
// the loop thread's: helpers only call send() on the descriptors they are
// given, and report how much each took. Helpers are woken once per write,
// not per socket, and sleep otherwise; they take sockets in blocks from one
// shared counter, so no lock is taken per socket.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace servers {

class FanOutWriter {
public:
    // What one socket took: the bytes sent (maybe fewer than offered, when its
    // buffer filled), or failed: the connection is broken.
    struct Outcome {
        size_t sent = 0;
        bool failed = false;
    };

    // helpers: threads beside the caller; 0 writes on the caller alone.
    explicit FanOutWriter(unsigned helpers);
    ~FanOutWriter();
    FanOutWriter(const FanOutWriter&) = delete;
    FanOutWriter& operator=(const FanOutWriter&) = delete;

    unsigned helpers() const { return static_cast<unsigned>(m_threads.size()); }
    // Sends data to each non-blocking socket of fds; outcomes[i] is fds[i]'s.
    void write(std::span<const int> fds, const uint8_t* data, size_t length, std::span<Outcome> outcomes);

private:
    static constexpr uint32_t kBlock = 32; // sockets taken at a time
    static constexpr uint32_t kClosed = 0xFFFFFFFFu;

    void helperLoop();
    // Sends blocks of the current job until none is left; gen is the job's number.
    void work(uint32_t gen);

    // The current job; written by the caller while no helper works on it.
    const int* m_fds = nullptr;
    std::atomic<uint32_t> m_count{0};
    const uint8_t* m_data = nullptr;
    size_t m_length = 0;
    Outcome* m_outcomes = nullptr;

    // High half: the job's number; low half: the next socket to take
    // (kClosed while the caller fills in the job).
    std::atomic<uint64_t> m_cursor{0};
    // Helpers inside work(): the caller waits for none before returning.
    std::atomic<uint32_t> m_working{0};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    uint32_t m_posted = 0; // number of the last job posted (under m_mutex)
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}

#include "servers/common/FanOutWriter.h"

#include "platform/os/Net.h"

#include <algorithm>

namespace servers {

namespace net = platform::net;

FanOutWriter::FanOutWriter(unsigned helpers)
{
    for (unsigned i = 0; i < helpers; ++i)
        m_threads.emplace_back([this] { helperLoop(); });
}

FanOutWriter::~FanOutWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void FanOutWriter::write(std::span<const int> fds, const uint8_t* data, size_t length, std::span<Outcome> outcomes)
{
    if (fds.empty())
        return;
    uint32_t gen = static_cast<uint32_t>(m_cursor.load() >> 32) + 1;
    // A helper late for the last job finds it closed before anything changes;
    // it reads the job only after taking a block of it.
    m_cursor.store((uint64_t(gen) << 32) | kClosed);
    m_fds = fds.data();
    m_count.store(static_cast<uint32_t>(fds.size()));
    m_data = data;
    m_length = length;
    m_outcomes = outcomes.data();
    m_cursor.store(uint64_t(gen) << 32);
    // Helpers are worth waking only for more than one block.
    if (!m_threads.empty() && fds.size() > kBlock) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_posted = gen;
        }
        m_wake.notify_all();
    }
    work(gen);
    // Every block is taken; wait for those still being sent.
    while (m_working.load() != 0)
        std::this_thread::yield();
}

void FanOutWriter::work(uint32_t gen)
{
    for (;;) {
        uint64_t cursor = m_cursor.load();
        uint32_t next = static_cast<uint32_t>(cursor);
        uint32_t count = m_count.load();
        if (static_cast<uint32_t>(cursor >> 32) != gen || next >= count)
            return;
        uint32_t end = std::min(count, next + kBlock);
        if (!m_cursor.compare_exchange_weak(cursor, (uint64_t(gen) << 32) | end))
            continue;
        for (uint32_t i = next; i < end; ++i) {
            Outcome& outcome = m_outcomes[i];
            outcome = Outcome{};
            while (outcome.sent < m_length) {
                net::IoResult r = net::sendSome(m_fds[i], m_data + outcome.sent, m_length - outcome.sent);
                if (r.status == net::IoStatus::Done) {
                    outcome.sent += r.bytes;
                    continue;
                }
                outcome.failed = r.status != net::IoStatus::WouldBlock;
                break;
            }
        }
    }
}

void FanOutWriter::helperLoop()
{
    uint32_t seen = 0;
    for (;;) {
        uint32_t gen;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || m_posted != seen; });
            if (m_stop)
                return;
            gen = seen = m_posted;
        }
        // Counted before the first block is taken, so the caller, which waits
        // for the count to fall to 0, never returns while a block is sent.
        m_working.fetch_add(1);
        work(gen);
        m_working.fetch_sub(1);
    }
}

}

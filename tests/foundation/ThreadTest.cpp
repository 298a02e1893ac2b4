/*
 * Checks threads, events and the recursive lock with real threads that signal events to each
 * other, so the order of steps does not depend on sleeping. Each helper thread joins in its own
 * destructor, and waits have time limits so that a failure does not hang the run.
 */
#include "foundation/core/CzCriticalSection.h"
#include "foundation/core/CzThread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace NzFoundation;

namespace {

class WaitingThread : public CzThread {
public:
    // Stops and joins here and not in the base class, because run still uses the members below,
    // which are destroyed before the base destructor starts.
    ~WaitingThread() override
    {
        stop();
        join();
    }
    void run() override
    {
        ++runs;
        started.signal();
        while (!stopped.load())
            wake.wait(1000);
    }
    void stop() override
    {
        // The flag must be set before the signal; otherwise the thread could wake, see false and
        // wait again.
        stopped = true;
        wake.signal();
    }
    std::atomic<int> runs{0};
    std::atomic<bool> stopped{false};
    CzEvent started;
    CzEvent wake;
};

TEST(Thread, StartsOnceOnly)
{
    WaitingThread t;
    EXPECT_EQ(t.threadId(), 0u);
    ASSERT_TRUE(t.start());
    EXPECT_NE(t.threadId(), 0u);
    // Once this event arrives the thread is certainly inside run, so the next start meets a
    // running thread.
    ASSERT_TRUE(t.started.wait(10000));
    EXPECT_FALSE(t.start());
    t.stop();
    t.join();
    EXPECT_FALSE(t.isRunning());
    EXPECT_FALSE(t.start()); // a finished object cannot be started again
    EXPECT_EQ(t.runs.load(), 1);
    EXPECT_TRUE(CzThread::sleep(0));
}

TEST(Thread, ThreadIdsDifferBetweenThreads)
{
    std::atomic<uint32_t> other{0};
    class IdThread : public CzThread {
    public:
        explicit IdThread(std::atomic<uint32_t>& out) : m_out(out) {}
        ~IdThread() override { join(); }
        void run() override { m_out = currentThreadId(); }
        void stop() override {}
        std::atomic<uint32_t>& m_out;
    } t(other);
    ASSERT_TRUE(t.start());
    t.join();
    EXPECT_NE(other.load(), 0u);
    EXPECT_NE(other.load(), CzThread::currentThreadId());
}

TEST(CriticalSection, DestroyedSectionDoesNotBlock)
{
    CzCriticalSection section;
    CzEvent held, release;
    class Holder : public CzThread {
    public:
        Holder(CzCriticalSection& s, CzEvent& h, CzEvent& r) : m_s(s), m_held(h), m_release(r) {}
        ~Holder() override { join(); }
        void run() override
        {
            CzScopedLock lock(m_s);
            m_held.signal();
            m_release.wait(30000);
        }
        void stop() override { m_release.signal(); }
        CzCriticalSection& m_s;
        CzEvent& m_held;
        CzEvent& m_release;
    } holder(section, held, release);
    ASSERT_TRUE(holder.start());
    // Without this wait the section might be destroyed before the other thread holds it.
    ASSERT_TRUE(held.wait(10000));

    section.destroy();
    EXPECT_FALSE(section.enter()); // returns at once although another thread holds it
    EXPECT_FALSE(section.leave());
    {
        CzScopedLock noop(section);
    }
    section.init(); // so the holder can leave what it entered
    holder.stop();
    holder.join();

    EXPECT_TRUE(section.enter());
    EXPECT_TRUE(section.enter()); // recursive
    // A recursive lock needs one leave for each enter.
    EXPECT_TRUE(section.leave());
    EXPECT_TRUE(section.leave());
}

TEST(Event, AutoResets)
{
    CzEvent e;
    EXPECT_FALSE(e.wait(0));
    // The signal is remembered although nobody is waiting, and one successful wait uses it up.
    e.signal();
    EXPECT_TRUE(e.wait(0));
    EXPECT_FALSE(e.wait(0));
}

}

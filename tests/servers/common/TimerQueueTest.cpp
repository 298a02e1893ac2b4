// The server loop's timers: due order, cancellation, and slots reused without
// an old id reaching the new timer.
#include "servers/common/TimerQueue.h"

#include <gtest/gtest.h>

#include <string>

using servers::TimerQueue;

TEST(TimerQueue, RunsDueTimersInOrderAndSkipsCancelledOnes)
{
    TimerQueue q;
    std::string ran;
    q.schedule(30, [&] { ran += "c"; });
    TimerQueue::TimerId b = q.schedule(20, [&] { ran += "b"; });
    q.schedule(10, [&] { ran += "a"; });
    q.schedule(10, [&] { ran += "A"; }); // same time: in the order scheduled
    q.cancel(b);
    EXPECT_EQ(q.waitMs(0, 1000), 10);
    q.runDue(25);
    EXPECT_EQ(ran, "aA");
    q.runDue(30);
    EXPECT_EQ(ran, "aAc");
    EXPECT_EQ(q.size(), 0u);
}

TEST(TimerQueue, ABurstOfDueTimersRunsInSlicesInDueOrder)
{
    TimerQueue q;
    std::string ran;
    for (char c : std::string("edcba"))
        q.schedule(100 + (c - 'a'), [&ran, c] { ran += c; });
    q.schedule(500, [&] { ran += "late"; });
    q.runDue(200, 2);
    EXPECT_EQ(ran, "ab");
    EXPECT_EQ(q.waitMs(200, 1000), 0); // the rest is still due
    q.runDue(200, 2);
    EXPECT_EQ(ran, "abcd");
    q.runDue(200, 2);
    EXPECT_EQ(ran, "abcde"); // the timer due later stays
    EXPECT_EQ(q.size(), 1u);
    EXPECT_EQ(q.waitMs(200, 1000), 300);
}

TEST(TimerQueue, AnOldIdNeverCancelsTheTimerThatReusesItsSlot)
{
    TimerQueue q;
    int fired = 0;
    TimerQueue::TimerId old = q.schedule(10, [&] { ++fired; });
    q.cancel(old);
    TimerQueue::TimerId reused = q.schedule(10, [&] { ++fired; });
    EXPECT_NE(reused, old);
    q.cancel(old); // stale: must not touch the new timer
    q.runDue(10);
    EXPECT_EQ(fired, 1);
    q.cancel(reused); // already run: nothing happens
    EXPECT_EQ(q.size(), 0u);
}

TEST(TimerQueue, ACallbackMaySchedule)
{
    TimerQueue q;
    int chain = 0;
    std::function<void()> again = [&] {
        if (++chain < 100)
            q.schedule(chain, again);
    };
    q.schedule(0, again);
    q.runDue(1000);
    EXPECT_EQ(chain, 100);
    // A re-armed timer leaves its cancelled entries behind; the heap is swept.
    TimerQueue::TimerId id = 0;
    for (int i = 0; i < 1000; ++i) {
        q.cancel(id);
        id = q.schedule(5000, [] {});
    }
    EXPECT_EQ(q.size(), 1u);
}

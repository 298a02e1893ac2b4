/*
 * Checks that a waiting request and its time-out stay in step, by passing chosen times to the
 * timer table instead of waiting for a clock. Adding a request stores a callback under an id and
 * takes a timer slot; then either a dispatched reply or a timer pass reaches the callback, and
 * whichever comes first clears both. Recording callbacks and timers log what reached them, and one
 * can run extra code in the middle of a call to test re-entry. The timer service has to be
 * initialised before requests are added. The last tests use the timer classes alone.
 */
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzRequestTable.h"
#include "foundation/messaging/CzTimerTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using NzFoundation::CzTimerService;
using NzFoundation::CzTimerTable;
using NzFoundation::IzTimer;
using NzMessaging::CzCommand;
using NzMessaging::CzCounters;
using NzMessaging::CzMsgChannel;
using NzMessaging::CzRequestTable;
using NzMessaging::IzCmdCallBack;

namespace {

// One logged callback. The command pointer is kept for comparison and is not owned; it is null
// when the call came from a time-out.
struct Call {
    uint32_t sourceId;
    CzCommand* command;
    uint32_t userId;
    bool timedOut;
};

// Logs the call first and then runs the optional hook, still inside the callback, so a test can
// change the request table while a dispatch or timer pass is under way.
class Recorder : public IzCmdCallBack {
public:
    bool cmdCallBack(uint32_t sourceId, CzCommand* command, uint32_t userId, CzMsgChannel*, bool timedOut) override
    {
        calls.push_back({sourceId, command, userId, timedOut});
        // Calling an empty std::function throws, and most tests leave the hook unset.
        if (then)
            then();
        return true;
    }
    std::vector<Call> calls;
    std::function<void()> then;
};

class RequestTableTest : public ::testing::Test {
protected:
    void SetUp() override { timers.init(false); } // the test drives the passes itself
    // Valid only after SetUp, since the pointer is dereferenced without a check.
    CzTimerTable& table0() { return *timers.table(0); }

    CzTimerService timers;
};

TEST(Counters, StartAtOneAndRefuseUnknownIndexes)
{
    // The counters are process-wide: only the process's first draw from 15
    // (nobody else draws from it) shows the start; a repeat run continues.
    static bool firstDraw = true;
    // The counter starts at 1 and is raised before it is returned, so the first draw gives 2.
    const uint32_t drawn = CzCounters::next(15);
    if (firstDraw) {
        EXPECT_EQ(drawn, 2u);
    }
    firstDraw = false;
    EXPECT_EQ(CzCounters::next(15), drawn + 1);
    // Index 15 is accepted and 16 refused, which fixes the upper limit. The refusal is the value
    // 0, not an error code.
    EXPECT_EQ(CzCounters::next(16), 0u);
    // Compared relative to the first draw, because other code in the process may already have used
    // counter 0.
    uint32_t a = CzCounters::next(0);
    EXPECT_EQ(CzCounters::next(0), a + 1);
}

TEST_F(RequestTableTest, ReplyGoesToTheWaitingCallbackOnce)
{
    CzRequestTable requests(timers);
    Recorder recorder;
    requests.add(21, &recorder, 5);
    EXPECT_EQ(requests.pendingCount(), 1u);
    CmThrownMsg reply;
    reply.sourceId = 21;
    EXPECT_TRUE(requests.dispatch(21, &reply, 7, nullptr, false));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].command, &reply);
    EXPECT_EQ(recorder.calls[0].userId, 7u);
    EXPECT_FALSE(recorder.calls[0].timedOut);
    EXPECT_FALSE(requests.dispatch(21, &reply, 7, nullptr, false)); // a duplicate runs its own handler
    EXPECT_EQ(requests.pendingCount(), 0u);
    EXPECT_EQ(table0().freeSlots(), CzTimerTable::kSlots); // the time-out went with the entry
    // A hundred seconds is far beyond the time-out of 5, so a timer left behind would fire here.
    EXPECT_FALSE(table0().checkTimers(CzTimerTable::nowSeconds() + 100));
    EXPECT_EQ(recorder.calls.size(), 1u);
}

TEST_F(RequestTableTest, TimeOutFiresOnceAndALateReplyFindsNobody)
{
    CzRequestTable requests(timers);
    Recorder recorder;
    // The arming time is read inside add and lies somewhere from before to after. The pass at
    // before + 4 is then too early and the one at after + 5 is due, even if the second changes
    // during add.
    const uint32_t before = CzTimerTable::nowSeconds();
    requests.add(31, &recorder, 5);
    const uint32_t after = CzTimerTable::nowSeconds();

    EXPECT_FALSE(table0().checkTimers(before + 4)); // not yet
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(table0().checkTimers(after + 5));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_TRUE(recorder.calls[0].timedOut);
    EXPECT_EQ(recorder.calls[0].sourceId, 31u);
    EXPECT_EQ(recorder.calls[0].command, nullptr);

    CmThrownMsg late;
    EXPECT_FALSE(requests.dispatch(31, &late, 0, nullptr, false));
    EXPECT_FALSE(table0().checkTimers(after + 100)); // the slot is gone
    EXPECT_EQ(recorder.calls.size(), 1u);
}

// All three requests are overdue in the same pass, so the silence of the removed callback comes
// from the removal and not from the time. Removing by callback drops both of its entries, 41 and
// 42, and leaves 43.
TEST_F(RequestTableTest, RemovedCallbackIsNeverCalled)
{
    CzRequestTable requests(timers);
    Recorder gone, stays;
    requests.add(41, &gone, 1);
    requests.add(42, &gone, 1);
    requests.add(43, &stays, 1);
    requests.removeCallBack(&gone);
    EXPECT_EQ(requests.pendingCount(), 1u);
    EXPECT_TRUE(table0().checkTimers(CzTimerTable::nowSeconds() + 10));
    EXPECT_TRUE(gone.calls.empty());
    ASSERT_EQ(stays.calls.size(), 1u);
    EXPECT_EQ(stays.calls[0].sourceId, 43u);
}

TEST_F(RequestTableTest, ReplyDuringATimerPassKeepsANewRequestsTimeOut)
{
    // Two requests time out in one pass. The first one's callback receives the
    // second one's reply and sends a new request, which takes the freed slot.
    CzRequestTable requests(timers);
    Recorder first, second, retry;
    requests.add(51, &first, 1);
    requests.add(52, &second, 1);
    CmThrownMsg reply;
    bool done = false;
    first.then = [&] {
        // Runs the body once, even if the first callback were called again.
        if (std::exchange(done, true))
            return;
        // Answers 52 while the pass that would time it out is still running. The second recorder
        // must see this reply and no time-out after it.
        requests.dispatch(52, &reply, 0, nullptr, false);
        requests.add(53, &retry, 1);
    };
    const uint32_t now = CzTimerTable::nowSeconds() + 10;
    EXPECT_TRUE(table0().checkTimers(now));
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_FALSE(second.calls[0].timedOut);
    // Request 53 was armed by the real clock while the pass used a time 10 seconds ahead, so its
    // limit of 1 second already looks exceeded. The count of 1 shows that the pass left it for
    // later.
    EXPECT_EQ(requests.pendingCount(), 1u);
    EXPECT_TRUE(table0().checkTimers(CzTimerTable::nowSeconds() + 20));
    ASSERT_EQ(retry.calls.size(), 1u); // the new request still times out
    EXPECT_TRUE(retry.calls[0].timedOut);
}

class CountingTimer : public IzTimer {
public:
    void onTimer(uint32_t index, uint32_t elapsed, uintptr_t userWord) override
    {
        fired.push_back({index, elapsed, static_cast<uint32_t>(userWord)});
    }
    struct Fire {
        uint32_t index, elapsed, userWord;
    };
    std::vector<Fire> fired;
};

TEST(TimerTable, FiresByIntervalFromTheArmingTime)
{
    // The table adds its base to the slot when it reports a firing: slot 0 appears as 200 and slot
    // 1 as 201. Calls on the table itself take the plain slot.
    CzTimerTable table(200);
    CountingTimer timer;
    uint32_t slot = 99, zero = 99;
    ASSERT_TRUE(table.add(slot, 10, &timer, 7));
    ASSERT_TRUE(table.add(zero, 0, &timer, 8));
    EXPECT_EQ(slot, 0u);
    EXPECT_FALSE(table.checkTimers(1000)); // inactive until armed
    ASSERT_TRUE(table.arm(slot, 1000));
    ASSERT_TRUE(table.arm(zero, 1000));
    EXPECT_TRUE(table.checkTimers(1000)); // interval 0 fires on the first pass
    ASSERT_EQ(timer.fired.size(), 1u);
    EXPECT_EQ(timer.fired[0].index, 201u);
    EXPECT_EQ(timer.fired[0].userWord, 8u);
    // With interval 0 this timer would fire in the following passes as well and blur their
    // results.
    ASSERT_TRUE(table.remove(zero));
    // Armed at 1000 with interval 10: 1009 is 9 seconds on and too early, while 1012 fires and
    // reports the real 12 seconds, not the interval.
    EXPECT_FALSE(table.checkTimers(1009));
    EXPECT_TRUE(table.checkTimers(1012));
    ASSERT_EQ(timer.fired.size(), 2u);
    EXPECT_EQ(timer.fired[1].index, 200u);
    EXPECT_EQ(timer.fired[1].elapsed, 12u);
    // The next firing is due at 1012 + 10 = 1022. A fixed rhythm of 1010, 1020 would already have
    // fired at 1021.
    EXPECT_FALSE(table.checkTimers(1021)); // counted from the last firing
    EXPECT_TRUE(table.checkTimers(1022));
    EXPECT_FALSE(table.remove(CzTimerTable::kSlots));
    EXPECT_FALSE(table.arm(zero, 1)); // removed
}

TEST(TimerService, TheTwoHundredAndFirstTimerMakesASecondTable)
{
    CzTimerService timers;
    timers.init(true);
    CountingTimer timer;
    uint32_t index = 0;
    for (uint32_t i = 0; i < CzTimerTable::kSlots; ++i)
        ASSERT_TRUE(timers.addTimer(60, &timer, i, index));
    EXPECT_EQ(index, 199u);
    EXPECT_EQ(timers.tableCount(), 1u);
    // The first table's 200 slots, 0 to 199, are taken, so this timer goes to slot 0 of a new
    // table with base 200. The new table must be running too, as the service was initialised that
    // way.
    ASSERT_TRUE(timers.addTimer(60, &timer, 0, index));
    EXPECT_EQ(index, 200u);
    ASSERT_EQ(timers.tableCount(), 2u);
    EXPECT_EQ(timers.table(1)->baseIndex(), 200u);
    EXPECT_TRUE(timers.table(1)->isRunning());
    EXPECT_TRUE(timers.removeTimer(200));
    EXPECT_FALSE(timers.armTimer(5000));
    // The timer is declared after the service and is destroyed first, so the tables have to stop
    // before the scope ends.
    timers.shutdown();
    EXPECT_EQ(timers.tableCount(), 0u);
}

}

#include "toolkit/CuMessageLoop.h"

#include "platform/window/ModalRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

using platform::window::Message;
using platform::window::ModalRun;
using platform::window::MsgQuit;
using platform::window::MsgUser;

namespace {

// A scripted queue on a fake clock: sleeping and dispatching move time on.
class FakeHost : public IuLoopHost {
public:
    struct Timed {
        uint32_t at;
        Message message;
    };
    bool peekMessage(Message& out, bool remove) override
    {
        if (queue.empty() || static_cast<int32_t>(now - queue.front().at) < 0)
            return false;
        out = queue.front().message;
        if (remove)
            queue.pop_front();
        return true;
    }
    void translateAndDispatch(const Message& m) override
    {
        dispatched.push_back(m.id);
        now += dispatchCost;
        if (onDispatch)
            onDispatch(m);
    }
    uint32_t tickCount() override { return now; }
    void waitMessage(uint32_t ms) override
    {
        // Until the next scripted message, at most ms.
        uint32_t until = now + ms;
        if (!queue.empty() && static_cast<int32_t>(queue.front().at - until) < 0)
            until = std::max(now, queue.front().at);
        now = until;
        ++sleeps;
        if (sleeps > 100000) // a runaway loop ends the test instead of hanging it
            queue.push_front({now, Message{0, MsgQuit, 99, 0, 0}});
    }
    void post(uint32_t at, uint32_t id, uintptr_t wParam = 0) { queue.push_back({at, Message{0, id, wParam, 0, 0}}); }

    uint32_t now = 0;
    uint32_t dispatchCost = 0;
    uint32_t sleeps = 0;
    std::deque<Timed> queue;
    std::vector<uint32_t> dispatched;
    std::function<void(const Message&)> onDispatch;
};

class RecordingHandler : public CuFrameMoveHandler {
public:
    RecordingHandler(FakeHost& host, uint32_t cost = 0) : m_host(host), m_cost(cost) {}
    void onFrameMove(uint32_t elapsed) override
    {
        times.push_back(m_host.now);
        elapsed_.push_back(elapsed);
        m_host.now += m_cost;
    }
    std::vector<uint32_t> times, elapsed_;

private:
    FakeHost& m_host;
    uint32_t m_cost;
};

TEST(CuMessageLoop, FramesRunWhenStrictlyMoreThanTheIntervalPassed)
{
    struct Row {
        const char* name;
        uint8_t fps;
        uint32_t handlerCost;
        uint32_t start;
        uint32_t quitAt;
        std::vector<uint32_t> frameTimes;
        uint32_t elapsed;
    } rows[] = {
        {"20 fps", 20, 0, 0, 160, {51, 102, 153}, 51},
        {"10 fps", 10, 0, 0, 250, {101, 202}, 101},
        {"3 fps", 3, 0, 0, 700, {334, 668}, 334},
        {"a 30 ms handler still sees 51 ms frames", 20, 30, 0, 160, {51, 102, 153}, 51},
        {"rate 0 is taken as 1", 0, 0, 0, 1500, {1001}, 1001},
        {"the tick counter wraps", 20, 0, 0xFFFFFFF0u, 0xFFFFFFF0u + 110, {0xFFFFFFF0u + 51, 0xFFFFFFF0u + 102}, 51},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FakeHost host;
        host.now = r.start;
        host.post(r.quitAt, MsgQuit, 5);
        RecordingHandler handler(host, r.handlerCost);
        CuMessageLoop loop(&host);
        loop.setFrameRate(r.fps);
        EXPECT_EQ(loop.frameRate(), r.fps ? r.fps : 1);
        loop.addFrameMoveHandler(&handler);
        EXPECT_EQ(loop.Run(), 5);
        EXPECT_EQ(handler.times, r.frameTimes);
        for (uint32_t e : handler.elapsed_)
            EXPECT_EQ(e, r.elapsed);
    }
}

TEST(CuMessageLoop, HandlersRunInOrderAndRemovedOnesAreSkipped)
{
    FakeHost host;
    host.post(60, MsgQuit);
    std::vector<int> order;
    struct Tagged : CuFrameMoveHandler {
        Tagged(std::vector<int>& o, int t) : order(o), tag(t) {}
        void onFrameMove(uint32_t) override { order.push_back(tag); }
        std::vector<int>& order;
        int tag;
    } a(order, 1), b(order, 2), c(order, 3);
    CuMessageLoop loop(&host);
    loop.addFrameMoveHandler(&a);
    loop.addFrameMoveHandler(&b);
    loop.addFrameMoveHandler(&c);
    EXPECT_TRUE(loop.removeFrameMoveHandler(&b));
    EXPECT_FALSE(loop.removeFrameMoveHandler(&b));
    loop.Run();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST(CuMessageLoop, QuitEndsTheLoopBeforeADueFrame)
{
    FakeHost host;
    host.post(51, MsgQuit, 4); // readable exactly when the first frame falls due
    RecordingHandler handler(host);
    CuMessageLoop loop(&host);
    loop.addFrameMoveHandler(&handler);
    EXPECT_EQ(loop.Run(), 4);
    EXPECT_TRUE(handler.times.empty());
}

TEST(CuMessageLoop, AFloodOfMessagesDoesNotStarveFrames)
{
    FakeHost host;
    host.dispatchCost = 1;
    for (int i = 0; i < 500; ++i)
        host.post(0, MsgUser);
    host.post(0, MsgQuit);
    RecordingHandler handler(host);
    CuMessageLoop loop(&host);
    loop.addFrameMoveHandler(&handler);
    loop.Run();
    EXPECT_EQ(host.dispatched.size(), 500u);
    EXPECT_EQ(host.sleeps, 0u); // never sleeps while messages wait
    ASSERT_GE(handler.times.size(), 8u);
    EXPECT_EQ(handler.elapsed_.front(), 51u);
}

TEST(CuMessageLoop, WithoutMessagesItSleepsUntilTheNextMessageOrFrame)
{
    FakeHost host;
    host.post(40, MsgUser);
    host.post(130, MsgQuit);
    CuMessageLoop loop(&host);
    loop.Run();
    // 0..40 (a message), 40..51 (a frame falls due), 51..102 (frame), 102..130 (quit).
    EXPECT_EQ(host.sleeps, 4u);
    EXPECT_EQ(host.dispatched, (std::vector<uint32_t>{MsgUser}));
}

TEST(CuMessageLoop, FiltersAreAskedLastAddedFirstAndCanConsume)
{
    struct Filter : IuMessageFilter {
        Filter(std::vector<int>& o, int t, bool c) : order(o), tag(t), consume(c) {}
        bool preTranslateMessage(Message&) override
        {
            order.push_back(tag);
            return consume;
        }
        std::vector<int>& order;
        int tag;
        bool consume;
    };
    std::vector<int> order;
    Filter first(order, 1, false), consuming(order, 2, true), last(order, 3, false);
    FakeHost host;
    host.post(0, MsgUser + 1);
    host.post(0, MsgQuit);
    CuMessageLoop loop(&host);
    loop.addMessageFilter(&first);
    loop.addMessageFilter(&consuming);
    loop.addMessageFilter(&last);
    loop.Run();
    EXPECT_EQ(order, (std::vector<int>{3, 2}));
    EXPECT_TRUE(host.dispatched.empty());
    order.clear();
    loop.removeMessageFilter(&consuming);
    host.post(host.now, MsgUser + 2);
    host.post(host.now, MsgQuit);
    loop.Run();
    EXPECT_EQ(order, (std::vector<int>{3, 1}));
    EXPECT_EQ(host.dispatched, (std::vector<uint32_t>{MsgUser + 2}));
}

}

// Handlers with nothing to do let the loop sleep past its frame interval: a
// waiting program wakes only for a message, a timer or work that falls due.
TEST(CuMessageLoop, IdleHandlersLetTheLoopSleepUntilWorkFallsDue)
{
    struct Idle : RecordingHandler {
        explicit Idle(FakeHost& h) : RecordingHandler(h), host(h) {}
        uint32_t msUntilWork() override
        {
            if (busyAt == kIdle)
                return kIdle;
            return static_cast<int32_t>(busyAt - host.now) > 0 ? busyAt - host.now : 0;
        }
        FakeHost& host;
        uint32_t busyAt = kIdle;
    };
    struct Row {
        const char* name;
        uint32_t busyAt;     // when the handler has work (kIdle: never)
        uint32_t messageAt;  // a message that makes it busy at once (0: none)
        std::vector<uint32_t> frames;
        uint32_t maxSleeps;
    } rows[] = {
        // A loop that ran every frame would sleep 35 times in these 3.5 s.
        {"idle: no frame, one wake a second at most", CuFrameMoveHandler::kIdle, 0, {}, 5},
        {"work due at 450 ms", 450, 0, {450}, 6},
        {"a message at 300 ms brings work at once", CuFrameMoveHandler::kIdle, 300, {300}, 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FakeHost host;
        host.post(3500, MsgQuit);
        Idle handler(host);
        handler.busyAt = r.busyAt;
        if (r.messageAt)
            host.queue.push_front({r.messageAt, Message{0, MsgUser, 0, 0, 0}});
        struct Busy : IuMessageFilter {
            Idle& h;
            explicit Busy(Idle& idle) : h(idle) {}
            bool preTranslateMessage(Message& m) override
            {
                if (m.id == MsgUser)
                    h.busyAt = h.host.now;
                return false;
            }
        } filter(handler);
        CuMessageLoop loop(&host);
        loop.setFrameRate(10);
        loop.addMessageFilter(&filter);
        loop.addFrameMoveHandler(&handler);
        // The handler has work once: after its frame it is idle again.
        struct Once : CuFrameMoveHandler {
            Idle& h;
            explicit Once(Idle& idle) : h(idle) {}
            void onFrameMove(uint32_t) override { h.busyAt = kIdle; }
            uint32_t msUntilWork() override { return kIdle; }
        } once(handler);
        loop.addFrameMoveHandler(&once);
        loop.Run();
        EXPECT_EQ(handler.times, r.frames);
        EXPECT_LE(host.sleeps, r.maxSleeps);
    }
}

// A box that runs its own loop (a modal run) for boxMs of the fake clock, a
// millisecond a turn, until it is answered or the program ends it.
void runBox(FakeHost& host, uint32_t boxMs)
{
    ModalRun run;
    const uint32_t until = host.now + boxMs;
    while (host.now < until && !run.ended()) {
        run.frame();
        ++host.now;
    }
}

// A box opened by a message or by a frame handler runs 500 ms. A loop that
// lends its frames to modal runs goes on calling its handlers inside the box,
// at its own rate (a frame each 51 ms: 9 or 10 in 500 ms), the handler that
// opened it too; a loop that lends nothing stays still until the box ends.
TEST(CuMessageLoop, AModalRunGoesOnCallingTheFramesOfALoopThatLendsThem)
{
    enum class Opener { Message, Handler };
    struct Row {
        const char* name;
        bool lends;
        Opener opener;
        size_t fewest, most;
    };
    const Row rows[] = {
        {"lent, a box from a message", true, Opener::Message, 9, 10},
        {"lent, a box from the handler's own frame", true, Opener::Handler, 9, 10},
        {"not lent", false, Opener::Message, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FakeHost host;
        host.post(200, MsgUser + 1);
        host.post(1000, MsgQuit);
        struct BoxOpener : CuFrameMoveHandler {
            FakeHost& host;
            bool opens = false;
            int depth = 0;
            size_t inBox = 0;
            explicit BoxOpener(FakeHost& h) : host(h) {}
            void onFrameMove(uint32_t) override
            {
                if (ModalRun::open() > 0)
                    ++inBox;
                if (opens && host.now >= 200 && depth == 0) {
                    opens = false;
                    ++depth;
                    runBox(host, 500);
                    --depth;
                }
            }
        } handler(host);
        handler.opens = r.opener == Opener::Handler;
        if (r.opener == Opener::Message)
            host.onDispatch = [&](const Message& m) {
                if (m.id == MsgUser + 1)
                    runBox(host, 500);
            };
        CuMessageLoop loop(&host);
        loop.setFramesInModalRuns(r.lends);
        loop.addFrameMoveHandler(&handler);
        EXPECT_EQ(loop.Run(), 0);
        EXPECT_GE(handler.inBox, r.fewest);
        EXPECT_LE(handler.inBox, r.most);
        EXPECT_EQ(ModalRun::open(), 0);
    }
}

// A frame handler that ends every box (an order that ends what they ask
// about) ends them all at once, the box inside the box too: the runs end
// before their time, and the ending is counted once.
TEST(CuMessageLoop, AHandlerInsideABoxCanEndEveryBox)
{
    FakeHost host;
    host.post(100, MsgUser + 1);
    host.post(5000, MsgQuit);
    uint32_t outerEnded = 0, innerEnded = 0;
    host.onDispatch = [&](const Message& m) {
        if (m.id != MsgUser + 1)
            return;
        runBox(host, 2000);
        outerEnded = host.now;
    };
    struct Ender : CuFrameMoveHandler {
        FakeHost& host;
        uint32_t& innerEnded;
        int inBox = 0;
        Ender(FakeHost& h, uint32_t& inner) : host(h), innerEnded(inner) {}
        void onFrameMove(uint32_t) override
        {
            if (ModalRun::open() == 1 && ++inBox == 2) {
                runBox(host, 2000); // a box of its own, inside the first
                innerEnded = host.now;
            }
            if (ModalRun::open() == 2 && ++inBox == 5)
                ModalRun::endAll();
        }
    } ender(host, innerEnded);
    const uint64_t endings = ModalRun::endings();
    CuMessageLoop loop(&host);
    loop.setFramesInModalRuns(true);
    loop.addFrameMoveHandler(&ender);
    loop.Run();
    EXPECT_GT(innerEnded, 0u);
    EXPECT_LT(innerEnded, 1000u) << "the inner box ran its whole time";
    EXPECT_LE(outerEnded, innerEnded + 1) << "the outer box went on after the inner one ended";
    EXPECT_EQ(ModalRun::endings(), endings + 1);
    EXPECT_EQ(ModalRun::open(), 0);
}

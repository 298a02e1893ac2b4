// Work posted from other threads runs on the UI thread, in order, when the
// window's message arrives.

#include "atrium/core/CuUiQueueWake.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace win = platform::window;

namespace {

// Hands its messages to the queue, which is how posted work gets to run on the thread that
// dispatches for this window.
class QueueWindow : public win::Window {
public:
    explicit QueueWindow(CuUiQueue& queue) : m_queue(queue) {}
    // Destroying the window here, not in the base class, keeps the override and m_queue in place
    // for messages that arrive during destruction.
    ~QueueWindow() override { destroy(); }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t, intptr_t, bool& handled) override
    {
        handled = handleUiQueueMessage(m_queue, msg);
        return 0;
    }

private:
    // Not owned: the queue has to outlive the window, which the test ensures by declaring it
    // first.
    CuUiQueue& m_queue;
};

}

TEST(UiQueue, PostsFromOtherThreadsRunOnTheUiThreadInOrder)
{
    CuUiQueue queue;
    QueueWindow window(queue);
    ASSERT_TRUE(window.createTopLevel("ui", {0, 0, 10, 10}, win::StyleHeadless | win::StyleHidden));
    wakeThroughWindow(queue, window.id());

    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::thread network([&] {
        for (int i = 0; i < 100; ++i)
            queue.post([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
    });
    // After the join all 100 posts have been made, and the vectors can be read here without a
    // race.
    network.join();
    EXPECT_TRUE(order.empty()) << "nothing runs on the posting thread";

    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    win::Message m;
    // The deadline turns a lost wake-up into a failed count instead of a hang, and the short wait
    // lets it be tested while no message comes.
    while (order.size() < 100 && std::chrono::steady_clock::now() < end) {
        if (win::WindowSystem::peekMessage(m, true))
            win::WindowSystem::dispatchMessage(m);
        else
            win::WindowSystem::waitMessage(5);
    }
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    for (auto id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

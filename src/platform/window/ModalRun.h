#pragma once
// A modal run: a box or dialog that pumps the thread's messages in a loop of
// its own until it is answered. While it runs, the program's main loop waits
// below it; so that the program goes on meanwhile (a table keeps playing
// while it asks), the main loop may lend its frame work to every modal run
// (setFrameWork), which then calls it between messages as the main loop
// would. The program may also end every open run at once (endAll): each
// answers as closed, the innermost first, as its caller's stack unwinds;
// endings() tells a caller afterwards that its box was ended that way rather
// than answered.
//
// A run is a scoped object inside the loop of a box:
//     ModalRun run;
//     while (!answered && !run.ended()) {
//         run.frame();
//         if (!WindowSystem::peekMessage(m, true)) { run.waitMessage(); continue; }
//         ...
//     }
//
// UI thread only.

#include <cstdint>
#include <functional>

namespace platform::window {

class ModalRun {
public:
    // Runs what of the main loop's work is due; returns the milliseconds
    // until more is due.
    using FrameWork = std::function<uint32_t()>;
    // The longest a run waits for a message between two looks at its own state.
    static constexpr uint32_t kLongestWaitMs = 10;

    ModalRun();
    ~ModalRun();
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

    // The main loop's work while a box is open; empty: none.
    static void setFrameWork(FrameWork work);

    // The lent frame work, when any is due (a run calls this every turn, so a
    // flood of messages never starves it).
    void frame();
    // Waits for a message until the frame work is due, kLongestWaitMs at most.
    void waitMessage();
    // endAll() ended this run: it answers as closed.
    bool ended() const { return m_ended; }

    // Ends every open run; each answers as closed. Counts one ending.
    static void endAll();
    // Runs open now, on this thread.
    static int open();
    // How many times endAll() ended runs; a caller that sees it change across
    // its box knows the box was ended, not answered.
    static uint64_t endings();

private:
    ModalRun* m_outer = nullptr;
    bool m_ended = false;
    uint32_t m_due = kLongestWaitMs;
};

}

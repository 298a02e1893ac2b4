#pragma once
// Work handed to the UI thread by the message thread and the timer thread:
// decoded commands, request time-outs, connection notices. Tasks run in the
// order they were posted, on the thread that calls runPending(). Posting
// wakes the UI thread through the hook the program sets (the atrium program
// posts a window message whose handler calls runPending()).

#include "foundation/core/CzCriticalSection.h"

#include <cstddef>
#include <deque>
#include <functional>

class CuUiQueue {
public:
    using Task = std::function<void()>;

    // Any thread.
    void post(Task task);
    // Called after every post, outside the queue's lock.
    void setWake(std::function<void()> wake);

    // UI thread: runs the tasks queued so far (and those they post); returns how many ran.
    size_t runPending();
    // Drops every queued task (at teardown, after the posting threads ended).
    void clear();
    size_t size();

private:
    NzFoundation::CzCriticalSection m_lock{true};
    std::deque<Task> m_tasks;
    std::function<void()> m_wake;
};

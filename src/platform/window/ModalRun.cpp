#include "platform/window/ModalRun.h"

#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <utility>

namespace platform::window {

namespace {
// The innermost open run; each run links to the one it opened over.
ModalRun* g_innermost = nullptr;
int g_open = 0;
uint64_t g_endings = 0;
ModalRun::FrameWork& frameWork()
{
    static ModalRun::FrameWork work;
    return work;
}
}

ModalRun::ModalRun() : m_outer(g_innermost)
{
    g_innermost = this;
    ++g_open;
}

ModalRun::~ModalRun()
{
    // Runs end innermost first: their objects live on the stack in that order.
    if (g_innermost == this)
        g_innermost = m_outer;
    --g_open;
}

void ModalRun::setFrameWork(FrameWork work) { frameWork() = std::move(work); }

void ModalRun::frame()
{
    // A copy: the work may replace itself (a loop that ends inside it).
    if (FrameWork work = frameWork())
        m_due = work();
    else
        m_due = kLongestWaitMs;
}

void ModalRun::waitMessage() { WindowSystem::waitMessage(std::clamp<uint32_t>(m_due, 1, kLongestWaitMs)); }

void ModalRun::endAll()
{
    if (!g_innermost)
        return;
    for (ModalRun* run = g_innermost; run; run = run->m_outer)
        run->m_ended = true;
    ++g_endings;
}

int ModalRun::open() { return g_open; }
uint64_t ModalRun::endings() { return g_endings; }

}

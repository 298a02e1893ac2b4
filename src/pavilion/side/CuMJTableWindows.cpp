#include "pavilion/side/CuMJTableWindows.h"

#include "platform/window/Window.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowReport.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuToolWindow.h"

#include <utility>

using platform::window::ShowState;
using platform::window::Window;
using platform::window::WindowSystem;

void CuMJTableWindows::attach(Window& frame, CuToolWindow& chat, CuToolWindow& list, PlaceOf placeOf)
{
    m_frame = &frame;
    m_chat = &chat;
    m_list = &list;
    m_placeOf = std::move(placeOf);
}

void CuMJTableWindows::bringInFront()
{
    m_want = Frame::Front;
    m_reached = false;
    m_seatPending = false;
    m_raised = false;
    m_frameAsk = 0;
    changed();
    reconcile();
}

void CuMJTableWindows::show()
{
    if (m_seatPending || m_want == Frame::Waiting || m_want == Frame::Minimised || m_want == Frame::Unset)
        return bringInFront();
    reconcile();
}

void CuMJTableWindows::minimise()
{
    m_want = Frame::Minimised;
    m_reached = false;
    m_frameAsk = 0;
    changed();
    reconcile();
}

void CuMJTableWindows::hideAndWait()
{
    m_want = Frame::Waiting;
    m_reached = false;
    m_seatPending = false;
    m_frameAsk = 0;
    changed();
    reconcile();
}

void CuMJTableWindows::addPopup(Window& popup, std::function<void()> close)
{
    m_popups.push_back({&popup, std::move(close)});
}

void CuMJTableWindows::wantPane(Pane pane, bool wanted)
{
    bool& flag = pane == Pane::Chat ? m_chatWanted : m_listWanted;
    if (flag == wanted)
        return reconcile();
    flag = wanted;
    (pane == Pane::Chat ? m_chatAsk : m_listAsk) = 0;
    changed();
    reconcile();
}

CuMJTableWindows::Seen CuMJTableWindows::seen(Window& window) const
{
    const platform::window::WindowReport r = platform::window::reportOf(window);
    if (r.native)
        return {true, r.managed, r.mapped, r.iconic};
    // Headless: what the program set is all there is.
    Seen s;
    s.managed = true;
    s.mapped = window.isAlive() && window.showState() != ShowState::Hidden;
    s.iconic = window.isAlive() && window.showState() == ShowState::Minimized;
    return s;
}

bool CuMJTableWindows::due(uint32_t& lastAsk)
{
    const uint32_t now = WindowSystem::tickCount();
    if (lastAsk != 0 && now - lastAsk < kAskAgainMs)
        return false;
    lastAsk = now ? now : 1;
    return true;
}

void CuMJTableWindows::ask(Window& window, ShowState state)
{
    // A map that follows a minimised start shows the window.
    if (state == ShowState::Normal && std::exchange(m_startsMinimised, false))
        platform::window::startShown(window);
    if (window.showState() != state)
        window.showWindow(state);
    else
        platform::window::askNativeAgain(window, state);
}

void CuMJTableWindows::reconcile()
{
    if (m_busy || !m_frame || !m_frame->isAlive())
        return;
    m_busy = true;
    const Seen r = seen(*m_frame);
    bool settled = reconcileFrame(r);
    const bool up = m_want != Frame::Waiting && m_want != Frame::Minimised && r.up();
    if (m_chat)
        settled = reconcilePane(*m_chat, Pane::Chat, m_chatWanted && up, m_chatAsk) && settled;
    if (m_list)
        settled = reconcilePane(*m_list, Pane::List, m_listWanted && up, m_listAsk) && settled;
    settled = reconcilePopups() && settled;
    // While they differ, the frame's timer brings the next look at X.
    if (settled != m_settled) {
        if (settled)
            m_frame->killTimer(kRecheckTimer);
        else
            m_frame->setTimer(kRecheckTimer, kAskAgainMs / 4);
    }
    m_settled = settled;
    m_busy = false;
}

bool CuMJTableWindows::reconcileFrame(const Seen& r)
{
    // An iconify this owner asked for has landed, perhaps after a later wish.
    // The window manager has taken the minimised start: later maps show the window again.
    if ((r.mapped || r.iconic) && std::exchange(m_startsMinimised, false))
        platform::window::startShown(*m_frame);
    const bool oursLanded = m_iconifyAsked && r.iconic;
    if (r.iconic)
        m_iconifyAsked = false;
    // What the player did through the window manager, once the wish was
    // carried out, becomes the wish.
    if (m_reached && m_want == Frame::Shown && r.iconic && !oursLanded) {
        m_want = Frame::Minimised;
        changed();
    } else if (m_reached && m_want == Frame::Minimised && r.up() && !m_iconifyAsked) {
        m_want = Frame::Shown;
        changed();
    }
    bool ok = reachFrame(r);
    // What was asked may hold at once (always so for headless windows).
    if (!ok && holds(seen(*m_frame))) {
        ok = true;
        if (m_want == Frame::Front)
            m_want = Frame::Shown;
    }
    m_reached = m_reached || ok;
    return ok;
}

bool CuMJTableWindows::holds(const Seen& r) const
{
    switch (m_want) {
    case Frame::Unset: return true;
    case Frame::Waiting: return !r.mapped && !r.iconic;
    // With no window manager nobody carries out a minimise: the program's own state is all there is.
    case Frame::Minimised: return r.managed ? r.iconic : m_frame->showState() == ShowState::Minimized;
    case Frame::Front: return r.up() && m_raised;
    case Frame::Shown: return r.up();
    }
    return false;
}

bool CuMJTableWindows::reachFrame(const Seen& r)
{
    switch (m_want) {
    case Frame::Unset: return true;
    case Frame::Waiting: {
        const bool ok = holds(r);
        if (!ok && due(m_frameAsk))
            ask(*m_frame, ShowState::Hidden);
        return ok;
    }
    case Frame::Minimised: {
        const bool ok = holds(r);
        if (ok || !due(m_frameAsk))
            return ok;
        if (r.native && r.managed)
            m_iconifyAsked = true;
        if (r.native && r.managed && !r.mapped) {
            // Hidden: a window manager iconifies only what it holds, so it is given the window iconic.
            if (m_frame->showState() != ShowState::Minimized)
                m_frame->showWindow(ShowState::Minimized);
            platform::window::mapMinimised(*m_frame);
            m_startsMinimised = true;
        } else {
            ask(*m_frame, ShowState::Minimized);
        }
        return false;
    }
    case Frame::Front:
    case Frame::Shown: break;
    }
    // The program's own state follows the wish too, where X has it already
    // (shown from the taskbar by the player, or never minimised without a window manager).
    if (m_frame->showState() == ShowState::Hidden || m_frame->showState() == ShowState::Minimized)
        m_frame->showWindow(ShowState::Normal);
    if (!r.up()) {
        if (due(m_frameAsk))
            ask(*m_frame, ShowState::Normal);
        return false;
    }
    if (m_want == Frame::Shown)
        return true;
    // In front: raised once it is up, as the player's own choice of it. Once
    // only: the player may put another program over it the moment after.
    if (!m_raised) {
        m_raised = true;
        if (r.native)
            platform::window::bringInFrontAsAsked(*m_frame);
        else
            platform::window::bringToForeground(*m_frame);
    }
    m_want = Frame::Shown;
    return true;
}

bool CuMJTableWindows::reconcilePopups()
{
    // Shown by their own code while the table is there; nothing of it stays once it left.
    if (m_want != Frame::Waiting)
        return true;
    bool settled = true;
    for (const Popup& popup : m_popups) {
        Window& window = *popup.window;
        if (!window.isAlive())
            continue;
        if (window.showState() != ShowState::Hidden) {
            if (popup.close)
                popup.close();
            if (window.showState() != ShowState::Hidden)
                window.showWindow(ShowState::Hidden);
            settled = false;
            continue;
        }
        const Seen s = seen(window);
        if (s.mapped || s.iconic) {
            settled = false;
            if (due(m_popupAsk))
                platform::window::askNativeAgain(window, ShowState::Hidden);
        }
    }
    return settled;
}

bool CuMJTableWindows::reconcilePane(CuToolWindow& window, Pane pane, bool wanted, uint32_t& lastAsk)
{
    if (!window.isAlive())
        return true;
    if (wanted && window.showState() != ShowState::Normal) {
        bool& placed = pane == Pane::Chat ? m_chatPlaced : m_listPlaced;
        if (!placed && m_placeOf) {
            window.moveWindow(m_placeOf(pane));
            placed = true;
        }
        window.showWindow(ShowState::Normal);
        lastAsk = WindowSystem::tickCount();
        return false;
    }
    if (!wanted && window.showState() != ShowState::Hidden) {
        window.showWindow(ShowState::Hidden);
        lastAsk = WindowSystem::tickCount();
        return false;
    }
    const Seen s = seen(window);
    const bool ok = wanted ? s.up() : !s.mapped && !s.iconic;
    if (!ok && due(lastAsk))
        platform::window::askNativeAgain(window, wanted ? ShowState::Normal : ShowState::Hidden);
    return ok;
}

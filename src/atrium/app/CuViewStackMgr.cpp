/*
 * Keeps a map of stacked views by id and moves the main frame from one to another. A switch runs
 * in a fixed order: the listener's veto, onLeave() on the old view, show() on the new one, then
 * hideStep(), showStep() and finish(). Either step can stop the switch by recording a state and
 * the wanted id; continuePending() resumes at that step and does not repeat onLeave() or show().
 * While a switch waits, the current id still names the old view. The map holds plain pointers and
 * deletes nothing, so a view has to be removed before it is destroyed.
 */
#include "atrium/app/CuViewStackMgr.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

using namespace platform::window;

namespace {
constexpr NzFoundation::CzLogCategory kStackLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Lobby, NzFoundation::LogModule::ViewStack);
}

bool CuViewStackMgr::addView(IuStackView& view)
{
    if (m_listener && !m_listener->onAddView(*this, view))
        return false;
    m_views[view.viewId()] = &view;
    view.window().setWindowPos(m_rect, 0);
    view.window().showWindow(ShowState::Hidden);
    return true;
}

bool CuViewStackMgr::removeView(uint32_t viewId)
{
    if (m_listener && !m_listener->onRemoveView(*this, viewId))
        return false;
    // Only the entry goes; the window is not hidden here. If the view was the current one, the id
    // falls back to -1 and the next switch has no old view to leave or hide.
    m_views.erase(viewId);
    if (m_current == static_cast<int32_t>(viewId))
        m_current = -1;
    return true;
}

IuStackView* CuViewStackMgr::view(uint32_t viewId) const
{
    auto it = m_views.find(viewId);
    return it == m_views.end() ? nullptr : it->second;
}

IuStackView* CuViewStackMgr::currentView() const
{
    return m_current < 0 ? nullptr : view(static_cast<uint32_t>(m_current));
}

bool CuViewStackMgr::hideStep(IuStackView* old, uint32_t viewId)
{
    if (!old)
        return true;
    m_state = State::Idle;
    if (!old->mayHide()) {
        // State and id are set before the listener is called, so it can already read both from the
        // manager.
        m_state = State::HidePending;
        m_pending = static_cast<int32_t>(viewId);
        if (m_listener)
            m_listener->onHidePending(*this, m_current, viewId);
        return false;
    }
    old->window().setWindowPos(m_rect, 0);
    old->window().showWindow(ShowState::Hidden);
    old->hide();
    return true;
}

bool CuViewStackMgr::showStep(IuStackView* next, uint32_t viewId)
{
    if (!next)
        return true;
    m_state = State::Idle;
    if (!next->mayShow()) {
        m_state = State::ShowPending;
        m_pending = static_cast<int32_t>(viewId);
        if (m_listener)
            m_listener->onShowPending(*this, m_current, viewId);
        return false;
    }
    next->layout();
    next->window().setWindowPos(m_rect, 0);
    next->window().showWindow(ShowState::Normal);
    return true;
}

bool CuViewStackMgr::finish(uint32_t viewId)
{
    m_state = State::Idle;
    // On true, m_pending keeps its value too; the Idle state set above is what makes
    // continuePending() refuse to run it again.
    if (m_listener && m_listener->onSwitched(*this, m_current, viewId))
        return true; // the listener keeps the current id
    m_current = static_cast<int32_t>(viewId);
    m_pending = -1;
    return true;
}

bool CuViewStackMgr::switchView(uint32_t viewId, uint32_t parameter)
{
    IuStackView* next = view(viewId);
    IuStackView* old = currentView();
    if (m_listener && !m_listener->onBeforeSwitch(*this, m_current, viewId))
        return false;
    // This comes before the steps that may stop, so a view can get onLeave() and stay on screen
    // while the switch waits.
    if (old)
        old->onLeave(parameter);
    if (next)
        next->show(parameter);
    else
        NZ_WARN(kStackLog, "[Warning] In CuViewStackMgr::switchView(); new view is NULL, view id:[%d]\n",
                static_cast<int>(viewId));
    // The view shown again is not hidden first (its show() has just run).
    if (!hideStep(old == next ? nullptr : old, viewId) || !showStep(next, viewId))
        return false;
    return finish(viewId);
}

bool CuViewStackMgr::continuePending()
{
    if (m_state == State::Idle || m_pending < 0)
        return false;
    const auto viewId = static_cast<uint32_t>(m_pending);
    IuStackView* old = currentView();
    // In ShowPending the old view is already hidden, so only the show step is tried again.
    if (m_state == State::HidePending && !hideStep(old == view(viewId) ? nullptr : old, viewId))
        return false;
    if (!showStep(view(viewId), viewId))
        return false;
    return finish(viewId);
}

void CuViewStackMgr::setRect(const WindowRect& rect)
{
    m_rect = rect;
    for (auto& [id, v] : m_views)
        v->window().setWindowPos(rect, 0);
}

#include "atrium/app/CuViewStackMgr.h"

#include "foundation/core/CzLog.h"

using namespace platform::window;

namespace {
const NzFoundation::CzLogCategory kStackLog{5, 113};
}

void CuViewStackMgr::addView(IuStackView& view)
{
    m_views[view.viewId()] = &view;
    view.window().setWindowPos(m_rect, 0);
    view.window().showWindow(ShowState::Hidden);
}

void CuViewStackMgr::removeView(uint32_t viewId)
{
    m_views.erase(viewId);
    if (m_current == static_cast<int32_t>(viewId))
        m_current = -1;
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

bool CuViewStackMgr::switchView(uint32_t viewId, uint32_t parameter)
{
    IuStackView* next = view(viewId);
    IuStackView* old = currentView();
    if (old)
        old->onLeave(parameter);
    if (next)
        next->show(parameter);
    else
        NZ_WARN(kStackLog, "[Warning] In CuViewStackMgr::switchView(); new view is NULL, view id:[%d]\n",
                   static_cast<int>(viewId));
    if (old && old != next) {
        old->window().showWindow(ShowState::Hidden);
        old->hide();
    }
    if (next) {
        next->layout();
        next->window().setWindowPos(m_rect, 0);
        next->window().showWindow(ShowState::Normal);
    }
    m_current = static_cast<int32_t>(viewId);
    return true;
}

void CuViewStackMgr::setRect(const WindowRect& rect)
{
    m_rect = rect;
    for (auto& [id, v] : m_views)
        v->window().setWindowPos(rect, 0);
}

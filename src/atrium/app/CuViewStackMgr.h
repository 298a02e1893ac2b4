#pragma once
// The main frame's views, one shown at a time by view id. Every stacked
// window is kept at the stack's rectangle; switching hides the old view's
// window and shows the new one's.
//
// UI thread only.

#include "platform/window/Window.h"

#include <cstdint>
#include <map>

// What a stacked view implements.
class IuStackView {
public:
    virtual ~IuStackView() = default;
    virtual void onLeave(uint32_t /*parameter*/) {}
    virtual void show(uint32_t parameter) = 0;
    virtual void hide() {}
    virtual void layout() {}
    virtual platform::window::Window& window() = 0;
    virtual uint32_t viewId() const = 0;
};

class CuViewStackMgr {
public:
    // Replaces an earlier view of the same id; the window goes to the rectangle, hidden.
    void addView(IuStackView& view);
    void removeView(uint32_t viewId);
    // Hides the current view and shows the view of viewId. A missing new view
    // is logged and the switch still completes (nothing is shown then).
    bool switchView(uint32_t viewId, uint32_t parameter);
    // Moves every stacked window to the rectangle.
    void setRect(const platform::window::WindowRect& rect);

    int32_t currentViewId() const { return m_current; }
    IuStackView* currentView() const;
    IuStackView* view(uint32_t viewId) const;

private:
    std::map<uint32_t, IuStackView*> m_views;
    int32_t m_current = -1;
    platform::window::WindowRect m_rect{0, 0, 0, 0};
};

#pragma once
// The main frame's views, one shown at a time by view id. Every stacked
// window is kept at the stack's rectangle; a switch hides the old view's
// window and shows the new one's. A view that may not hide or show yet
// leaves the switch pending (the listener hears of it and has the manager
// try again with continuePending()); the listener may veto adding,
// removing and switching.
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
    virtual bool mayShow() { return true; }
    virtual bool mayHide() { return true; }
    virtual platform::window::Window& window() = 0;
    virtual uint32_t viewId() const = 0;
};

class CuViewStackMgr;

// Told of what the manager does; the answers are vetoes (false) or, for
// onSwitched, that the listener handled the switch (the current id stays).
class IuStackViewMgrListener {
public:
    virtual ~IuStackViewMgrListener() = default;
    virtual bool onAddView(CuViewStackMgr&, IuStackView&) { return true; }
    virtual bool onRemoveView(CuViewStackMgr&, uint32_t /*viewId*/) { return true; }
    virtual bool onBeforeSwitch(CuViewStackMgr&, int32_t /*oldId*/, uint32_t /*newId*/) { return true; }
    virtual bool onSwitched(CuViewStackMgr&, int32_t /*oldId*/, uint32_t /*newId*/) { return false; }
    virtual void onHidePending(CuViewStackMgr&, int32_t /*oldId*/, uint32_t /*newId*/) {}
    virtual void onShowPending(CuViewStackMgr&, int32_t /*oldId*/, uint32_t /*newId*/) {}
};

// The view stack as the frame and its views use it.
class IuViewStackMgr {
public:
    virtual ~IuViewStackMgr() = default;
    // Replaces an earlier view of the same id; the window goes to the rectangle, hidden.
    virtual bool addView(IuStackView& view) = 0;
    virtual bool removeView(uint32_t viewId) = 0;
    // Hides the current view and shows the view of viewId. A missing new view
    // is logged and the switch still completes (nothing is shown then).
    // False when vetoed or left pending.
    virtual bool switchView(uint32_t viewId, uint32_t parameter) = 0;
    virtual void setListener(IuStackViewMgrListener* listener) = 0;
    // Moves every stacked window to the rectangle.
    virtual void setRect(const platform::window::WindowRect& rect) = 0;
    virtual int32_t currentViewId() const = 0;
    virtual IuStackView* currentView() const = 0;
    // Tries a pending switch again; true when it completed.
    virtual bool continuePending() = 0;
};

class CuViewStackMgr : public IuViewStackMgr {
public:
    enum class State { Idle, HidePending, ShowPending };

    bool addView(IuStackView& view) override;
    bool removeView(uint32_t viewId) override;
    bool switchView(uint32_t viewId, uint32_t parameter) override;
    void setListener(IuStackViewMgrListener* listener) override { m_listener = listener; }
    void setRect(const platform::window::WindowRect& rect) override;
    int32_t currentViewId() const override { return m_current; }
    IuStackView* currentView() const override;
    bool continuePending() override;

    int32_t pendingViewId() const { return m_pending; }
    State state() const { return m_state; }
    IuStackView* view(uint32_t viewId) const;

private:
    bool hideStep(IuStackView* old, uint32_t viewId);
    bool showStep(IuStackView* next, uint32_t viewId);
    bool finish(uint32_t viewId);

    std::map<uint32_t, IuStackView*> m_views;
    int32_t m_current = -1;
    int32_t m_pending = -1;
    IuStackViewMgrListener* m_listener = nullptr;
    State m_state = State::Idle;
    platform::window::WindowRect m_rect{0, 0, 0, 0};
};

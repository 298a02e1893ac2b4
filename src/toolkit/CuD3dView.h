#pragma once
// A child window that shows device content. It owns one device (made in
// create(), registered with the device manager, unregistered when the view
// goes), clears and presents it, draws at most once per frame interval from
// tick() and on every paint, and recovers a lost device: each later frame
// calls onDeviceLost(), which resets it.
//
// Subclasses draw in drawScene(), make device resources in OnDeviceCreated(),
// re-make what a reset loses in OnDeviceLost()/OnDeviceReset(), and lay out
// their own children in OnFirstLayout(). UI thread only.
//
// Handled messages: MsgEraseBkgnd (result 1, nothing erased), MsgPaint
// (render), MsgWindowPosChanged (first layout; a size change resets the
// device so the back buffer takes the new size; no MsgMove/MsgSize follow).

#include "platform/window/Window.h"
#include "toolkit/CuD3dDevice.h"

#include <cstdint>
#include <functional>
#include <string>

class CuD3dView : public platform::window::Window {
public:
    CuD3dView();
    ~CuD3dView() override;

    // Creates the child window (style 0: child and visible) and its device.
    // Returns the window id also when no device could be made (the view then
    // stays blank); 0 when the window itself failed.
    platform::window::WindowId create(platform::window::Window& parent, const platform::window::WindowRect& rect,
                                      const std::string& name = {}, uint32_t style = 0, uint32_t exStyle = 0,
                                      uint32_t controlId = 0, void* param = nullptr);

    virtual platform::gfx::PresentParameters& getPresentParameters(platform::gfx::PresentParameters& out);
    virtual platform::gfx::Color getClearColor() { return 0xFF323232; }
    virtual uint32_t getFrameInterval() { return 10; }
    virtual void setRenderStates();
    virtual void OnDeviceCreated() {}
    virtual void OnDeviceLost() {}
    virtual void OnDeviceReset() {}
    virtual void OnFirstLayout() {}
    // Clear, begin, drawScene, end, present; false without a device.
    virtual bool render();
    // Renders when at least getFrameInterval() ms passed since the last timed render.
    virtual bool tick();
    virtual bool drawScene() { return false; }
    // Hooks, reset, hooks again and render states; the reset's result.
    virtual bool onDeviceLost();

    CuD3dDevice& device() { return m_device; }
    bool isDeviceOk() const { return m_deviceOk; }
    // Test hook: the millisecond clock tick() reads.
    void setClock(std::function<uint32_t()> clock) { m_clock = std::move(clock); }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    uint32_t now() const;

    bool m_firstLayoutDone = false;
    bool m_deviceOk = false;
    uint32_t m_lastRender = 0;
    CuD3dDevice m_device;
    std::function<uint32_t()> m_clock;
};

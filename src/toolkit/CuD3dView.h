#pragma once
// A child window that shows device content. It owns one device (made in
// create(), registered with the device manager, unregistered when the view
// goes), clears and presents it, and recovers a lost device: each later frame
// calls onDeviceLost(), which resets it.
//
// Drawing on demand: a view draws only when something in it changed, while an
// animation or movie runs, or after its device was reset. A frame in which
// nothing changed costs nothing, so an idle program sleeps. Whoever changes
// what a view shows tells it, in one of two ways:
//   - invalidate() (the window's): the view is drawn once by the next paint
//     message, however many changes came before it. Use it for a change of
//     state: a text, a card played, a control shown or hidden.
//   - requestFrame(): the view is drawn once at its next due tick(), at the
//     frame rate of the loop. Use it for each step of an animation; draw the
//     step in drawScene() and, while more steps follow, call requestFrame()
//     again from there. A view whose picture moves all the time may instead
//     return true from isAnimating().
// A change confined to a part of the view may invalidate only that part
// (invalidateRect); a paint then has the device draw and show just it.
// tick(), called from the owner's frame handler once per loop frame, draws
// when one of these is pending and at least getFrameInterval() ms passed since
// its last timed draw; otherwise it does nothing. Paint messages always draw.
// Dialogs (CuDialog::Invalidate) and their controls call these for their own
// state changes and colour fades.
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
    // What each frame clears before drawScene (0: nothing, the scene covers
    // or clears the frame itself).
    virtual uint32_t frameClearFlags()
    {
        return platform::gfx::kClearTarget | platform::gfx::kClearZBuffer | platform::gfx::kClearStencil;
    }
    virtual uint32_t getFrameInterval() { return 10; }
    virtual void setRenderStates();
    virtual void OnDeviceCreated() {}
    virtual void OnDeviceLost() {}
    virtual void OnDeviceReset() {}
    virtual void OnFirstLayout() {}
    // Clear, begin, drawScene, end, present; false without a device.
    virtual bool render();
    // Renders when a draw is pending (invalid, requestFrame(), isAnimating(),
    // device reset) and at least getFrameInterval() ms passed since the last
    // timed render; true when it rendered.
    virtual bool tick();
    // True while the picture changes by itself: every due tick() draws.
    virtual bool isAnimating() { return false; }
    // Draw once more at the next due tick() (one animation step).
    void requestFrame() { m_frameRequested = true; }
    // Whether a draw is pending for the next due tick().
    bool needsDrawing() { return m_frameRequested || isInvalid() || isAnimating(); }
    // Milliseconds since the previous render began (0 before the first), for
    // views that advance fades by the time passed.
    uint32_t msSinceLastDraw() const;
    virtual bool drawScene() { return false; }
    // Hooks, reset, hooks again and render states; the reset's result.
    virtual bool onDeviceLost();

    CuD3dDevice& device() { return m_device; }
    bool isDeviceOk() const { return m_deviceOk; }
    // Whether render() lets the device draw straight into the window (and
    // redraw the frame when it is needed again); off, every frame is kept in
    // the device's own buffer and composed (for benches and tests).
    void setDrawStraight(bool on) { m_drawStraight = on; }
    // Test hook: the millisecond clock tick() reads.
    void setClock(std::function<uint32_t()> clock) { m_clock = std::move(clock); }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    uint32_t now() const;
    // Clear, begin, drawScene, end.
    void drawFrame(platform::gfx::IGfxDevice& device);
    // The device's redraw hook: the last frame again, into the device's own
    // buffer (a view drawn straight into its window keeps none).
    void redrawLastFrame();
    // Marks the device usable or not; not usable, the redraw hook goes.
    void setDevice(bool ok);

    bool m_firstLayoutDone = false;
    bool m_deviceOk = false;
    uint32_t m_lastRender = 0;
    uint32_t m_lastDraw = 0;
    bool m_hasDrawn = false;
    bool m_frameRequested = false;
    bool m_redrawing = false;
    bool m_painting = false; // inside a paint message: its rectangle needs drawing
    bool m_drawStraight = true;
    CuD3dDevice m_device;
    std::function<uint32_t()> m_clock;
};

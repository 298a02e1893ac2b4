#pragma once
// A floating pane of the 3D room (the player list, the chat): a tool window
// of the lobby's main window, which a window manager keeps above it, with a
// caption of its own showing the pane's title and a close box above the
// pane's window. The player moves the pane by dragging its caption; the
// close box, like a close from the window manager, never closes the pane:
// it minimises it where it is, or restores it when it is minimised.
//   state     message (on the caption)      next      action
//   idle      left down on the close box    idle      closePressed
//   idle      left down on the caption      dragging  capture
//   dragging  mouse move                    dragging  the pane follows the cursor
//   dragging  left up, capture lost         idle      -
// UI thread only.

#include "platform/controls/Control.h"
#include "platform/window/WindowDrag.h"

#include <functional>
#include <string>

class CuMJRoomViewPane : public platform::window::Window {
public:
    static constexpr int32_t kCaptionHeight = 20;
    static constexpr int32_t kCloseSize = 16;
    static constexpr uint32_t kCaptionColor = 0xFF3C5078, kCaptionText = 0xFFFFFFFF, kEdgeColor = 0xFF2B3A55;

    // A hidden tool window of owner's top-level window at rect (screen
    // coordinates), its caption showing title; the pane's own window goes
    // below the caption (contentRect()). Headless when the owner is.
    bool create(platform::window::Window& owner, const platform::window::WindowRect& rect, const std::u16string& title);
    const std::u16string& text() const { return m_caption.text(); }
    // Where the pane's own window lies, in the pane's client coordinates.
    platform::window::WindowRect contentRect() const;
    // The close box, in the caption's (and the pane's) client coordinates.
    platform::window::WindowRect closeBox() const;
    platform::controls::Control& caption() { return m_caption; }
    // The outer size of a pane whose window is w x h.
    static platform::window::WindowRect outerRect(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        return {x, y, x + w, y + h + kCaptionHeight};
    }
    // Minimised where it is, or restored when it is minimised; told to onClose.
    void closePressed();
    std::function<void()> onClose;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    class Caption : public platform::controls::Control {
    public:
        explicit Caption(CuMJRoomViewPane& pane) : m_pane(pane) {}
        platform::window::WindowRect closeBox() const;
        void paint(platform::controls::ControlCanvas& canvas) override;

    protected:
        intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

    private:
        CuMJRoomViewPane& m_pane;
        platform::window::WindowDrag m_drag;
    };

    Caption m_caption{*this};
};

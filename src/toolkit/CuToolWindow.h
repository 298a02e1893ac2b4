#pragma once
// A tool window of another window's top-level window: the window manager
// draws its caption (the title) and a sizing frame, keeps it above its owner
// and off the taskbar, and the player moves and resizes it there. It holds
// one pane, which fills its client area whatever size it is given, or, with
// a fixed size, the player moves it but cannot size it. It is never
// maximised, in either direction: a window manager that does so anyway is
// asked to undo it. A close from the window manager never destroys it: it
// hides, where it is, until it is shown again. Headless when its owner is.
// UI thread only.

#include "platform/window/Window.h"

#include <functional>
#include <string>

class CuToolWindow : public platform::window::Window {
public:
    // Hidden at rect (screen coordinates), owned by owner's top-level window.
    bool create(platform::window::Window& owner, const platform::window::WindowRect& rect, const std::u16string& title);
    // The pane it holds, a child created in it; it follows the window's size.
    void setPane(platform::window::Window* pane);
    // Where the pane lies: the whole client area.
    platform::window::WindowRect paneRect() const { return clientRect(); }
    // Sizes it to width x height for good: the window manager offers no
    // sizing, and a size asked for from outside (another program's
    // configure request where no window manager checks it) is undone.
    void setFixedSize(int32_t width, int32_t height);
    // Where a close from the window manager goes instead of hiding the
    // window: to the owner of its state, which decides what it means.
    void setCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    platform::window::Window* m_pane = nullptr;
    int32_t m_fixedWidth = 0, m_fixedHeight = 0; // 0: the player sizes it
    std::function<void()> m_onClose;
};

#include "toolkit/CuToolWindow.h"

#include "foundation/core/Utf8.h"
#include "platform/ui/WindowResize.h"

using namespace platform::window;

bool CuToolWindow::create(Window& owner, const WindowRect& rect, const std::u16string& title)
{
    Window* top = owner.topLevel();
    const uint32_t style = StyleHidden | StyleTool | (top && top->nativeWindow() ? 0 : StyleHeadless);
    if (!createTopLevel(NzFoundation::utf16ToUtf8(title), rect, style, top))
        return false;
    // The sizing frame (headless windows have none).
    setWindowResizable(*this, true, 0, 0);
    return true;
}

void CuToolWindow::setFixedSize(int32_t width, int32_t height)
{
    m_fixedWidth = width, m_fixedHeight = height;
    setWindowPos({0, 0, width, height}, PosNoMove);
    // Not resizable: the window manager keeps both its smallest and largest size at this one.
    setWindowResizable(*this, false, width, height);
}

void CuToolWindow::setPane(Window* pane)
{
    m_pane = pane;
    if (m_pane && m_pane->isAlive())
        m_pane->moveWindow(paneRect());
}

intptr_t CuToolWindow::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (msg == MsgSize && wParam == SizeMaximized) {
        // Never maximised, in either direction, whatever a window manager
        // offers: it gets back its place and size.
        restoreNative();
        handled = true;
        return 0;
    }
    if (msg == MsgClose && m_onClose) {
        handled = true;
        m_onClose();
        return 0;
    }
    if (msg == MsgClose) {
        // Never destroyed: hidden where it is, so that showing it again brings it back.
        showWindow(ShowState::Hidden);
        handled = true;
        return 0;
    }
    if (msg == MsgWindowPosChanged && m_fixedWidth > 0
        && (windowRect().width() != m_fixedWidth || windowRect().height() != m_fixedHeight)) {
        // Sized from outside: back to its size, which tells its own change.
        setWindowPos({0, 0, m_fixedWidth, m_fixedHeight}, PosNoMove);
        handled = true;
        return 0;
    }
    if (msg == MsgWindowPosChanged && m_pane && m_pane->isAlive())
        m_pane->moveWindow(paneRect());
    return Window::handleMessage(msg, wParam, lParam, handled);
}

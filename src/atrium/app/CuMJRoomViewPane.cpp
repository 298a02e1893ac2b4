/*
 * Runs a borderless window whose caption is a child control that stands in for the window
 * manager's. A press on the caption either hits the close box or begins a drag that moves the pane
 * rather than the caption, and a close message from outside ends in the same closePressed.
 */
#include "atrium/app/CuMJRoomViewPane.h"

#include "foundation/core/Utf8.h"
#include "platform/ui/WindowShape.h"

using namespace platform::window;
using namespace platform::controls;

bool CuMJRoomViewPane::create(Window& owner, const WindowRect& rect, const std::u16string& title)
{
    Window* top = owner.topLevel();
    // An owner without any top-level window also makes the pane headless.
    const uint32_t style = StyleHidden | (top && top->nativeWindow() ? 0 : StyleHeadless);
    if (!createTopLevel(NzFoundation::utf16ToUtf8(title), rect, style, top))
        return false;
    // The caption is ours: the window manager draws none.
    setWindowBorderless(*this, true);
    if (!m_caption.create(*this, {0, 0, rect.width(), kCaptionHeight}, 0))
        return false;
    m_caption.setText(title);
    return true;
}

WindowRect CuMJRoomViewPane::contentRect() const
{
    const WindowRect r = clientRect();
    // Right and bottom are edges, not sizes: a client area of 300 x 220 leaves a content area 300
    // wide and 200 high.
    return {0, kCaptionHeight, r.width(), r.height()};
}

WindowRect CuMJRoomViewPane::closeBox() const { return m_caption.closeBox(); }

void CuMJRoomViewPane::closePressed()
{
    // Never closed: minimised in place, or back from the minimised state.
    showWindow(showState() == ShowState::Minimized ? ShowState::Normal : ShowState::Minimized);
    // Called after the state has changed, on minimising and on restoring alike.
    if (onClose)
        onClose();
}

intptr_t CuMJRoomViewPane::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    // Answered before Window::handleMessage sees it, so the base class's own close handling does
    // not run.
    if (msg == MsgClose) {
        handled = true;
        closePressed();
        return 0;
    }
    // The caption is created after the window, so a size message may come before there is a
    // caption to stretch.
    if (msg == MsgSize && m_caption.isAlive())
        m_caption.setWindowPos({0, 0, clientRect().width(), kCaptionHeight}, PosNoMove);
    return Window::handleMessage(msg, wParam, lParam, handled);
}

WindowRect CuMJRoomViewPane::Caption::closeBox() const
{
    // The gap is (20 - 16) / 2 = 2, so a caption 300 wide has its box at 282, 2, 298, 18.
    const int32_t w = clientRect().width(), gap = (kCaptionHeight - kCloseSize) / 2;
    return {w - gap - kCloseSize, gap, w - gap, gap + kCloseSize};
}

void CuMJRoomViewPane::Caption::paint(ControlCanvas& canvas)
{
    const WindowRect r = clientRect();
    canvas.fillRect({0, 0, r.width(), kCaptionHeight}, kCaptionColor);
    canvas.drawText(6, (kCaptionHeight - canvas.lineHeight()) / 2, m_text, kCaptionText);
    const WindowRect box = closeBox();
    canvas.frameRect(box, kCaptionText);
    const std::u16string cross = u"×";
    canvas.drawText(box.left + (box.width() - canvas.textWidth(cross)) / 2, box.top + (box.height() - canvas.lineHeight()) / 2,
                    cross, kCaptionText);
}

intptr_t CuMJRoomViewPane::Caption::controlMessage(uint32_t msg, uintptr_t, intptr_t lParam, bool& handled)
{
    // Taken as handled at first, and withdrawn at the end for messages that are neither a left
    // press nor part of a drag.
    handled = true;
    if (msg == MsgLButtonDown) {
        if (closeBox().contains(pointX(lParam), pointY(lParam))) {
            m_pane.closePressed();
        } else {
            m_pane.bringToTop();
            m_drag.begin(*this, lParam);
        }
        return 0;
    }
    if (m_drag.handle(*this, m_pane, msg, lParam))
        return 0;
    handled = false;
    return 0;
}

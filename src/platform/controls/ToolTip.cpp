/*
 * Shows a short text in a box near the cursor, driven by the mouse messages that the served
 * control relays. create() ties the two together, relayEvent() sizes, places and shows the box on
 * each accepted move, and a timer hides it again.
 */
#include "platform/controls/ToolTip.h"

#include <algorithm>

namespace platform::controls {

using namespace window;

namespace {
constexpr int32_t kLineHeight = 18;
}

ToolTip::~ToolTip()
{
    // Another tip may have been attached since, and that one must stay.
    if (m_served && m_served->toolTip() == this)
        m_served->setToolTip(nullptr);
}

bool ToolTip::create(Control& served)
{
    Window* top = served.topLevel();
    // Made under the top-level window, so the box can reach beyond the served control. The 1 by 1
    // size is a placeholder until relayEvent() sets the real one.
    if (!top || !Control::create(*top, {0, 0, 1, 1}, 0, StyleChild))
        return false;
    served.setToolTip(this);
    m_served = &served;
    return true;
}

void ToolTip::activate(bool on)
{
    m_active = on;
    if (!on) {
        killTimer(kHideTimer);
        showWindow(ShowState::Hidden);
    }
}

void ToolTip::setTipText(const std::u16string& text)
{
    setText(text);
    if (text.empty())
        showWindow(ShowState::Hidden);
}

int32_t ToolTip::textWidthOf(const std::u16string& text)
{
    // The layer's font: wide characters a full em, the others about half.
    int32_t w = 0;
    for (char16_t c : text)
        w += c >= 0x2E80 ? 14 : 8;
    return w;
}

void ToolTip::relayEvent(Control& from, uint32_t msg, intptr_t lParam)
{
    if (!isAlive() || !m_active)
        return;
    if (msg != MsgMouseMove) {
        // The wheel leaves a shown tip alone; other messages that are not moves hide it.
        if (msg != MsgMouseWheel)
            showWindow(ShowState::Hidden);
        return;
    }
    if (m_text.empty())
        return;
    const WindowRect at = from.rectInTopLevel();
    const int32_t x = at.left + pointX(lParam), y = at.top + pointY(lParam) + kCursorGap;
    const int32_t w = std::min(m_maxWidth, textWidthOf(m_text) + 2 * kPadding), h = kLineHeight + 2 * kPadding;
    // Kept inside the top-level window.
    const WindowRect top = parent() ? parent()->clientRect() : WindowRect{x, y, x + w, y + h};
    // The outer max wins when the box is wider than the window: it then starts at 0 and runs over
    // on the right.
    const int32_t left = std::max(0, std::min(x, top.right - w));
    // Without room below, the box goes above the cursor, ending 2 pixels over it. With the cursor
    // at 590 in a window 600 high, y is 610 and h is 26, so the box spans 562 to 588.
    const int32_t upper = y + h > top.bottom ? std::max(0, y - kCursorGap - h - 2) : y;
    moveWindow({left, upper, left + w, upper + h});
    bringToTop();
    showWindow(ShowState::Normal);
    setTimer(kHideTimer, m_autoPopMs);
}

void ToolTip::paint(ControlCanvas& canvas)
{
    const WindowRect r = clientRect();
    canvas.fillRect(r, kFace);
    canvas.frameRect(r, kEdge);
    canvas.drawText(kPadding, kPadding, m_text, kTextColor);
}

intptr_t ToolTip::controlMessage(uint32_t msg, uintptr_t wParam, intptr_t, bool& handled)
{
    if (msg == MsgTimer && wParam == kHideTimer) {
        handled = true;
        // Stopped on its first tick; the next relayed move starts it again.
        killTimer(kHideTimer);
        showWindow(ShowState::Hidden);
        return 0;
    }
    handled = false;
    return 0;
}

}

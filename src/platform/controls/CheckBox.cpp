/*
 * Adds a tick to the push button: clicks and messages both change it through setChecked, which
 * repaints on a real change, while the press handling and the parent's notice come from
 * PushButton.
 */
#include "platform/controls/CheckBox.h"

#include "platform/controls/ControlMessages.h"

#include <algorithm>

namespace platform::controls {

CheckBox::~CheckBox() { destroy(); }

void CheckBox::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    invalidate();
}

void CheckBox::click()
{
    if (!isAlive() || !isEnabled())
        return;
    // The tick turns before the base click, so a parent that asks for the state during its notice
    // reads the new one.
    setChecked(!m_checked);
    PushButton::click();
}

intptr_t CheckBox::controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (msg == MsgGetCheck) {
        handled = true;
        return m_checked ? 1 : 0;
    }
    if (msg == MsgSetCheck) {
        handled = true;
        setChecked(wParam != 0);
        return 0;
    }
    return PushButton::controlMessage(msg, wParam, lParam, handled);
}

void CheckBox::paint(ControlCanvas& canvas)
{
    const WindowRect r = clientRect();
    const int32_t size = std::min({kBoxSize, r.width(), r.height()});
    const int32_t top = (r.height() - size) / 2;
    const WindowRect box{0, top, size, top + size};
    canvas.fillRect(box, !isEnabled() ? colors::kWindowDisabled : isPressed() ? colors::kFacePressed : colors::kWindow);
    canvas.frameRect(box, hasFocus() && isEnabled() ? colors::kFocusEdge : colors::kEdge);
    if (m_checked) {
        // The tick: a short stroke down to the bottom third, a long one up to the right.
        const uint32_t ink = isEnabled() ? colors::kText : colors::kTextDisabled;
        // At size 13 the step is (13 - 6) / 3 = 2: the short stroke fills columns 3 to 5, then the
        // long one climbs through columns 6 to 10, each column three pixels high. The max keeps
        // the step at 1 or more in a smaller box.
        const int32_t x0 = 3, yMid = top + size / 2, step = std::max(1, (size - 6) / 3);
        for (int32_t i = 0; i <= step; ++i)
            canvas.fillRect({x0 + i, yMid - 1 + i, x0 + i + 1, yMid + 2 + i}, ink);
        const int32_t xBottom = x0 + step, yBottom = yMid + step;
        for (int32_t i = 1; xBottom + i < size - 2; ++i)
            canvas.fillRect({xBottom + i, yBottom - 1 - i, xBottom + i + 1, yBottom + 2 - i}, ink);
    }
    if (!m_text.empty()) {
        const int32_t y = (r.height() - canvas.lineHeight()) / 2;
        canvas.drawText(size + 4, y, m_text, isEnabled() ? colors::kText : colors::kTextDisabled);
    }
}

}

/*
 * Turns mouse, key, focus and capture messages into clicks reported to the parent, and paints the
 * button. controlMessage moves the button between its states through setState, which redraws only
 * on a change. A mouse release inside, a released Space and MsgButtonClick all end in click(), so
 * a subclass overriding it catches each of them.
 */
#include "platform/controls/PushButton.h"

#include "platform/controls/ControlMessages.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

namespace platform::controls {

using namespace window;

// Called here because virtual calls no longer reach this class's overrides once its destructor has
// finished.
PushButton::~PushButton() { destroy(); }

void PushButton::setDefault(bool isDefault)
{
    if (isDefault == m_default)
        return;
    m_default = isDefault;
    invalidate();
}

void PushButton::setImage(ControlImage image)
{
    // Images are compared by serial, not by pixels; the same serial costs no redraw.
    if (image.serial() == m_image.serial())
        return;
    m_image = std::move(image);
    invalidate();
}

void PushButton::click()
{
    if (isAlive() && isEnabled())
        notifyParent(NotifyButtonClicked);
}

void PushButton::setState(State state, bool inside)
{
    if (state == m_state && inside == m_pointerInside)
        return;
    m_state = state;
    m_pointerInside = inside;
    invalidate();
}

void PushButton::enabledChanged()
{
    // Disabling in the middle of a press drops it, so the later release finds State::Up and
    // doesn't click.
    if (!isEnabled()) {
        if (WindowSystem::capture() == this)
            releaseCapture();
        setState(State::Up, false);
    }
}

intptr_t PushButton::controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    handled = true;
    bool inside = clientRect().contains(pointX(lParam), pointY(lParam));
    switch (msg) {
    case MsgButtonClick:
        click();
        return 0;
    case MsgLButtonDown:
    // A double-click message counts as another press, so its release clicks too.
    case MsgLButtonDblClk:
        if (!isEnabled())
            return 0;
        setFocus();
        setCapture();
        setState(State::Down, true);
        return 0;
    case MsgMouseMove:
        if (m_state == State::Down)
            setState(State::Down, inside);
        return 0;
    case MsgLButtonUp:
        if (m_state != State::Down)
            return 0;
        // The state goes up before the capture is released, so a MsgCaptureChanged caused by that
        // finds nothing to cancel. The click comes last: the parent's handler meets a button
        // already at rest.
        setState(State::Up, false);
        if (WindowSystem::capture() == this)
            releaseCapture();
        if (inside)
            click();
        return 0;
    case MsgCaptureChanged:
        if (m_state == State::Down)
            setState(State::Up, false);
        return 0;
    case MsgKeyDown:
        // Space starts a press only from State::Up. While the button is held or disabled, it is
        // forwarded like the other keys.
        if (isEnabled() && wParam == KeySpace && m_state == State::Up)
            setState(State::KeyDown, true);
        else
            forwardDialogKey(wParam, lParam);
        return 0;
    case MsgKeyUp:
        // Space released here clicks only if it also went down here, not when the focus arrived
        // with the key already held.
        if (wParam == KeySpace && m_state == State::KeyDown) {
            setState(State::Up, false);
            click();
        }
        return 0;
    case MsgKillFocus:
        // Losing the focus cancels a key press without a click; a mouse press is left to the
        // capture messages.
        if (m_state == State::KeyDown)
            setState(State::Up, false);
        return 0;
    case MsgDestroy:
        if (WindowSystem::capture() == this)
            releaseCapture();
        return 0;
    default:
        handled = false;
        return 0;
    }
}

void PushButton::paint(ControlCanvas& canvas)
{
    WindowRect r = clientRect();
    bool pressed = isPressed();
    canvas.fillRect(r, pressed ? colors::kFacePressed : colors::kFace);
    canvas.frameRect(r, m_default || hasFocus() ? colors::kBorderDefault : colors::kBorder);
    if (m_default)
        canvas.frameRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, colors::kBorderDefault);
    // Picture and text move one pixel right and down while pressed.
    int32_t shift = pressed ? 1 : 0;
    if (!m_image.empty()) {
        // Centred at its own size, shrunk to fit inside the frame.
        int32_t w = std::min<int32_t>(static_cast<int32_t>(m_image.width()), r.width() - 4);
        int32_t h = std::min<int32_t>(static_cast<int32_t>(m_image.height()), r.height() - 4);
        int32_t x = (r.width() - w) / 2 + shift, y = (r.height() - h) / 2 + shift;
        canvas.drawImage({x, y, x + w, y + h}, m_image);
        return;
    }
    int32_t x = (r.width() - canvas.textWidth(m_text)) / 2 + shift;
    int32_t y = (r.height() - canvas.lineHeight()) / 2 + shift;
    canvas.drawText(x, y, m_text, isEnabled() ? colors::kText : colors::kTextDisabled);
}

}

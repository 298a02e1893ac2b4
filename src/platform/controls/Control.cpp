/*
 * Gives the controls their common message path and their text, font and notification calls.
 * handleMessage answers erase, paint and enable itself and passes the rest to the subclass through
 * controlMessage. A state change calls invalidate, and the paint message that follows has
 * ControlLayer compose the control into its top-level window.
 */
#include "platform/controls/Control.h"

#include "platform/controls/ControlLayer.h"
#include "platform/controls/ControlMessages.h"
#include "platform/controls/ToolTip.h"
#include "platform/window/WindowSystem.h"

namespace platform::controls {

using namespace window;

Control::~Control()
{
    // Destroy while the subclass is still whole enough to see MsgDestroy.
    destroy();
}

bool Control::create(Window& parent, const WindowRect& rect, uint32_t controlId, uint32_t style)
{
    m_controlId = controlId;
    // Needed before the first paint, so that presents draw the controls; repeated calls do
    // nothing.
    ControlLayer::install();
    return createChild(parent, rect, style | StyleChild);
}

bool Control::hasFocus() const { return isAlive() && WindowSystem::focus() == this; }

void Control::setText(const std::u16string& text)
{
    if (text == m_text)
        return;
    m_text = text;
    textChanged();
    invalidate();
}

void Control::setFont(const ControlFont& font)
{
    if (font.face == m_font.face && font.height == m_font.height)
        return;
    m_font = font;
    invalidate();
}

void Control::notifyParent(uint32_t code)
{
    if (Window* p = parent())
        p->sendMessage(MsgCommand, commandWParam(m_controlId, code), static_cast<intptr_t>(id()));
}

bool Control::forwardDialogKey(uintptr_t key, intptr_t lParam)
{
    if (key != KeyReturn && key != KeyEscape && key != KeyTab)
        return false;
    if (Window* p = parent())
        p->sendMessage(MsgKeyDown, key, lParam);
    // The three keys count as used even when there is no parent to send them to.
    return true;
}

intptr_t Control::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case MsgEraseBkgnd:
        handled = true;
        // 1 reports the background as erased although nothing is drawn here; a control's paint has
        // to fill it.
        return 1;
    case MsgPaint: {
        handled = true;
        validate();
        // Only what changed of this control is composed again (a caret's
        // blink); a paint asked for without a change shows the whole window.
        const WindowRect changed = paintRect();
        if (changed.width() > 0 && changed.height() > 0)
            ControlLayer::present(*this, changed);
        else
            ControlLayer::present(*this);
        return 0;
    }
    case MsgEnable:
        handled = true;
        enabledChanged();
        return 0;
    default:
        if (m_toolTip && msg >= MsgMouseMove && msg <= MsgMButtonUp)
            m_toolTip->relayEvent(*this, msg, lParam);
        // The tool tip only looks on: the control gets the message afterwards in either case.
        return controlMessage(msg, wParam, lParam, handled);
    }
}

}

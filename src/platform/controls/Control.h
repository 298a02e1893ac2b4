#pragma once
// The base of the native controls: a child window with a control id, a text,
// an enabled flag and a paint function. Controls keep their state and turn
// window messages into state changes and notifications (MsgCommand to the
// parent, ControlMessages.h); painting is a function of that state, drawn by
// the native layer (ControlLayer.h) over the views of the top-level window.
// Headless, the same state logic runs without any drawing.
//
// UI thread only.

#include "platform/controls/ControlCanvas.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <string>

namespace platform::controls {

class ToolTip;

// A font a control asks for: a face and a height in pixels (0: the layer's own).
struct ControlFont {
    std::u16string face;
    int32_t height = 0;
};

class Control : public window::Window {
public:
    Control() = default;
    ~Control() override;

    // A child of parent at rect (parent's client coordinates).
    bool create(window::Window& parent, const window::WindowRect& rect, uint32_t controlId,
                uint32_t style = window::StyleChild | window::StyleVisible);

    uint32_t controlId() const { return m_controlId; }

    // A disabled control (Window::setEnabled) ignores input and is painted
    // greyed; enabledChanged() follows every change.
    bool hasFocus() const;

    const std::u16string& text() const { return m_text; }
    // Replaces the text; nothing happens when it is the same.
    void setText(const std::u16string& text);

    // The tool tip that serves this control (ToolTip::create attaches it):
    // the control's mouse messages reach it first. Null: none.
    void setToolTip(ToolTip* tip) { m_toolTip = tip; }
    ToolTip* toolTip() const { return m_toolTip; }
    // The font the control asks for, drawn by the native layer with the
    // installed face of that style (ControlFonts.h); a change repaints it.
    void setFont(const ControlFont& font);
    const ControlFont& font() const { return m_font; }

    // Painting: a function of the state; rect is the client rectangle.
    virtual void paint(ControlCanvas& canvas) = 0;
    // Adds the characters this control shows (the layer makes their glyphs).
    virtual void appendShownText(std::u16string& out) const { out += m_text; }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    // Subclasses' message handling; the base handles paint, erase and enable.
    virtual intptr_t controlMessage(uint32_t, uintptr_t, intptr_t, bool& handled)
    {
        handled = false;
        return 0;
    }
    virtual void textChanged() {}
    virtual void enabledChanged() {}

    void notifyParent(uint32_t code);
    // Return, Escape and Tab mean something to the dialog, not to a single
    // control: a control that has no use for them hands them to its parent
    // (a view answers Return with its default action). True when handed on.
    bool forwardDialogKey(uintptr_t key, intptr_t lParam);

    std::u16string m_text;

private:
    uint32_t m_controlId = 0;
    ToolTip* m_toolTip = nullptr;
    ControlFont m_font;
};

}

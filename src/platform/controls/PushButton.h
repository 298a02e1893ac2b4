#pragma once
// A push button, optionally showing a bitmap in place of its text (the
// bitmap style). A click is reported to the parent as MsgCommand with
// NotifyButtonClicked. A default button is drawn with a stronger frame.
//
// Input (enabled only; a disabled button ignores all of it):
//   state      event                         next state  action
//   Up         LButtonDown                   Down        capture, focus
//   Down       MouseMove outside / inside    Down        drawn up / pressed
//   Down       LButtonUp inside              Up          release, notify clicked
//   Down       LButtonUp outside             Up          release
//   Down       CaptureChanged                Up          -
//   Up         KeyDown Space (focused)       KeyDown     -
//   KeyDown    KeyUp Space                   Up          notify clicked
//   any        MsgButtonClick                unchanged   notify clicked

#include "platform/controls/Control.h"
#include "platform/controls/ControlImage.h"

namespace platform::controls {

class PushButton : public Control {
public:
    enum class State { Up, Down, KeyDown };

    PushButton() = default;
    ~PushButton() override;

    void setDefault(bool isDefault);
    bool isDefault() const { return m_default; }
    // An empty image shows the text again.
    void setImage(ControlImage image);
    const ControlImage& image() const { return m_image; }

    // Clicks the button as the user would (disabled buttons do nothing).
    // Kinds of button that change on a click (a check box) do so here.
    virtual void click();

    State state() const { return m_state; }
    // Drawn pressed: held down with the pointer inside, or by the key.
    bool isPressed() const { return m_state == State::KeyDown || (m_state == State::Down && m_pointerInside); }

    void paint(ControlCanvas& canvas) override;

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    void enabledChanged() override;

private:
    void setState(State state, bool inside);

    State m_state = State::Up;
    bool m_pointerInside = false;
    bool m_default = false;
    ControlImage m_image;
};

}

#pragma once
// A check box: a small box with a tick, its text to the right. It works as a
// push button (the same press, release and Space handling); each click turns
// the tick over before the parent hears NotifyButtonClicked. setChecked()
// (or MsgSetCheck) changes it without a notice.

#include "platform/controls/PushButton.h"

namespace platform::controls {

class CheckBox : public PushButton {
public:
    static constexpr int32_t kBoxSize = 13;

    CheckBox() = default;
    ~CheckBox() override;

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);

    void click() override;
    void paint(ControlCanvas& canvas) override;

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    bool m_checked = false;
};

}

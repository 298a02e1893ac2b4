#include "atrium/app/CuControlView.h"

#include "platform/controls/ControlLayer.h"
#include "platform/controls/ControlMessages.h"

using namespace platform::window;
namespace controls = platform::controls;

intptr_t CuControlView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t, bool& handled)
{
    switch (msg) {
    case MsgPaint:
        handled = true;
        validate();
        controls::ControlLayer::present(*this);
        return 0;
    case MsgTimer:
        handled = true;
        onTimer(static_cast<uint32_t>(wParam));
        return 0;
    case MsgCommand:
        handled = true;
        if (controls::commandCode(wParam) == controls::NotifyButtonClicked)
            onButton(controls::commandId(wParam));
        return 0;
    default:
        handled = false;
        return 0;
    }
}

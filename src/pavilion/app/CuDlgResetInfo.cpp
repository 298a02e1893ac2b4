#include "pavilion/app/CuDlgResetInfo.h"

#include "platform/controls/MessageBox.h"

int32_t CuDlgResetInfo::doModal(platform::window::Window* owner)
{
    using namespace platform::controls;
    // A two-button question: no close, Escape does nothing; the owner's
    // going answers 退出.
    return MessageBox::show(owner, kText, u"", BoxYesNo, {u"重新链接", u"退出"}) == ResultYes ? kReconnect : kQuit;
}

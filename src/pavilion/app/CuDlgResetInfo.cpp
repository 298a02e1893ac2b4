#include "pavilion/app/CuDlgResetInfo.h"

#include "platform/controls/MessageBox.h"

int32_t CuDlgResetInfo::doModal(platform::window::Window* owner)
{
    using namespace platform::controls;
    // A two-button question: Escape does nothing, the close box and the
    // owner's going answer 退出.
    return MessageBox::show(owner, kText, u"", BoxYesNo, {u"重新链接", u"退出"}) == ResultYes ? kReconnect : kQuit;
}

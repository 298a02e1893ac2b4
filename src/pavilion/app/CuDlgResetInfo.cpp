#include "pavilion/app/CuDlgResetInfo.h"

#include "platform/controls/MessageBox.h"

int32_t CuDlgResetInfo::doModal(platform::window::Window* owner)
{
    using namespace platform::controls;
    return MessageBox::show(owner, kText, u"", BoxOkCancel, {u"重新链接", u"退出"}) == ResultOk ? kReconnect : kQuit;
}

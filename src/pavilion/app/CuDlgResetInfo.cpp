#include "pavilion/app/CuDlgResetInfo.h"

#include "platform/controls/MessageBox.h"

int32_t CuDlgResetInfo::doModal(platform::window::Window* owner)
{
    using namespace platform::controls;
    return MessageBox::show(owner, kText, u"", BoxOkCancel) == ResultOk ? kReconnect : kQuit;
}

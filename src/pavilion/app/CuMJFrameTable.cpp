#include "pavilion/app/CuMJFrameTable.h"

#include "pavilion/app/CuDlgResetInfo.h"
#include "platform/controls/MessageBox.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"


using platform::controls::MessageBox;

CuMJFrameTable::CuMJFrameTable(platform::window::Window& frame) : CuMJDialogTable(&frame), m_frame(frame)
{
}

CuMJFrameTable::Policy CuMJFrameTable::s_policy = CuMJFrameTable::Policy::Player;

void CuMJFrameTable::closeFrame()
{
    m_frame.postMessage(platform::window::MsgClose);
}

void CuMJFrameTable::messageBox(const std::u16string& text, const std::u16string& title)
{
    MessageBox::show(&m_frame, text, title, platform::controls::BoxOk);
}

bool CuMJFrameTable::askReconnect()
{
    return CuDlgResetInfo::doModal(&m_frame) == CuDlgResetInfo::kReconnect;
}

bool CuMJFrameTable::takeStartPress()
{
    bool press = autoStart() && m_startShown;
    if (press)
        m_startShown = false;
    return press;
}

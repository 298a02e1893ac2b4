/*
 * Carries out the table's frame-level operations on the window passed at construction, which must
 * outlive the table because only a reference to it is kept.
 */
#include "pavilion/app/CuMJFrameTable.h"

#include "pavilion/app/CuDlgResetInfo.h"
#include "platform/controls/MessageBox.h"
#include "platform/window/ModalRun.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"


using platform::controls::MessageBox;

CuMJFrameTable::CuMJFrameTable(platform::window::Window& frame) : CuMJDialogTable(&frame), m_frame(frame)
{
}

CuMJFrameTable::Policy CuMJFrameTable::s_policy = CuMJFrameTable::Policy::Player;

void CuMJFrameTable::closeFrame()
{
    m_frame.postMessage(m_closeUnasked ? kMsgCloseUnasked : platform::window::MsgClose);
}

void CuMJFrameTable::messageBox(const std::u16string& text, const std::u16string& title)
{
    MessageBox::show(&m_frame, text, title, platform::controls::BoxOk);
}

bool CuMJFrameTable::askReconnect()
{
    // Counted before the box opens: a different count afterwards makes the answer true even
    // without kReconnect.
    const uint64_t endings = platform::window::ModalRun::endings();
    const bool reconnect = CuDlgResetInfo::doModal(&m_frame) == CuDlgResetInfo::kReconnect;
    // Ended by an order that ends the table: the order decides what follows,
    // not the box's 退出; the link meanwhile is tried again.
    return reconnect || platform::window::ModalRun::endings() != endings;
}

bool CuMJFrameTable::takeStartPress()
{
    bool press = autoStart() && m_startShown;
    if (press) {
        // A press is taken once; the next needs showStartButton(true) again.
        m_startShown = false;
        // Under OneHandASeat this turns autoStart() off until tableSeated() clears it.
        m_startPressedThisSeat = true;
    }
    return press;
}

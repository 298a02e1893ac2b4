/*
 * Puts up a 240 by 90 notice in the middle of the desktop and paints it before returning, since
 * its caller may then block.
 */
#include "atrium/app/CDialogTip.h"

#include "platform/controls/ControlLayer.h"
#include "platform/window/WindowSystem.h"

using namespace platform::window;

bool CDialogTip::open()
{
    constexpr int32_t kW = 240, kH = 90;
    const WindowRect desk = WindowSystem::desktopRect();
    const int32_t x = desk.left + (desk.width() - kW) / 2, y = desk.top + (desk.height() - kH) / 2;
    if (!createTopLevel("提示", {x, y, x + kW, y + kH}))
        return false;
    m_text.create(*this, {20, 32, kW - 20, 52}, 0xFFFF);
    m_text.setText(u"正在更新配置");
    showWindow(ShowState::Normal);
    // Paint once now: while the updater runs, nothing pumps this window's messages.
    Message m;
    while (WindowSystem::peekMessage(m, true) && m.id != MsgQuit)
        WindowSystem::dispatchMessage(m);
    return true;
}

intptr_t CDialogTip::handleMessage(uint32_t msg, uintptr_t, intptr_t, bool& handled)
{
    // Painting is the one message answered here; for others handled comes back false. validate()
    // marks the window as painted before the control layer presents the text.
    handled = msg == MsgPaint;
    if (handled) {
        validate();
        platform::controls::ControlLayer::present(*this);
    }
    return 0;
}

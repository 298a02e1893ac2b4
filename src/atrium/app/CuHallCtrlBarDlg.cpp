#include "atrium/app/CuHallCtrlBarDlg.h"

#include "atrium/room/RoomLog.h"
#include "platform/controls/ControlMessages.h"

#include <algorithm>
#include <string>

using namespace platform::window;
using namespace platform::controls;

namespace {
struct ButtonSpec {
    CuHallCtrlBarDlg::ControlId id;
    const char16_t* text;
};
constexpr ButtonSpec kButtons[7] = {
    {CuHallCtrlBarDlg::QuickJoin, u"快速加入"}, {CuHallCtrlBarDlg::Recharge, u"充值"},
    {CuHallCtrlBarDlg::Exit, u"离开"},          {CuHallCtrlBarDlg::ShowList, u"显示玩家"},
    {CuHallCtrlBarDlg::HideList, u"隐藏玩家"},  {CuHallCtrlBarDlg::HideChat, u"隐藏聊天"},
    {CuHallCtrlBarDlg::ShowChat, u"显示聊天"},
};
const char16_t kNewLines[] = u"★新消息★";

WindowRect sized(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }
}

CuHallCtrlBarDlg::Layout CuHallCtrlBarDlg::layoutFor(int32_t w, int32_t h)
{
    Layout l;
    l.strip = sized(0, h - kStripHeight, 2048, kStripHeight);
    l.billboard = sized(w - 238, 24, 238, 68);
    l.area = sized(w - 196 - 238, h - 60, 196, 60);
    l.banner = sized(l.billboard.left + 10, h - 58, kBannerWidth, kBannerHeight);
    l.quickJoin = sized(l.area.left + 3, l.area.top + 3, 92, 54);
    l.recharge = sized(l.quickJoin.right + 4, l.area.top + 3, 45, 54);
    l.exit = sized(l.recharge.right + 4, l.area.top + 3, 45, 54);
    l.showList = sized(l.area.left - 75 - 4, h - 29, 75, 29);
    l.hideList = l.showList;
    l.hideChat = sized(l.showList.left - 76 - 4, h - 29, 76, 29);
    l.showChat = l.hideChat;
    l.text = sized(l.hideChat.left - kTextWidth - 4, h - 20, kTextWidth, 20);
    return l;
}

bool CuHallCtrlBarDlg::init(Window& parent, const WindowRect& rect)
{
    if (!create(parent, rect, 0))
        return false;
    bool ok = true;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        ok = m_buttons[i].create(*this, {0, 0, 10, 10}, kButtons[i].id) && ok;
        m_buttons[i].setText(kButtons[i].text);
    }
    ok = m_text.create(*this, {0, 0, kTextWidth, 20}, CountText) && ok;
    m_text.showWindow(ShowState::Hidden);
    // The banner draws with the room's device: a pane of the room above the bar, not one of the bar's controls.
    const Layout l = layoutFor(rect.width(), rect.height());
    ok = m_banner.create(parent, rect.left + l.banner.left, rect.top + l.banner.top) && ok;
    m_banner.bringToTop();
    button(HideList).showWindow(ShowState::Hidden);
    button(ShowChat).showWindow(ShowState::Hidden);
    layout(rect.width(), rect.height());
    return ok;
}

bool CuHallCtrlBarDlg::setRoomView(IuCtrlBarListener* listener)
{
    m_listener = listener;
    if (!listener)
        NZ_ERROR(roomlog::kRoom, "CuHallCtrlBarDlg::setRoomView()->p_pRoomView is NULL! \n");
    return listener != nullptr;
}

PushButton& CuHallCtrlBarDlg::button(ControlId id)
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (kButtons[i].id == id)
            return m_buttons[i];
    return m_buttons[0];
}

bool CuHallCtrlBarDlg::syncPaneButtons(bool chatVisible, bool listVisible)
{
    button(HideChat).showWindow(chatVisible ? ShowState::Normal : ShowState::Hidden);
    button(ShowChat).showWindow(chatVisible ? ShowState::Hidden : ShowState::Normal);
    button(ShowList).showWindow(listVisible ? ShowState::Hidden : ShowState::Normal);
    button(HideList).showWindow(listVisible ? ShowState::Normal : ShowState::Hidden);
    return true;
}

void CuHallCtrlBarDlg::layout(int32_t w, int32_t h)
{
    const Layout l = layoutFor(w, h);
    const WindowRect places[7] = {l.quickJoin, l.recharge, l.exit, l.showList, l.hideList, l.hideChat, l.showChat};
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i].moveWindow(places[i]);
    m_text.moveWindow(l.text);
    if (m_banner.isAlive()) {
        const WindowRect at = windowRect(); // the bar in the room
        m_banner.moveWindow({at.left + l.banner.left, at.top + l.banner.top, at.left + l.banner.right,
                             at.top + l.banner.bottom});
    }
    invalidate();
}

void CuHallCtrlBarDlg::setMapWidth(int32_t width)
{
    if (width == m_mapWidth)
        return;
    m_mapWidth = width;
    invalidate();
}

void CuHallCtrlBarDlg::setChatBlink(bool on)
{
    m_blinkOn = on;
    button(ShowChat).setText(on ? kNewLines : kButtons[6].text);
}

void CuHallCtrlBarDlg::setShortMessageCount(int32_t count)
{
    // No count, or nothing unread: nothing to tell.
    if (count <= 0) {
        m_text.showWindow(ShowState::Hidden);
        return;
    }
    const std::string n = std::to_string(count);
    m_text.setText(u"短消息" + std::u16string(n.begin(), n.end()));
    m_text.showWindow(ShowState::Normal);
}

void CuHallCtrlBarDlg::onButton(uint32_t id)
{
    if (!m_listener)
        return;
    switch (id) {
    case QuickJoin: m_listener->quickJoinPressed(); break;
    case Recharge: m_listener->rechargePressed(); break;
    case Exit: m_listener->exitPressed(); break;
    case ShowList:
        m_listener->setPlayerListVisible(true);
        syncPaneButtons(button(HideChat).isVisible(), true);
        break;
    case HideList:
        m_listener->setPlayerListVisible(false);
        syncPaneButtons(button(HideChat).isVisible(), false);
        break;
    case HideChat:
        m_listener->setChatVisible(false);
        syncPaneButtons(false, button(HideList).isVisible());
        break;
    case ShowChat:
        setChatBlink(false);
        m_listener->stopChatBlink();
        m_listener->setChatVisible(true);
        syncPaneButtons(true, button(HideList).isVisible());
        break;
    default: break;
    }
}

namespace {
// Fills rect but for hole: the controls are drawn over the views, so the
// banner pane under the bar shows only where the bar leaves it uncovered.
void fillAround(ControlCanvas& canvas, const WindowRect& rect, const WindowRect& hole, uint32_t color)
{
    const WindowRect cut{std::max(rect.left, hole.left), std::max(rect.top, hole.top), std::min(rect.right, hole.right),
                         std::min(rect.bottom, hole.bottom)};
    if (cut.left >= cut.right || cut.top >= cut.bottom) {
        canvas.fillRect(rect, color);
        return;
    }
    const WindowRect parts[4] = {{rect.left, rect.top, rect.right, cut.top}, {rect.left, cut.bottom, rect.right, rect.bottom},
                                 {rect.left, cut.top, cut.left, cut.bottom}, {cut.right, cut.top, rect.right, cut.bottom}};
    for (const WindowRect& p : parts)
        if (p.left < p.right && p.top < p.bottom)
            canvas.fillRect(p, color);
}
}

void CuHallCtrlBarDlg::paint(ControlCanvas& canvas)
{
    const WindowRect r = clientRect();
    const Layout l = layoutFor(r.width(), r.height());
    // The mini map is a view: the controls, drawn over the views, would cover it.
    const WindowRect strip{std::max(l.strip.left, m_mapWidth), l.strip.top, l.strip.right, l.strip.bottom};
    fillAround(canvas, strip, l.banner, kStripColor);
    canvas.fillRect(l.area, kAreaColor);
    fillAround(canvas, l.billboard, l.banner, kBillboardColor);
}

intptr_t CuHallCtrlBarDlg::controlMessage(uint32_t msg, uintptr_t wParam, intptr_t, bool& handled)
{
    if (msg == MsgCommand && commandCode(wParam) == NotifyButtonClicked) {
        handled = true;
        onButton(commandId(wParam));
        return 0;
    }
    handled = false;
    return 0;
}

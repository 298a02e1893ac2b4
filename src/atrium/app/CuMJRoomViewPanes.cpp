#include "atrium/app/CuMJRoomView.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuHallPanelView.h"
#include "atrium/app/CuMJRoomViewShared.h"
#include "atrium/core/CuCommunityForms.h"
#include "atrium/core/CuLobbyCore.h"
#include "atrium/room/RoomLog.h"
#include "foundation/core/Utf8.h"
#include "platform/web/BrowserLauncher.h"
#include "platform/web/CommunitySite.h"
#include "platform/web/WebText.h"
#include "toolkit/flash/IuFlashView.h"
#include "toolkit/web/CuShortMsgDlg.h"

#include <algorithm>

using NzFoundation::CzString;
using namespace platform::gfx;
using namespace platform::window;
using namespace roomview;

// The room's panes (the player list, the chat, the short messages) and the
// control bar's commands.

void CuMJRoomView::layoutPanes()
{
    const WindowRect r = clientRect();
    m_miniMap.moveWindow({0, r.height() - CuMJRoomMiniMapView::kHeight, CuMJRoomMiniMapView::kWidth, r.height()});
    m_ctrlBar.moveWindow({0, r.height() - kBarHeight, r.width(), r.height()});
    m_ctrlBar.layout(r.width(), kBarHeight);
    // The floating panes (windows of their own, placed on the screen), until
    // the room first shows: along the room's top edge, the list at its right
    // end, the chat at its left. Then they stay where the player puts them.
    if (!m_panesPlaced) {
        const WindowRect origin = roomOnScreen();
        const int32_t listLeft = origin.left + r.width() - kListFromRight, chatLeft = origin.left + kChatLeft;
        m_listPane.moveWindow({listLeft, origin.top, listLeft + kListWidth, origin.top + kListHeight});
        m_chatPane.moveWindow({chatLeft, origin.top, chatLeft + CuLobbyChatView::kWidth, origin.top + CuLobbyChatView::kHeight});
    }
    // The bar's strip leaves the mini map over its left end uncovered.
    m_ctrlBar.setMapWidth(CuMJRoomMiniMapView::kWidth);
    layoutMoveButtons();
    const int32_t w = r.width(), h = r.height();
    if (m_bulletin)
        if (Window* bar = m_bulletin->getWindow())
            bar->moveWindow({w - kBulletinWidth, h - kBulletinAboveBottom, w, h - kBulletinAboveBottom + kBulletinHeight});
}

void CuMJRoomView::layoutMoveButtons()
{
    // Up at the top centre, down at the bottom centre above the strip, left
    // and right at the middle of the sides; the right one beside the player
    // list while the list covers its place at the edge.
    const WindowRect r = clientRect();
    const int32_t w = r.width(), h = r.height();
    const WindowRect edge{w - kMoveShort, h / 2 - kMoveLong / 2, w, h / 2 - kMoveLong / 2 + kMoveLong};
    int32_t right = w;
    if (paneShows(m_listPane)) {
        const WindowRect list = paneRectInRoom(m_listPane);
        if (list.left < edge.right && edge.left < list.right && list.top < edge.bottom && edge.top < list.bottom)
            right = std::max(kMoveShort, list.left);
    }
    const WindowRect places[4] = {
        {w / 2 - kMoveLong / 2, 0, w / 2 - kMoveLong / 2 + kMoveLong, kMoveShort},
        {w / 2 - kMoveLong / 2, h - kStripHeight - kMoveShort, w / 2 - kMoveLong / 2 + kMoveLong, h - kStripHeight},
        {0, h / 2 - kMoveLong / 2, kMoveShort, h / 2 - kMoveLong / 2 + kMoveLong},
        {right - kMoveShort, edge.top, right, edge.bottom}};
    for (size_t i = 0; i < 4; ++i) {
        const WindowRect now = m_moveButtons[i].windowRect();
        if (now.left != places[i].left || now.top != places[i].top || now.right != places[i].right
            || now.bottom != places[i].bottom)
            m_moveButtons[i].moveWindow(places[i]);
    }
}

bool CuMJRoomView::paneShows(Pane& pane)
{
    return pane.isAlive() && pane.showState() == ShowState::Normal && !pane.isMinimized();
}

intptr_t CuMJRoomView::Pane::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    const intptr_t result = CuToolWindow::handleMessage(msg, wParam, lParam, handled);
    // Moved or sized (by the player, through the window manager), shown,
    // hidden or minimised: what lies beside it follows.
    if ((msg == MsgWindowPosChanged || msg == MsgSize || msg == MsgShowWindow) && onChange)
        onChange();
    return result;
}

WindowRect CuMJRoomView::roomOnScreen() const
{
    const WindowRect frame = m_frame.windowRect(), at = rectInTopLevel();
    return {frame.left + at.left, frame.top + at.top, frame.left + at.right, frame.top + at.bottom};
}

WindowRect CuMJRoomView::paneRectInRoom(const Window& pane) const
{
    const WindowRect origin = roomOnScreen(), r = pane.windowRect();
    return {r.left - origin.left, r.top - origin.top, r.right - origin.left, r.bottom - origin.top};
}

void CuMJRoomView::setPlayerListVisible(bool visible)
{
    m_listPane.showWindow(visible ? ShowState::Normal : ShowState::Hidden);
    layoutMoveButtons();
}

void CuMJRoomView::setChatVisible(bool visible)
{
    m_chatPane.showWindow(visible ? ShowState::Normal : ShowState::Hidden);
    if (visible)
        m_chatPane.bringToTop();
}

void CuMJRoomView::setChatServerAddress(const CzString& address)
{
    m_chatServer = address;
    CgUser own;
    if (m_frame.core().hall().users.getUser(m_frame.core().hall().ownUserId, own))
        m_chat.setName(own.data.nickname);
    if (!address.empty())
        m_chat.setChatSrvIP(address);
}

void CuMJRoomView::startShortMessageCount()
{
    // The side bar counts for the whole lobby; the bar shows its last count (none yet: nothing).
    m_ctrlBar.setShortMessageCount(m_frame.hallPanel().shownCount());
}

void CuMJRoomView::openShortMessage(const std::u16string& recipient)
{
    if (m_shortMsg && m_shortMsg->isAlive())
        return;
    CuHallContext& hall = m_frame.core().hall();
    // The page is proven by a single-use token, never by the password.
    const size_t cut = recipient.find(u"&title=");
    std::string query = std::string(CuShortMsgDlg::kMessageListPath) + "?toname="
        + platform::web::urlEncode(NzFoundation::utf16ToUtf8(recipient.substr(0, cut)));
    if (cut != std::u16string::npos)
        query += "&title=" + platform::web::urlEncode(NzFoundation::utf16ToUtf8(recipient.substr(cut + 7)));
    CuCommunityServer server;
    server.host = platform::web::communityHost();
    server.port = platform::web::communityPort();
    server.timeoutMs = 3000;
    CuCommunityForms forms(server);
    const std::string token = forms.pageToken(CzString(hall.loginName), hall.loginPassword);
    if (!token.empty())
        query += "&token=" + platform::web::urlEncode(token);
    CgUser own;
    hall.users.getUser(hall.ownUserId, own);
    if (!m_shortMsg)
        m_shortMsg = std::make_unique<CuShortMsgDlg>(CzString(hall.loginName), own.data.nickname, 216, 2);
    m_shortMsg->setTitle(CzString(own.data.nickname.text() + u"的短消息"));
    m_shortMsg->setPage(CzString(platform::web::communityUrl(query).c_str()),
                        {0, 0, CuShortMsgDlg::kBrowserWidth, CuShortMsgDlg::kBrowserHeight});
    if (m_shortMsg->Create(&m_frame))
        m_shortMsg->showWindow(ShowState::Normal);
}

void CuMJRoomView::rechargePressed()
{
    const std::string url = platform::web::communityUrl("/recharge.html");
    if (!platform::web::openInBrowserOrTell(&m_frame, url))
        NZ_WARN(roomlog::kRoom, "[Warning] CuMJRoomView::rechargePressed: [%s] could not be opened\n", url.c_str());
}

void CuMJRoomView::exitPressed()
{
    // Out of the table and the room, back to the city map (the server and the own record learn it).
    m_frame.showView(IuMainFrm::CityView);
}

void CuMJRoomView::stopChatBlink()
{
    killTimer(ChatBlink);
    m_chatBlink = false;
    m_ctrlBar.setChatBlink(false);
}

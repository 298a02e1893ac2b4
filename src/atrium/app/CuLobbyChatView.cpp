#include "atrium/app/CuLobbyChatView.h"

using namespace platform::window;
using NzFoundation::CzString;

CuLobbyChatView::CuLobbyChatView() : m_blink(0, kBlinkTimer, kBlinkMs) {}

bool CuLobbyChatView::create(Window& parent, const WindowRect& rect, Window* blinkWindow)
{
    if (!m_chat.create(parent, rect, StyleChild))
        return false;
    m_blink.setWindow((blinkWindow ? blinkWindow : &parent)->id());
    m_chat.setOwner(&m_blink);
    onReady();
    return true;
}

void CuLobbyChatView::onReady()
{
    m_ready = true;
    if (m_pendingAddress.empty() || m_pendingName.empty())
        return;
    setChatSrvIP(m_pendingAddress);
    setName(m_pendingName);
    setLocation(m_pendingRoom, m_pendingRoomName, m_pendingTicket);
}

void CuLobbyChatView::setChatSrvIP(const CzString& address)
{
    if (!m_ready) {
        m_pendingAddress = address;
        return;
    }
    if (address != m_chat.address() || m_port != m_chat.port() || !m_chat.isConnected())
        m_chat.connectChatSrv(address, m_port);
}

void CuLobbyChatView::setName(const CzString& name)
{
    if (!m_ready) {
        m_pendingName = name;
        return;
    }
    m_chat.setNickName(name);
}

void CuLobbyChatView::setLocation(uint32_t roomId, const CzString& roomName, const CzString& ticket)
{
    if (!m_ready) {
        m_pendingRoom = roomId;
        m_pendingRoomName = roomName;
        m_pendingTicket = ticket;
        return;
    }
    m_chat.setTicket(ticket);
    if (roomId != 0)
        m_chat.enterRoom(roomId, roomName);
}

void CuLobbyChatView::clearScr()
{
    if (m_ready)
        m_chat.clearLines();
}

void CuLobbyChatView::addChar(char16_t c)
{
    // As if typed into the box: its limit and its disabled state hold.
    if (m_ready && m_chat.input().isAlive())
        m_chat.input().sendMessage(MsgChar, c, 0);
}

bool CuLobbyChatView::txtOnfocus() const { return m_ready && m_chat.hasFocus(); }

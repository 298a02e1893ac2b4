#pragma once
// The room's chat: the pane the 3D room floats at its top-left corner, in
// which the players of one room talk. It stands in for the lobby's chat movie
// "/Flash/httpchat.swf" with the movie's calls (setChatSrvIP, setName,
// setLocation, clearScr, addChar, txtOnfocus) and its call back
// ("promptRecvChat": a line came while the pane is hidden; the room's chat
// button then blinks through timer 12 on the room's window). The talking is
// the game clients' chat pane (CuChatView): it connects to chatd, enters the
// room with the room's chat ticket (which lobbyd gave with the move into the
// room) and shows the lines, every text escaped.
//
// Values given before the pane is ready wait for it; once ready, the address
// and the name (both needed) and then the room reach the chat at once.
// UI thread only.

#include "toolkit/chat/CuChatView.h"
#include "toolkit/chat/CuTimerChatOwner.h"

#include <cstdint>

class CuLobbyChatView {
public:
    static constexpr int32_t kWidth = 261, kHeight = 262;
    static constexpr uint32_t kBlinkTimer = 12, kBlinkMs = 450;
    static constexpr uint32_t kChatPort = 20000;

    CuLobbyChatView();

    // Makes the pane (hidden) in the parent; the window timer 12 of
    // blinkWindow (the room; the parent when null) blinks the chat button.
    // The pane is ready from then on.
    bool create(platform::window::Window& parent, const platform::window::WindowRect& rect,
                platform::window::Window* blinkWindow = nullptr);
    bool isReady() const { return m_ready; }

    void setChatSrvIP(const NzFoundation::CzString& address);
    void setName(const NzFoundation::CzString& name);
    // The room, its name for the "entered" line, and the room's chat ticket.
    void setLocation(uint32_t roomId, const NzFoundation::CzString& roomName = {},
                     const NzFoundation::CzString& ticket = {});
    void setUserId(uint32_t userId) { m_chat.setUserId(userId); }
    // The chat server's port (20000 unless the configuration names another).
    void setPort(uint32_t port) { m_port = port; }
    void clearScr();
    void addChar(char16_t c);
    bool txtOnfocus() const;

    CuChatView& chat() { return m_chat; }
    const CuChatView& chat() const { return m_chat; }
    platform::window::Window& window() { return m_chat; }

private:
    void onReady();

    CuTimerChatOwner m_blink;
    CuChatView m_chat;
    NzFoundation::CzString m_pendingAddress, m_pendingName, m_pendingRoomName, m_pendingTicket;
    uint32_t m_pendingRoom = 0;
    uint32_t m_port = kChatPort;
    bool m_ready = false;
};

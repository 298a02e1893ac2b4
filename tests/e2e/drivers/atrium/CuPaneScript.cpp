/*
 * Carries out the test script's steps on the room's player list, friends list and chat, acting on
 * the views directly or through window messages. A step that can't finish yet returns false with
 * failed left unset, so it can be run again until the lists, the focus or the chat have caught up.
 * Sending a chat line needs at least two such runs and keeps its progress between them. An unknown
 * verb clears handled.
 */
#include "CuPaneScript.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuMJRoomView.h"
#include "foundation/core/Utf8.h"
#include "platform/window/WindowSystem.h"

#include <cstdlib>

using namespace platform::window;

namespace {

// Gives the first row whose nick equals the whole of nick, or -1 if none does, which the steps
// take as not there yet.
int32_t rowOf(CuAdvListCtrl& list, const std::u16string& nick)
{
    for (int32_t row = 0; row < list.itemCount(); ++row)
        if (list.nickAt(row, 99) == nick)
            return row;
    return -1;
}

}

bool runPaneStep(CMainFrame& frame, const std::string& verb, const std::string& arg, bool& failed, bool& handled)
{
    handled = true;
    CuMJRoomView& room = frame.roomView();
    CuUserListView& list = room.userList();
    const std::u16string text = NzFoundation::utf8ToUtf16(arg);
    if (verb == "list-refresh") {
        list.setRefreshMs(static_cast<uint32_t>(std::atoi(arg.c_str())));
        return true;
    }
    if (verb == "wait-player") {
        const size_t eq = text.find(u'=');
        // Without '=' there is no state to wait for, so the step fails at once instead of waiting.
        failed = eq == std::u16string::npos;
        if (failed)
            return false;
        if (list.currentTab() != CuUserListView::PlayersTab)
            list.showTab(CuUserListView::PlayersTab); // the players are asked for only while their tab shows
        const int32_t row = rowOf(list.players(), text.substr(0, eq));
        if (row < 0)
            return false;
        // STATE may name several, separated by '|'.
        const std::u16string state = list.players().itemText(row, CuAdvListCtrl::ColState);
        // The added '|' closes the last name, so the loop needs no special case for it:
        // "Ann=ready|playing" gives "ready|playing|", cut at 5 and 13. Names must match whole, and
        // "Ann=" matches an empty state.
        std::u16string states = text.substr(eq + 1) + u"|";
        for (size_t at = 0, bar; (bar = states.find(u'|', at)) != std::u16string::npos; at = bar + 1)
            if (states.compare(at, bar - at, state) == 0)
                return true;
        return false;
    }
    if (verb == "friend") {
        if (list.currentTab() != CuUserListView::PlayersTab)
            list.showTab(CuUserListView::PlayersTab);
        const int32_t row = rowOf(list.players(), text);
        if (row < 0)
            return false;
        // Once the row exists, a menu that won't open or refuses the choice fails the step; only a
        // missing row is waited for.
        failed = !list.openMenu(list.players(), row, 20, 40) || !list.menu().choose(CuUserListView::AddFriend);
        return !failed;
    }
    if (verb == "wait-friend") {
        if (list.currentTab() != CuUserListView::FriendsTab)
            list.showTab(CuUserListView::FriendsTab);
        return rowOf(list.friendsList(), text) >= 0;
    }
    if (verb == "chat") {
        CuChatView& chat = room.chatPane().chat();
        if (!room.isChatVisible())
            room.ctrlBar().onButton(CuHallCtrlBarDlg::ShowChat);
        // Outlives the call, so a repeated step doesn't type the text twice; cleared after Return
        // for the next chat line.
        static bool typed = false;
        if (!typed) {
            if (!chat.isConnected() || !chat.input().isEnabled())
                return false;
            // As a player types, through the lobby's loop: the characters on
            // the room (they go to the chat's box), then a click into the box
            // (in the chat's own window).
            room.setFocus();
            for (char16_t c : text)
                WindowSystem::postMessageTo(room.id(), MsgChar, c, 0);
            const WindowRect box = chat.input().rectInTopLevel();
            const int32_t x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
            WindowSystem::routeMouse(*chat.input().topLevel(), MsgLButtonDown, x, y);
            WindowSystem::routeMouse(*chat.input().topLevel(), MsgLButtonUp, x, y);
            typed = true;
            return false;
        }
        // Return in the box, once the click has put the focus there.
        if (WindowSystem::focus() != &chat.input())
            return false;
        WindowSystem::postMessageTo(chat.input().id(), MsgKeyDown, KeyReturn, 0);
        typed = false;
        return true;
    }
    if (verb == "wait-chat") {
        // A part of a line is enough, and an empty text matches the first line there is.
        for (const std::u16string& line : room.chatPane().chat().recentLines())
            if (line.find(text) != std::u16string::npos)
                return true;
        return false;
    }
    if (verb == "wait-short-messages")
        return room.ctrlBar().countText().isVisible()
            && room.ctrlBar().countText().text() == u"短消息" + text;
    handled = false;
    return false;
}

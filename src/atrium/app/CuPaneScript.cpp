/*
 * Runs one scripted step on the room view's panes, chosen by verb, with arg as its text. A false
 * result without failed means that the step's condition does not hold at this moment. Just two
 * verbs write failed; the others leave the caller's value as it was. handled turns false for an
 * unknown verb.
 */
#include "atrium/app/CuPaneScript.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuMJRoomView.h"
#include "foundation/core/Utf8.h"

#include <cstdlib>

namespace {

int32_t rowOf(CuAdvListCtrl& list, const std::u16string& nick)
{
    // The whole nickname must match; with duplicates the first row wins.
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
        // The text splits at its first "=": "Ann=2" looks for the nickname "Ann" with state "2".
        const size_t eq = text.find(u'=');
        failed = eq == std::u16string::npos;
        if (failed)
            return false;
        const int32_t row = rowOf(list.players(), text.substr(0, eq));
        return row >= 0 && list.players().itemText(row, CuAdvListCtrl::ColState) == text.substr(eq + 1);
    }
    if (verb == "friend") {
        if (list.currentTab() != CuUserListView::PlayersTab)
            list.showTab(CuUserListView::PlayersTab);
        const int32_t row = rowOf(list.players(), text);
        if (row < 0)
            return false;
        // A missing row above leaves failed alone, but once the row exists, a menu that does not
        // open or rejects the choice is a real failure.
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
        // Checked before the text is set, so nothing is sent through a chat that is not ready.
        if (!chat.isConnected() || !chat.input().isEnabled())
            return false;
        chat.input().setText(text);
        chat.onSend();
        return true;
    }
    if (verb == "wait-chat") {
        for (const std::u16string& line : room.chatPane().chat().recentLines())
            if (line.find(text) != std::u16string::npos)
                return true;
        return false;
    }
    // The whole text must match: "3" needs "短消息3", so a count of 13 does not pass.
    if (verb == "wait-short-messages")
        return room.ctrlBar().countText().isVisible()
            && room.ctrlBar().countText().text() == u"短消息" + text;
    handled = false;
    return false;
}

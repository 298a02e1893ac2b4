#pragma once
// The room's user list: two tabs, the players of the room and the player's
// friends, each a CuAdvListCtrl, kept fresh from the lobby server:
//   timer 10 (players tab): pages through the room's users with
//     CmGetUserIdsFormOneLocations, 200 a page; a pass is complete when a
//     page holds fewer, and its ids replace the rows; the details of the
//     shown users (their state, group 16) are asked with every page.
//     1 s after a start, 2 s after the first page, then every 30 s.
//   timer 11 (friends tab, every 10 s, the first time 250 ms after the
//     switch): the friends' rows and their details.
// The friends' details are a question per friend, most of them a look-up on
// the server: they are asked one request at a time, the next 2 s after the
// last answer at the soonest (timer 12 waits for that); asks made meanwhile
// (entering a room, the tab, adding a friend) fold into that one.
// A right click on a row (never the own row, row 0 of the players) opens
// its commands: short message, copy the nickname, add or delete a friend,
// invite a friend.
//
// The replies run on the UI thread (the lobby core posts them there).

#include "atrium/app/CuAdvListCtrl.h"
#include "atrium/app/CuRowMenu.h"
#include "atrium/core/CuAskPacer.h"
#include "foundation/messaging/CzRequestTable.h"
#include "platform/controls/TabControl.h"
#include "platform/window/Window.h"

#include <deque>
#include <functional>
#include <set>
#include <string>

class CuLobbyCore;

class CuUserListView : public platform::window::Window, private NzMessaging::IzCmdCallBack {
public:
    enum Timer : uint32_t { PlayersTimer = 10, FriendsTimer = 11, FriendsAskTimer = 12 };
    enum Command : uint32_t { AddFriend = 100001, ShortMessage = 100002, CopyNick = 100003, DeleteFriend = 100004,
                              Invite = 100005 };
    enum Tab : uint8_t { PlayersTab = 0, FriendsTab = 1 };
    static constexpr uint32_t kFreshMs = 1000, kFirstPageMs = 2000, kRefreshMs = 30000;
    static constexpr uint32_t kFriendsFirstMs = 250, kFriendsMs = 10000, kFriendsPauseMs = 2000;
    static constexpr uint32_t kPageSize = 200;
    static constexpr int32_t kTabTop = 29;

    // userInfoQueue: the room's queue of users waiting for their records.
    // askUserInfo queues a player whose record (and name) the room should ask for.
    CuUserListView(CuLobbyCore& core, std::function<void(uint32_t userId)> askUserInfo);
    ~CuUserListView() override;

    bool create(platform::window::Window& parent, const platform::window::WindowRect& rect);
    // Starts listing a room: the own row alone, the first page in a second.
    void start(uint32_t roomId);
    void stop();
    void showTab(Tab tab);
    Tab currentTab() const { return m_tab; }

    // Opens the commands of a row at a client point (false: no menu for that row).
    bool openMenu(CuAdvListCtrl& list, int32_t row, int32_t x, int32_t y);
    // Runs a command on the row the menu was opened for.
    void runCommand(uint32_t command);
    // The invitation's short-message recipient text for a friend: blanks removed.
    static std::u16string inviteText(const std::u16string& friendNick, const std::u16string& ownNick,
                                     const std::u16string& place);

    // Where a short message goes (the frame opens its window); the recipient text.
    std::function<void(const std::u16string&)> onShortMessage;
    // How often a complete list is asked again (30 s; whole-system runs shorten it).
    void setRefreshMs(uint32_t ms) { m_refreshMs = ms; }

    CuAdvListCtrl& players() { return m_players; }
    CuAdvListCtrl& friendsList() { return m_friends; }
    platform::controls::TabControl& tabs() { return m_tabs; }
    CuRowMenu& menu() { return m_menu; }
    uint32_t page() const { return m_page; }
    uint32_t roomId() const { return m_room; }
    const std::set<uint32_t>& shownIds() const { return m_shown; }
    const std::set<uint32_t>& collectedIds() const { return m_collected; }
    // Runs a timer's work now (tests; the window's timers call the same).
    void onTimer(uint32_t timerId);
    // A reply to the list's requests: a page of the room's users, or a user's record.
    void takeReply(NzMessaging::CzCommand& command);

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    bool cmdCallBack(uint32_t sourceId, NzMessaging::CzCommand* command, uint32_t userId,
                     NzMessaging::CzMsgChannel* channel, bool timedOut) override;
    void layout();
    void refreshPlayers();
    void refreshFriends();
    // Wants the friends' details asked; sendFriendAsk() asks when it may.
    void askFriends();
    void sendFriendAsk();
    std::u16string placeOf(uint32_t userId);
    bool hasNickname(uint32_t userId);
    std::u16string ownNickname();
    void onListNotice(CuAdvListCtrl& list, uint32_t code);

    // The answers to the friends' request come here, so they are counted.
    class FriendReplies : public NzMessaging::IzCmdCallBack {
    public:
        explicit FriendReplies(CuUserListView& owner) : m_owner(owner) {}
        bool cmdCallBack(uint32_t sourceId, NzMessaging::CzCommand* command, uint32_t userId,
                         NzMessaging::CzMsgChannel* channel, bool timedOut) override;

    private:
        CuUserListView& m_owner;
    };

    CuLobbyCore& m_core;
    std::function<void(uint32_t userId)> m_askUserInfo;
    platform::controls::TabControl m_tabs;
    CuAdvListCtrl m_players{true};
    CuAdvListCtrl m_friends{false};
    CuRowMenu m_menu;
    CuAdvListCtrl* m_menuList = nullptr;
    uint32_t m_room = 0;
    uint32_t m_page = 1;
    std::set<uint32_t> m_collected, m_shown;
    int32_t m_currentRow = -1;
    Tab m_tab = PlayersTab;
    bool m_fresh = false;
    uint32_t m_refreshMs = kRefreshMs;
    FriendReplies m_friendReplies{*this};
    CuAskPacer m_friendAsks{kFriendsPauseMs};
};

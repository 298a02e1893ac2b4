// The 3D room's panes headless against the scripted lobby: the player list's
// paging and refresh against scripted pages, its row colours, states, menus
// and commands; the control bar's layout and commands; the chat pane's
// values given before it is ready.
#include "LobbyViewsFixture.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuCityView.h"
#include "atrium/app/CuLobbyChatView.h"
#include "atrium/app/CuMJRoomView.h"
#include "atrium/room/CuDxInput.h"
#include "ScriptedInput.h"
#include "atrium/commands/LocationListCommands.h"
#include "platform/movie/MovieHost.h"
#include "toolkit/flash/IuFlashView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using lobbyviews::LobbyViews;
using NzFoundation::CzString;
using namespace platform::window;

constexpr uint32_t kOwn = 300; // the scripted lobby's demo user, "演示"

class RoomPanes : public LobbyViews {
protected:
    void enterRoom()
    {
        logIn();
        ASSERT_TRUE(pumpUntil([&] { return m_frame->cityView().clickRoomOnMap(1001); }));
        ASSERT_TRUE(pumpUntil([&] { return m_frame->currentViewId() == IuMainFrm::RoomView; }));
    }
    CuUserListView& list() { return m_frame->roomView().userList(); }
    CuAdvListCtrl& players() { return list().players(); }

    // A user the table holds, with a nickname and a state.
    void known(uint32_t id, const char16_t* nick, uint8_t state = CuHallUser::Online)
    {
        CgUserData record;
        record.nickname = CzString(nick);
        record.goldCredit = 12345;
        record.empiricalValue = 4000;
        addHallUser(m_core->hall().users, id, record);
        auto* user = dynamic_cast<CuHallUser*>(m_core->hall().users.findUser(id));
        user->data.assign(record);
        user->userState = state;
    }
    void page(std::vector<uint32_t> ids)
    {
        CmGetUserIdsFormOneLocationsOp reply;
        reply.locationId = 1001;
        reply.count = static_cast<uint32_t>(ids.size());
        std::copy(ids.begin(), ids.end(), reply.userIds);
        list().takeReply(reply);
    }
    // One complete pass of the given users, then the refresh that shows them.
    void pass(std::vector<uint32_t> ids)
    {
        page(std::move(ids));
        list().onTimer(CuUserListView::PlayersTimer);
    }
    std::vector<std::u16string> nicks()
    {
        std::vector<std::u16string> out;
        for (int32_t row = 0; row < players().itemCount(); ++row)
            out.push_back(players().nickAt(row));
        return out;
    }
};

TEST_F(RoomPanes, TheListPagesThroughTheRoomAndKeepsItsRowsTrue)
{
    enterRoom();
    EXPECT_EQ(list().roomId(), 1001u);
    EXPECT_EQ(nicks(), std::vector<std::u16string>{u"演示"}) << "a start shows the own row alone";

    // A full page asks for the next one; a short one ends the pass.
    std::vector<uint32_t> full;
    for (uint32_t i = 0; i < 200; ++i)
        full.push_back(1000 + i);
    page(full);
    EXPECT_EQ(list().page(), 2u);
    EXPECT_EQ(list().collectedIds().size(), 200u);
    // (The room's own chair poll may have queued its seated stranger as well.)
    const auto& queued = m_frame->roomView().userInfoQueue();
    EXPECT_EQ(std::count_if(queued.begin(), queued.end(), [](uint32_t id) { return id >= 1000 && id < 1200; }), 200)
        << "the new users' records are asked for";
    list().onTimer(CuUserListView::PlayersTimer);
    EXPECT_TRUE(list().shownIds().empty()) << "an unfinished pass changes nothing";
    page({1200, 1201});
    EXPECT_EQ(list().page(), 1u);
    list().onTimer(CuUserListView::PlayersTimer);
    EXPECT_EQ(list().shownIds().size(), 202u);
    EXPECT_EQ(players().itemCount(), 1) << "users without a nickname yet get no row";

    // Named users get rows; two neighbours who left both go in one refresh.
    known(11, u"甲"), known(12, u"乙"), known(13, u"丙", CuHallUser::Playing), known(14, u"丁");
    pass({kOwn, 11, 12, 13, 14});
    EXPECT_EQ(nicks(), (std::vector<std::u16string>{u"演示", u"甲", u"乙", u"丙", u"丁"}));
    EXPECT_EQ(players().itemText(3, CuAdvListCtrl::ColState), u"对战");
    EXPECT_EQ(players().itemText(3, CuAdvListCtrl::ColWealth), u"12,345");
    EXPECT_EQ(players().itemText(3, CuAdvListCtrl::ColLevel), u"2");
    dynamic_cast<CuHallUser*>(m_core->hall().users.findUser(14))->userState = CuHallUser::Waiting;
    pass({kOwn, 13, 14});
    EXPECT_EQ(nicks(), (std::vector<std::u16string>{u"演示", u"丙", u"丁"}));
    EXPECT_EQ(players().itemText(2, CuAdvListCtrl::ColState), u"等待") << "the state column follows";

    // A state the server pushes reaches the row at the next refresh.
    CmUserInfoOp push;
    push.m_userId = 13;
    push.m_mask = CmUserInfoOp::Group16;
    push.m_group16 = CuHallUser::Offline;
    list().takeReply(push);
    pass({kOwn, 13, 14});
    EXPECT_EQ(players().itemText(1, CuAdvListCtrl::ColState), u"离线");
}

// A full friend list is a thousand questions, most of them a look-up on the
// server: the lobby keeps one request for them out at a time, and asks made
// while it is out (the tab, its timer, entering the room again, adding a
// friend at a full list) fold into one request, made a pause after the
// answers came.
class FriendAsks : public RoomPanes {
protected:
    static constexpr uint32_t kFirstFriend = 5000, kMarkerRoom = 424242;
    void serverScript(NzMessaging::CzCommand& command, uint32_t userId, std::vector<NzMessaging::CzMessage>& out) override
    {
        std::lock_guard<std::mutex> lock(m_askMutex);
        if (auto* info = dynamic_cast<CmUserInfo*>(&command);
            info && info->userId >= kFirstFriend && info->userId < kFirstFriend + kMaxFriends) {
            m_held.push_back({info->requestId, info->userId}); // answered when the test says
            m_lastQuestion = std::chrono::steady_clock::now();
            ++m_questions;
            return;
        }
        if (auto* rooms = dynamic_cast<CmGetUserSizeFromLocationId*>(&command);
            rooms && rooms->count == 1 && rooms->locationIds[0] == kMarkerRoom) {
            ++m_markers;
            return;
        }
        RoomPanes::serverScript(command, userId, out);
    }
    // The friends' questions the server got in all, once everything the lobby
    // sent before now has reached it.
    int questionsSoFar()
    {
        const int before = markers();
        const uint32_t room = kMarkerRoom;
        EXPECT_TRUE(m_core->request().getUserSizeFromLocation(&room, 1, nullptr, 10));
        EXPECT_TRUE(pumpUntil([&] { return markers() > before; }, 30000));
        std::lock_guard<std::mutex> lock(m_askMutex);
        return m_questions;
    }
    int questions()
    {
        std::lock_guard<std::mutex> lock(m_askMutex);
        return m_questions;
    }
    int markers()
    {
        std::lock_guard<std::mutex> lock(m_askMutex);
        return m_markers;
    }
    // Answers every question held; returns when the last answer was sent.
    std::chrono::steady_clock::time_point answerHeld()
    {
        std::vector<std::pair<uint32_t, uint32_t>> held;
        {
            std::lock_guard<std::mutex> lock(m_askMutex);
            held.swap(m_held);
        }
        for (size_t first = 0; first < held.size(); first += 100) {
            NzMessaging::CzMessage frame;
            for (size_t i = first; i < std::min(held.size(), first + 100); ++i) {
                CmUserInfoOp op;
                op.sourceId = held[i].first;
                op.m_userId = held[i].second;
                op.m_mask = CmUserInfoOp::Base | CmUserInfoOp::Group16;
                op.m_nikeName = CzString(u"朋友");
                op.m_group16 = CuHallUser::Offline;
                frame.setCommand(op);
            }
            EXPECT_TRUE(m_server.push(frame));
        }
        return std::chrono::steady_clock::now();
    }
    std::chrono::steady_clock::time_point lastQuestion()
    {
        std::lock_guard<std::mutex> lock(m_askMutex);
        return m_lastQuestion;
    }

    std::mutex m_askMutex;
    std::vector<std::pair<uint32_t, uint32_t>> m_held; // request id, user id
    int m_questions = 0, m_markers = 0;
    std::chrono::steady_clock::time_point m_lastQuestion;
};

TEST_F(FriendAsks, OneRequestForTheFriendsIsOutAtATime)
{
    enterRoom();
    CuBuddyList& friends = m_core->hall().buddyList;
    for (uint32_t i = 0; i < kMaxFriends; ++i)
        ASSERT_TRUE(friends.add(kFirstFriend + i));
    known(31, u"老王");
    pass({kOwn, 31});
    // Every way the lobby asks, while the first request is out.
    ASSERT_TRUE(list().openMenu(players(), 1, 10, 10) && list().menu().choose(CuUserListView::AddFriend));
    EXPECT_FALSE(friends.contains(31)) << "the list is full";
    list().start(1001);
    list().showTab(CuUserListView::FriendsTab);
    list().onTimer(CuUserListView::FriendsTimer);
    list().onTimer(CuUserListView::FriendsTimer);
    list().start(1001);
    const int full = static_cast<int>(kMaxFriends);
    EXPECT_EQ(questionsSoFar(), full) << "one request out at a time";

    // The answers come: the asks made meanwhile go as one request, after the pause.
    auto answered = answerHeld();
    ASSERT_TRUE(pumpUntil([&] { return questions() >= 2 * full; }, 60000));
    EXPECT_GE(lastQuestion() - answered, std::chrono::milliseconds(CuUserListView::kFriendsPauseMs));
    list().onTimer(CuUserListView::FriendsTimer);
    list().start(1001);
    EXPECT_EQ(questionsSoFar(), 2 * full) << "folded into one request";

    // Answered again: the asks made while the second was out go as the third.
    answerHeld();
    ASSERT_TRUE(pumpUntil([&] { return questions() >= 3 * full; }, 60000));
    EXPECT_EQ(questionsSoFar(), 3 * full);
}

TEST_F(RoomPanes, RowsAreColouredAndTheOwnRowStaysOnTop)
{
    enterRoom();
    known(21, u"好友"), known(22, u"网管小李"), known(23, u"路人甲乙网管"), known(24, u"网管朋友");
    m_core->hall().buddyList.add(21);
    m_core->hall().buddyList.add(24);
    pass({kOwn, 21, 22, 23, 24});
    struct Row {
        const char16_t* nick;
        uint32_t color;
    } rows[] = {
        {u"演示", CuAdvListCtrl::kOwnColor},
        {u"好友", CuAdvListCtrl::kFriendColor},
        {u"网管小李", CuAdvListCtrl::kStaffColor},
        {u"路人甲乙网管", platform::controls::ListView::kDefaultTextColor}, // from its fifth character
        {u"网管朋友", CuAdvListCtrl::kStaffColor},                        // red even as a friend
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(NzFoundation::utf16ToUtf8(row.nick));
        int32_t r = 0;
        while (r < players().itemCount() && players().nickAt(r) != row.nick)
            ++r;
        ASSERT_LT(r, players().itemCount());
        EXPECT_EQ(players().itemTextColor(r), row.color);
    }

    // Sorting by nickname, then the other way: the own row stays first.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        players().sortItems(CuAdvListCtrl::ColNick, press == 0);
        players().pinOwnRow();
        players().recolor();
        EXPECT_EQ(players().nickAt(0), u"演示");
        EXPECT_EQ(players().itemData(0), kOwn);
        EXPECT_EQ(players().itemTextColor(0), CuAdvListCtrl::kOwnColor);
        EXPECT_EQ(players().itemCount(), 5);
    }
    const std::u16string second = players().nickAt(1);
    players().sortItems(CuAdvListCtrl::ColNick, true);
    players().pinOwnRow();
    EXPECT_NE(players().nickAt(1), second) << "the order was reversed";
}

TEST_F(RoomPanes, StateTextsOfGroup16)
{
    CuHallUserMgr users;
    const struct {
        uint8_t state;
        const char16_t* text;
    } rows[] = {{1, u"在线"}, {2, u"等待"}, {3, u"对战"}, {4, u"比赛"}, {5, u"等待"}, {6, u"离线"}, {0, u"未知"}, {7, u"未知"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.state));
        addHallUser(users, 1, CgUserData());
        dynamic_cast<CuHallUser*>(users.findUser(1))->userState = row.state;
        std::u16string text = u"x";
        ASSERT_TRUE(userStateText(users, 1, text));
        EXPECT_EQ(text, row.text);
    }
    std::u16string unchanged = u"x";
    EXPECT_FALSE(userStateText(users, 2, unchanged));
    EXPECT_EQ(unchanged, u"x");
}

TEST_F(RoomPanes, RowMenusOfferTheirTabsCommands)
{
    enterRoom();
    known(31, u"老 王");
    pass({kOwn, 31});
    EXPECT_FALSE(list().openMenu(players(), 0, 10, 10)) << "no menu on the own row";
    EXPECT_FALSE(list().menu().isVisible());
    ASSERT_TRUE(list().openMenu(players(), 1, 10, 10));
    std::vector<uint32_t> ids;
    for (const auto& item : list().menu().items())
        ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{CuUserListView::ShortMessage, CuUserListView::CopyNick,
                                          CuUserListView::AddFriend}));
    ASSERT_TRUE(list().menu().choose(CuUserListView::AddFriend));
    EXPECT_TRUE(m_core->hall().buddyList.contains(31));
    EXPECT_EQ(players().itemTextColor(1), CuAdvListCtrl::kFriendColor);

    // The friends tab lists him with his place, and offers invite and delete.
    list().showTab(CuUserListView::FriendsTab);
    list().onTimer(CuUserListView::FriendsTimer);
    ASSERT_EQ(list().friendsList().itemCount(), 1);
    ASSERT_TRUE(list().openMenu(list().friendsList(), 0, 10, 10));
    ids.clear();
    for (const auto& item : list().menu().items())
        ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{CuUserListView::ShortMessage, CuUserListView::CopyNick,
                                          CuUserListView::Invite, CuUserListView::DeleteFriend}));
    std::vector<std::u16string> sent;
    list().onShortMessage = [&](const std::u16string& to) { sent.push_back(to); };
    ASSERT_TRUE(list().menu().choose(CuUserListView::Invite));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].find(u' '), std::u16string::npos) << "no blanks in the invitation";
    EXPECT_EQ(sent[0].rfind(u"老王&title=【演示】邀请您加入“", 0), 0u);
    ASSERT_TRUE(list().openMenu(list().friendsList(), 0, 10, 10));
    ASSERT_TRUE(list().menu().choose(CuUserListView::DeleteFriend));
    EXPECT_FALSE(m_core->hall().buddyList.contains(31));
    EXPECT_EQ(list().friendsList().itemCount(), 0);
    EXPECT_EQ(CuUserListView::inviteText(u"a b", u"c d", u"e > f"), u"ab&title=【cd】邀请您加入“e>f”玩游戏");
}

// The friends tab tells, in a tool tip, the friend under the cursor and his
// place; both lists ask for 楷体 at 10.5 points.
TEST_F(RoomPanes, FriendsTabTipsTheRowUnderTheCursor)
{
    enterRoom();
    for (CuAdvListCtrl* l : {&players(), &list().friendsList()}) {
        EXPECT_EQ(l->font().face, u"楷体");
        EXPECT_EQ(l->font().height, 14) << "10.5 points at 96 dots an inch";
    }
    known(31, u"老王");
    known(32, u"小李");
    pass({kOwn, 31, 32});
    ASSERT_TRUE(list().openMenu(players(), 1, 10, 10) && list().menu().choose(CuUserListView::AddFriend));
    ASSERT_TRUE(list().openMenu(players(), 2, 10, 10) && list().menu().choose(CuUserListView::AddFriend));
    list().showTab(CuUserListView::FriendsTab);
    list().onTimer(CuUserListView::FriendsTimer);
    CuAdvListCtrl& friends = list().friendsList();
    ASSERT_EQ(friends.itemCount(), 2);
    auto yOfRow = [&](int32_t row) {
        for (int32_t y = 0; y < friends.clientRect().height(); ++y)
            if (friends.rowAt(20, y) == row)
                return y;
        return -1;
    };
    const int32_t row0 = yOfRow(0), row1 = yOfRow(1), below = yOfRow(1) + 200;
    ASSERT_GE(row0, 0);
    ASSERT_GE(row1, 0);
    const std::u16string tip0 = u"[" + friends.nickAt(0) + u"] " + friends.itemText(0, CuAdvListCtrl::ColPlace);
    const std::u16string tip1 = u"[" + friends.nickAt(1) + u"] " + friends.itemText(1, CuAdvListCtrl::ColPlace);
    struct Row {
        const char* what;
        int32_t y;
        bool shown;
        int32_t lastRow;
        std::u16string text;
    } rows[] = {
        {"over the first friend", row0, true, 0, tip0},
        {"on the same row", row0 + 1, true, 0, tip0},
        {"over the second friend", row1, true, 1, tip1},
        {"below the rows", below, false, -1, tip1},
        {"back on the first", row0, true, 0, tip0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        friends.sendMessage(MsgMouseMove, 0, packPoint(20, row.y));
        EXPECT_EQ(friends.tip().isActive(), row.shown);
        EXPECT_EQ(friends.tip().isVisible(), row.shown);
        EXPECT_EQ(friends.lastTipRow(), row.lastRow);
        EXPECT_EQ(friends.tip().text(), row.text);
        if (row.shown) {
            const WindowRect tip = friends.tip().rectInTopLevel(), at = friends.rectInTopLevel();
            EXPECT_EQ(tip.top, at.top + row.y + platform::controls::ToolTip::kCursorGap);
            EXPECT_LE(tip.width(), CuAdvListCtrl::kTipWidth);
        }
    }
    EXPECT_EQ(friends.tip().autoPop(), 10000u);
    // A press hides it; in the players tab no tip shows.
    friends.sendMessage(MsgLButtonDown, 0, packPoint(20, row0));
    EXPECT_FALSE(friends.tip().isVisible());
    list().showTab(CuUserListView::PlayersTab);
    players().sendMessage(MsgMouseMove, 0, packPoint(20, row0));
    EXPECT_FALSE(players().tip().isActive());
    EXPECT_FALSE(players().tip().isVisible());
}

TEST_F(RoomPanes, ControlBarLaysOutAndRunsItsCommands)
{
    const CuHallCtrlBarDlg::Layout l = CuHallCtrlBarDlg::layoutFor(1024, 68);
    EXPECT_EQ(l.billboard.left, 786);
    EXPECT_EQ(l.area.left, 590);
    EXPECT_EQ(l.quickJoin.left, 593);
    EXPECT_EQ(l.recharge.left, 593 + 92 + 4);
    EXPECT_EQ(l.showList.left, 590 - 75 - 4);
    EXPECT_EQ(l.hideChat.left, l.showList.left - 76 - 4);
    // The banner pane: 10 pixels into the billboard, 58 above the bar's bottom.
    EXPECT_EQ(l.banner.left, 796);
    EXPECT_EQ(l.banner.top, 68 - 58);
    EXPECT_EQ(l.banner.width(), 218);
    EXPECT_EQ(l.banner.height(), 49);

    enterRoom();
    CuMJRoomView& room = m_frame->roomView();
    CuHallCtrlBarDlg& bar = room.ctrlBar();
    // The banner is placed in the bar as laid out, and shows its movie.
    const CuHallCtrlBarDlg::Layout placed = CuHallCtrlBarDlg::layoutFor(bar.clientRect().width(), bar.clientRect().height());
    ASSERT_TRUE(bar.banner().isAlive());
    EXPECT_TRUE(bar.banner().isVisible());
    EXPECT_EQ(bar.banner().parent(), &room) << "a pane of the room, over the bar";
    EXPECT_EQ(bar.banner().windowRect().left, bar.windowRect().left + placed.banner.left);
    EXPECT_EQ(bar.banner().windowRect().top, bar.windowRect().top + placed.banner.top);
    EXPECT_EQ(bar.banner().windowRect().width(), 218);
    ASSERT_NE(bar.banner().movieView(), nullptr);
    EXPECT_EQ(bar.banner().movieView()->movieHost().standInName(), "banner_bottom.swf");
    EXPECT_TRUE(bar.banner().movieView()->getWindow()->isVisible());
    EXPECT_EQ(bar.banner().movieView()->getWindow()->windowRect().width(), 218);
    EXPECT_TRUE(room.isPlayerListVisible());
    EXPECT_FALSE(room.isChatVisible());
    EXPECT_TRUE(bar.button(CuHallCtrlBarDlg::HideList).isVisible());
    EXPECT_FALSE(bar.button(CuHallCtrlBarDlg::ShowList).isVisible());
    EXPECT_TRUE(bar.button(CuHallCtrlBarDlg::ShowChat).isVisible());

    struct Step {
        CuHallCtrlBarDlg::ControlId press;
        bool list, chat;
    } steps[] = {{CuHallCtrlBarDlg::HideList, false, false}, {CuHallCtrlBarDlg::ShowChat, false, true},
                 {CuHallCtrlBarDlg::ShowList, true, true}, {CuHallCtrlBarDlg::HideChat, true, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.press);
        bar.onButton(step.press);
        EXPECT_EQ(room.isPlayerListVisible(), step.list);
        EXPECT_EQ(room.isChatVisible(), step.chat);
        EXPECT_EQ(bar.button(CuHallCtrlBarDlg::HideList).isVisible(), step.list);
        EXPECT_EQ(bar.button(CuHallCtrlBarDlg::ShowList).isVisible(), !step.list);
        EXPECT_EQ(bar.button(CuHallCtrlBarDlg::HideChat).isVisible(), step.chat);
        EXPECT_EQ(bar.button(CuHallCtrlBarDlg::ShowChat).isVisible(), !step.chat);
    }

    // A line in the hidden chat blinks the show-chat button until it is pressed.
    room.chatPane().chat().appendLine(CzString(u"路人"), CzString(u"有人吗"));
    ASSERT_TRUE(pumpUntil([&] { return bar.chatBlinkShown(); }, 30000));
    bar.onButton(CuHallCtrlBarDlg::ShowChat);
    EXPECT_FALSE(bar.chatBlinkShown());
    EXPECT_EQ(bar.button(CuHallCtrlBarDlg::ShowChat).text(), u"显示聊天");
    EXPECT_FALSE(pumpUntil([&] { return bar.chatBlinkShown(); }, 1200)) << "no longer blinking";

    // The short-message count, and the quick join resting its button.
    bar.setShortMessageCount(3);
    EXPECT_TRUE(bar.countText().isVisible());
    EXPECT_EQ(bar.countText().text(), u"短消息3");
    bar.onButton(CuHallCtrlBarDlg::QuickJoin);
    EXPECT_FALSE(room.isQuickJoinEnabled());
    bar.onButton(CuHallCtrlBarDlg::Exit);
    EXPECT_EQ(m_frame->currentViewId(), IuMainFrm::CityView);
}

// The move buttons at the view's edges, clear of the bar and the panes; the
// bar's strip clear of the mini map; no count of nothing.
TEST_F(RoomPanes, MoveButtonsSitAtTheEdgesAndTheBarLeavesTheMiniMapFree)
{
    enterRoom();
    CuMJRoomView& room = m_frame->roomView();
    const int32_t w = room.clientRect().width(), h = room.clientRect().height();
    auto overlap = [](const WindowRect& a, const WindowRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    // As the room is entered (the list shows), then hidden, then shown again.
    for (int step = 0; step < 3; ++step) {
        const bool listShown = step != 1;
        SCOPED_TRACE(step);
        if (step > 0)
            room.setPlayerListVisible(listShown);
        ASSERT_EQ(room.isPlayerListVisible(), listShown);
        // The list's rectangle in the room (the pane is placed on the screen).
        const WindowRect frame = m_frame->windowRect(), roomAt = room.rectInTopLevel(), onScreen = room.listPane().windowRect();
        const WindowRect list{onScreen.left - frame.left - roomAt.left, onScreen.top - frame.top - roomAt.top,
                              onScreen.right - frame.left - roomAt.left, onScreen.bottom - frame.top - roomAt.top};
        const int32_t right = listShown ? list.left : w;
        struct Row {
            uint32_t id;
            WindowRect at;
        } rows[] = {
            {CuMJRoomView::MoveUp, {w / 2 - 27, 0, w / 2 + 28, 25}},
            {CuMJRoomView::MoveDown, {w / 2 - 27, h - 35 - 25, w / 2 + 28, h - 35}},
            {CuMJRoomView::MoveLeft, {0, h / 2 - 27, 25, h / 2 + 28}},
            {CuMJRoomView::MoveRight, {right - 25, h / 2 - 27, right, h / 2 + 28}},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.id);
            const WindowRect at = room.moveButton(row.id).windowRect();
            EXPECT_EQ(at.left, row.at.left);
            EXPECT_EQ(at.top, row.at.top);
            EXPECT_EQ(at.right, row.at.right);
            EXPECT_EQ(at.bottom, row.at.bottom);
            const WindowRect bar = room.ctrlBar().windowRect(), text = room.ctrlBar().countText().windowRect();
            EXPECT_FALSE(overlap(at, {bar.left + text.left, bar.top + text.top, bar.left + text.right, bar.top + text.bottom}));
            EXPECT_FALSE(overlap(at, room.miniMap().windowRect()));
            if (listShown) {
                EXPECT_FALSE(overlap(at, list));
            }
        }
    }
    // The player moves the list 20 pixels further in: the button follows it;
    // 400 pixels in, clear of the edge: the button is back at the edge.
    ASSERT_TRUE(room.isPlayerListVisible());
    const WindowRect placed = room.listPane().windowRect();
    const int32_t listLeftInRoom = placed.left - m_frame->windowRect().left - room.rectInTopLevel().left;
    for (const int32_t by : {-20, -400}) {
        SCOPED_TRACE(by);
        room.listPane().moveWindow({placed.left + by, placed.top, placed.right + by, placed.bottom});
        const WindowRect right = room.moveButton(CuMJRoomView::MoveRight).windowRect();
        EXPECT_EQ(right.right, by == -20 ? listLeftInRoom + by : w);
        EXPECT_EQ(right.width(), 25);
    }
    room.ctrlBar().setShortMessageCount(0);
    EXPECT_FALSE(room.ctrlBar().countText().isVisible()) << "nothing unread: no count";
    // The bulletin bar over the right end of the bar, playing its movie.
    IuFlashView* bulletin = room.bulletinBar();
    ASSERT_NE(bulletin, nullptr);
    EXPECT_EQ(bulletin->movieHost().standInName(), "bulletinbar.swf");
    ASSERT_NE(bulletin->getWindow(), nullptr);
    EXPECT_TRUE(bulletin->getWindow()->isVisible());
    const WindowRect at = bulletin->getWindow()->windowRect();
    EXPECT_EQ(at.left, w - 433);
    EXPECT_EQ(at.top, h - 84);
    EXPECT_EQ(at.width(), 433);
    EXPECT_EQ(at.height(), 24);
}

// A held move button moves the camera a step of 0.48 every frame: twenty
// frames, a second of the lobby's clock, carry eye and look-at 9.6 along the
// button's way, and no further when it is let go; the room's clamp stops a
// longer hold. A click that no frame saw moves one step. The hand shows while
// the button is pressed, the arrow once it is free again (no chair under it).
TEST_F(RoomPanes, AHeldMoveButtonMovesTheCameraEveryFrame)
{
    enterRoom();
    CuMJRoomView& room = m_frame->roomView();
    ASSERT_TRUE(pumpUntil([&] { return !room.isFlyingIn(); }));
    auto hand = std::make_unique<ScriptedInput>();
    ScriptedInput& input = *hand;
    CuDxInput::instance(room).setDevice(std::move(hand));
    using platform::gfx::Vec3;
    const Vec3 eye0 = room.camera().eye(), at0 = room.camera().lookAt();
    ASSERT_NEAR(eye0.z, -8.55f, 1e-4f);
    ASSERT_NEAR(at0.z, 0.7f, 1e-4f);
    const struct {
        const char* name;
        uint32_t button;
        int frames;
        Vec3 eye, at; // where the camera ends
    } rows[] = {
        {"up, one second", CuMJRoomView::MoveUp, 20, {0, 4, -8.55f + 9.6f}, {0, 0, 0.7f + 9.6f}},
        {"down, one second", CuMJRoomView::MoveDown, 20, {0, 4, -8.55f - 9.6f}, {0, 0, 0.7f - 9.6f}},
        {"left, one second", CuMJRoomView::MoveLeft, 20, {-9.6f, 4, -8.55f}, {-9.6f, 0, 0.7f}},
        {"right, one second", CuMJRoomView::MoveRight, 20, {9.6f, 4, -8.55f}, {9.6f, 0, 0.7f}},
        {"up, a click no frame saw", CuMJRoomView::MoveUp, 0, {0, 4, -8.55f + 0.48f}, {0, 0, 0.7f + 0.48f}},
        // (last: the clamp changes the distance between eye and look-at)
        {"up, two seconds: clamped", CuMJRoomView::MoveUp, 40, {0, 4, 5.06f}, {0, 0, 13.06f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        room.moveCamera({eye0.x - room.camera().eye().x, 0, eye0.z - room.camera().eye().z});
        ASSERT_NEAR(room.camera().eye().z, eye0.z, 1e-4f);
        platform::controls::PushButton& button = room.moveButton(row.button);
        const WindowRect b = button.windowRect();
        input.moveTo((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        input.setButton(0, true);
        button.sendMessage(MsgLButtonDown, MkLButton, packPoint(5, 5));
        for (int f = 0; f < row.frames; ++f)
            room.onFrameMove(CuMJRoomView::kFrameMs);
        if (row.frames)
            EXPECT_EQ(WindowSystem::cursor(), PointerShape::Hand) << "the hand while pressing";
        input.setButton(0, false);
        button.sendMessage(MsgLButtonUp, 0, packPoint(5, 5));
        pumpUntil([] { return false; }, 200); // the release and later frames move nothing more
        room.onFrameMove(CuMJRoomView::kFrameMs);
        EXPECT_EQ(WindowSystem::cursor(), PointerShape::Arrow) << "no chair under the free pointer";
        const Vec3 eye = room.camera().eye(), at = room.camera().lookAt();
        EXPECT_NEAR(eye.x, row.eye.x, 1e-3f);
        EXPECT_NEAR(eye.y, row.eye.y, 1e-3f);
        EXPECT_NEAR(eye.z, row.eye.z, 1e-3f);
        EXPECT_NEAR(at.x, row.at.x, 1e-3f);
        EXPECT_NEAR(at.z, row.at.z, 1e-3f);
    }
}

// The player list and the chat are tool windows of the lobby's main window
// (the window manager gives them their caption, and the list its sizing
// frame), first placed along the room's top edge: the list 300 x 490 at 298
// pixels from the room's right edge, the chat at 2 from its left with its own
// size. The list's window fills it at any size the player gives it, the chat
// keeps its size whatever size it is given; a later layout, or the room left
// and entered again, leaves each where he put it; a close from the window
// manager never destroys it but hides it, the bar's button then offers to
// show it, and one press on it brings it back.
TEST_F(RoomPanes, PanesAreToolWindowsOfTheFramePlacedOnceAndKeptWhereThePlayerPutsThem)
{
    enterRoom();
    CuMJRoomView& room = m_frame->roomView();
    room.setChatVisible(true);
    room.ctrlBar().syncPaneButtons(true, true);
    const int32_t w = room.clientRect().width();
    struct Row {
        const char* what;
        CuToolWindow& pane;
        Window& content;
        std::string title;
        std::function<bool()> shown;
        std::function<void(bool)> show;
        WindowRect placed; // first place, in the room's client coordinates
        bool sizable;
        CuHallCtrlBarDlg::ControlId showButton, hideButton;
    } rows[] = {
        {"player list", room.listPane(), room.userList(), "玩家列表", [&] { return room.isPlayerListVisible(); },
         [&](bool on) { room.setPlayerListVisible(on); }, {w - 298, 0, w - 298 + 300, 490}, true,
         CuHallCtrlBarDlg::ShowList, CuHallCtrlBarDlg::HideList},
        {"chat", room.chatFrame(), room.chatPane().chat(), "游戏聊天", [&] { return room.isChatVisible(); },
         [&](bool on) { room.setChatVisible(on); }, {2, 0, 2 + CuLobbyChatView::kWidth, CuLobbyChatView::kHeight}, false,
         CuHallCtrlBarDlg::ShowChat, CuHallCtrlBarDlg::HideChat},
    };
    const WindowRect frame = m_frame->windowRect(), roomAt = room.rectInTopLevel();
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(row.shown());
        EXPECT_TRUE(row.pane.isTopLevel()) << "a window of its own";
        EXPECT_EQ(row.pane.owner(), m_frame.get()) << "owned by the main window";
        EXPECT_EQ(row.pane.windowText(), row.title);
        EXPECT_EQ(row.content.parent(), &row.pane);
        const WindowRect first = row.pane.windowRect();
        EXPECT_EQ(first.left, frame.left + roomAt.left + row.placed.left) << "placed over the room";
        EXPECT_EQ(first.top, frame.top + roomAt.top + row.placed.top);
        EXPECT_EQ(first.width(), row.placed.width());
        EXPECT_EQ(first.height(), row.placed.height());
        // The player moves it by (-40, 25) and sizes it: the list takes that
        // size, the chat keeps its own; its window fills it.
        const WindowRect asked{first.left - 40, first.top + 25, first.left - 40 + 240, first.top + 25 + 200};
        const WindowRect put = row.sizable ? asked : WindowRect{asked.left, asked.top, asked.left + first.width(),
                                                                 asked.top + first.height()};
        row.pane.moveWindow(asked);
        EXPECT_EQ(row.pane.windowRect().left, put.left);
        EXPECT_EQ(row.pane.windowRect().top, put.top);
        EXPECT_EQ(row.pane.windowRect().width(), put.width());
        EXPECT_EQ(row.pane.windowRect().height(), put.height());
        const WindowRect content = row.content.windowRect();
        EXPECT_EQ(content.left, 0);
        EXPECT_EQ(content.top, 0);
        EXPECT_EQ(content.width(), put.width());
        EXPECT_EQ(content.height(), put.height());
        room.moveWindow(room.windowRect()); // a layout
        EXPECT_EQ(row.pane.windowRect().left, put.left) << "kept where the player put it";
        EXPECT_EQ(row.pane.windowRect().height(), put.height());
        // A close from the window manager never destroys the pane but hides
        // it; the bar then offers to show it, and one press shows it where it was.
        CuHallCtrlBarDlg& bar = room.ctrlBar();
        ASSERT_TRUE(bar.button(row.hideButton).isVisible());
        row.pane.sendMessage(MsgClose);
        EXPECT_TRUE(row.pane.isAlive());
        EXPECT_FALSE(row.shown());
        EXPECT_TRUE(bar.button(row.showButton).isVisible()) << "the bar offers to show it";
        EXPECT_FALSE(bar.button(row.hideButton).isVisible());
        bar.onButton(row.showButton);
        EXPECT_TRUE(row.shown()) << "one press shows it";
        EXPECT_TRUE(bar.button(row.hideButton).isVisible());
        row.show(false);
        EXPECT_TRUE(bar.button(row.showButton).isVisible()) << "hidden by the room: the bar follows too";
        row.show(true);
        EXPECT_TRUE(bar.button(row.hideButton).isVisible());
        EXPECT_EQ(row.pane.showState(), ShowState::Normal);
        EXPECT_TRUE(row.shown());
        EXPECT_EQ(row.pane.windowRect().left, put.left) << "shown again where it was";
        EXPECT_EQ(row.pane.windowRect().width(), put.width());
    }
    // Out of the room and back: both where the player put them.
    const WindowRect list = room.listPane().windowRect(), chat = room.chatFrame().windowRect();
    room.ctrlBar().onButton(CuHallCtrlBarDlg::Exit);
    ASSERT_EQ(m_frame->currentViewId(), IuMainFrm::CityView);
    EXPECT_FALSE(room.listPane().isVisible());
    ASSERT_TRUE(pumpUntil([&] { return m_frame->cityView().clickRoomOnMap(1001); }));
    ASSERT_TRUE(pumpUntil([&] { return m_frame->currentViewId() == IuMainFrm::RoomView; }));
    EXPECT_TRUE(room.isPlayerListVisible());
    EXPECT_EQ(room.listPane().windowRect().left, list.left);
    EXPECT_EQ(room.listPane().windowRect().top, list.top);
    EXPECT_EQ(room.listPane().windowRect().width(), list.width());
    EXPECT_EQ(room.chatFrame().windowRect().left, chat.left);
    EXPECT_EQ(room.chatFrame().windowRect().height(), chat.height());
    // The panes go with the room.
    m_frame->destroy();
    EXPECT_FALSE(room.listPane().isAlive());
    EXPECT_FALSE(room.chatFrame().isAlive());
}

// Keys as the lobby's loop hands them on: the room's filter first, then the
// window they were posted to.
TEST_F(RoomPanes, KeysTypedInTheRoomReachTheChatAndReturnSendsIt)
{
    enterRoom();
    CuMJRoomView& room = m_frame->roomView();
    CuChatView& chat = room.chatPane().chat();
    // Anything that listens, but the lobby's own server: it serves one
    // client, and would drop the lobby for the chat (the lobby then closing
    // behind its exit lottery, which takes every key).
    lobbytest::FakeLobbyServer chatServer;
    room.chatPane().setPort(chatServer.port());
    room.setChatServerAddress(CzString(u"127.0.0.1"));
    auto pumpLobby = [&](auto done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            Message m;
            while (WindowSystem::peekMessage(m, true))
                if (!room.preTranslateMessage(m))
                    WindowSystem::dispatchMessage(m);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    auto type = [&](Window& to, const std::u16string& text) {
        for (char16_t c : text)
            ASSERT_TRUE(WindowSystem::postMessageTo(to.id(), MsgChar, c, 0));
        // Posted messages are queued at once: one pass takes them all.
        int passes = 0;
        pumpLobby([&] { return passes++ > 0; });
    };
    ASSERT_TRUE(pumpLobby([&] { return chat.isConnected() && chat.input().isEnabled(); }));

    struct Row {
        const char* what;
        bool chatShown;
        bool intoBox; // typed with the focus in the input box, else on the room
        std::u16string typed, boxAfter;
    } rows[] = {
        {"the chat hidden: the room keeps its keys", false, false, u"ab", u""},
        {"typed on the room", true, false, u"你好", u"你好"},
        {"typed into the box: each once", true, true, u"xy", u"你好xy"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        room.setChatVisible(row.chatShown);
        Window& target = row.intoBox ? static_cast<Window&>(chat.input()) : static_cast<Window&>(room);
        target.setFocus();
        type(target, row.typed);
        EXPECT_EQ(chat.input().getText(CuChatView::kInputLimit), row.boxAfter);
    }
    // Return in the box sends the line: the box empties and rests.
    ASSERT_TRUE(WindowSystem::postMessageTo(chat.input().id(), MsgKeyDown, KeyReturn, 0));
    EXPECT_TRUE(pumpLobby([&] { return chat.input().getText(CuChatView::kInputLimit).empty(); }));
    EXPECT_FALSE(chat.input().isEnabled()) << "held for the send throttle";
}

TEST_F(RoomPanes, ChatPaneKeepsWhatCameBeforeItWasReady)
{
    Window parent;
    ASSERT_TRUE(parent.createTopLevel("chat", {0, 0, 400, 400}, StyleHeadless));
    {
        CuLobbyChatView pane;
        pane.setPort(m_server.port()); // anything that listens
        pane.setChatSrvIP(CzString(u"127.0.0.1"));
        pane.setName(CzString(u"演示"));
        pane.setLocation(1001);
        pane.setLocation(1002, CzString(u"二区"));
        EXPECT_FALSE(pane.isReady());
        ASSERT_TRUE(pane.create(parent, {0, 0, 261, 262}));
        EXPECT_TRUE(pane.isReady());
        EXPECT_EQ(pane.chat().address(), CzString(u"127.0.0.1"));
        EXPECT_EQ(pane.chat().roomId(), 1002u) << "only the last room";
        EXPECT_FALSE(pane.chat().isVisible());
    }
    {
        CuLobbyChatView pane;
        pane.setChatSrvIP(CzString(u"127.0.0.1"));
        pane.setLocation(1001);
        ASSERT_TRUE(pane.create(parent, {0, 0, 261, 262}));
        EXPECT_TRUE(pane.chat().address().empty()) << "no name: nothing goes to the chat";
        EXPECT_EQ(pane.chat().roomId(), 0u);
    }
    parent.destroy();
}

}

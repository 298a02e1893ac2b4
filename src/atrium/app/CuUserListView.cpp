/*
 * Keeps two lists, the players of a room and the user's friends, and refreshes the one on show by
 * timer. Players arrive page by page: refreshPlayers() asks for a page, takeReply() collects its
 * ids and sets the timer for the next step, and the rows change membership only after a whole
 * round. Friends' records are asked for through m_friendReplies and paced by m_friendAsks. Both
 * callbacks end in takeReply(), which updates the hall's user records that the rows are later
 * filled from. create() comes first, then start() for each room.
 */
#include "atrium/app/CuUserListView.h"

#include "atrium/app/CuControlView.h"

#include "atrium/commands/LocationListCommands.h"
#include "atrium/core/CuLobbyCore.h"
#include "atrium/core/LobbyTexts.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "platform/controls/ControlLayer.h"
#include "platform/controls/ControlMessages.h"

#include <algorithm>
#include <chrono>
#include <vector>

using namespace platform::window;
using namespace platform::controls;
using NzMessaging::CzCommand;

namespace {
enum ChildId : uint32_t { TabsId = 1, PlayersId = 2, FriendsId = 3, MenuId = 4 };
// The friends' records: base, place (group 2), wealth and state.
constexpr uint32_t kFriendMask = CmUserInfoOp::Base | CmUserInfoOp::Group2 | CmUserInfoOp::Wealth | CmUserInfoOp::Group16;
constexpr uint32_t kLongWaitSeconds = 500;

int64_t nowMs()
{
    using namespace std::chrono;
    // A steady clock, so a change of the system time cannot stretch or cut the waits reckoned from
    // it.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}

CuUserListView::CuUserListView(CuLobbyCore& core, std::function<void(uint32_t userId)> askUserInfo)
    : m_core(core), m_askUserInfo(std::move(askUserInfo))
{
}

CuUserListView::~CuUserListView()
{
    // Two callbacks lead into this object, its own and the friends' one that calls m_owner; both
    // are removed before the window goes.
    m_core.request().removeCallBack(this);
    m_core.request().removeCallBack(&m_friendReplies);
    destroy();
}

bool CuUserListView::create(Window& parent, const WindowRect& rect)
{
    if (!createChild(parent, rect))
        return false;
    const uint32_t own = m_core.hall().ownUserId;
    m_players.setContext(&m_core.hall().users, &m_core.hall().buddyList, own);
    m_friends.setContext(&m_core.hall().users, &m_core.hall().buddyList, own);
    bool ok = m_tabs.create(*this, {0, 2, 200, 2 + TabControl::kStripHeight}, TabsId)
        && m_players.create(*this, {0, kTabTop, rect.width(), rect.height()}, PlayersId)
        && m_friends.create(*this, {0, kTabTop, rect.width(), rect.height()}, FriendsId)
        && m_menu.create(*this, {0, 0, CuRowMenu::kWidth, 10}, MenuId);
    for (CuAdvListCtrl* list : {&m_players, &m_friends}) {
        list->setFont(105, u"楷体");
        // initToolTip() stands on the left so that it runs for both lists even when something
        // failed earlier.
        ok = list->initToolTip() && ok;
    }
    m_tabs.insertTab(0, u"玩家列表");
    m_tabs.insertTab(1, u"好友列表");
    m_tabs.setCurrentTab(0);
    m_friends.showWindow(ShowState::Hidden);
    m_menu.showWindow(ShowState::Hidden);
    layout();
    return ok;
}

void CuUserListView::layout()
{
    const WindowRect r = clientRect();
    m_tabs.moveWindow({0, 2, std::min(200, r.width()), 2 + TabControl::kStripHeight});
    m_players.moveWindow({0, kTabTop, r.width(), r.height()});
    m_friends.moveWindow({0, kTabTop, r.width(), r.height()});
}

void CuUserListView::start(uint32_t roomId)
{
    m_room = roomId;
    // Makes the first page's answer set the timer to kFirstPageMs instead of the usual refresh
    // time.
    m_fresh = true;
    const uint32_t own = m_core.hall().ownUserId;
    m_players.setContext(&m_core.hall().users, &m_core.hall().buddyList, own);
    m_friends.setContext(&m_core.hall().users, &m_core.hall().buddyList, own);
    m_players.deleteAllItems();
    // Ids gathered for the previous room must not reach the new list, so both sets are emptied and
    // the round starts again at page 1.
    m_collected.clear();
    m_shown.clear();
    m_page = 1;
    // The own row sits at row 0 of the players' list; refreshPlayers() and openMenu() rely on that
    // place.
    m_players.pinOwnRow();
    m_players.recolor();
    setTimer(PlayersTimer, kFreshMs);
    askFriends();
}

void CuUserListView::stop()
{
    killTimer(PlayersTimer);
    killTimer(FriendsTimer);
    m_menu.showWindow(ShowState::Hidden);
}

void CuUserListView::showTab(Tab tab)
{
    m_tab = tab;
    m_tabs.setCurrentTab(tab);
    m_menu.showWindow(ShowState::Hidden);
    const bool players = tab == PlayersTab;
    m_players.showWindow(players ? ShowState::Normal : ShowState::Hidden);
    m_friends.showWindow(players ? ShowState::Hidden : ShowState::Normal);
    // Only the timer of the visible tab is left running; the other list stands still until it is
    // shown again.
    if (players) {
        killTimer(FriendsTimer);
        setTimer(PlayersTimer, m_refreshMs);
    } else {
        killTimer(PlayersTimer);
        setTimer(FriendsTimer, kFriendsFirstMs);
    }
    // The title of the window the list shows in (its pane's, where the
    // window manager shows it).
    topLevel()->setTitle(players ? "玩家列表" : "好友列表");
}

void CuUserListView::askFriends()
{
    // The wish is noted before the attempt, so that one which cannot go out now can still be met
    // by the ask timer or by a later answer.
    m_friendAsks.want();
    sendFriendAsk();
}

void CuUserListView::sendFriendAsk()
{
    const int64_t now = nowMs();
    if (!m_friendAsks.mayAsk(now)) {
        // With a positive wait the timer tries again. Otherwise nothing is scheduled here, and the
        // next attempt comes from the friends' callback or the next askFriends().
        if (int64_t wait = m_friendAsks.waitMs(now); wait > 0)
            setTimer(FriendsAskTimer, static_cast<uint32_t>(wait));
        return;
    }
    killTimer(FriendsAskTimer);
    const auto& friends = m_core.hall().buddyList.friends();
    if (friends.empty()) {
        // No request goes out for an empty list, so no reply is to be waited for and the ask is
        // recorded with a count of 0.
        m_friendAsks.asked(0);
        return;
    }
    std::vector<uint32_t> ids(friends.begin(), friends.end());
    const auto count = static_cast<uint32_t>(ids.size());
    if (m_core.request().getUserInfo(ids.data(), count, kFriendMask, 0, &m_friendReplies, kLongWaitSeconds)) {
        m_friendAsks.asked(count);
    } else {
        m_core.request().removeCallBack(&m_friendReplies); // what did go out is not waited for
        m_friendAsks.asked(0);
    }
}

bool CuUserListView::FriendReplies::cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*,
                                                bool timedOut)
{
    // The record is taken in before the ask is accounted for, so a follow-up request starts from
    // updated data. A timeout brings no data but is still passed to answered(); without that, a
    // lost reply would go unaccounted.
    if (!timedOut && command)
        m_owner.takeReply(*command);
    if (m_owner.m_friendAsks.answered(nowMs()))
        m_owner.sendFriendAsk();
    return true;
}

bool CuUserListView::hasNickname(uint32_t userId)
{
    CgUser user;
    return m_core.hall().users.getUser(userId, user) && !user.data.nickname.text().empty();
}

std::u16string CuUserListView::ownNickname()
{
    CgUser own;
    return m_core.hall().users.getUser(m_core.hall().ownUserId, own) ? own.data.nickname.text() : std::u16string();
}

std::u16string CuUserListView::placeOf(uint32_t userId)
{
    // The manager hands out the base type, and the place is kept in CuHallUser. The cast gives
    // null for an unknown user as well as for another type, and both yield an empty place.
    auto* user = dynamic_cast<CuHallUser*>(m_core.hall().users.findUser(userId));
    if (!user || user->locationId == 0)
        return {};
    const CgLocationMgr& tree = m_core.hall().locations;
    std::u16string place = locationPathText(tree, user->locationId).text();
    uint32_t service = 0;
    // Only the result of the call matters: the zone is added when the location lies under a
    // service, and the id written to service is not used.
    if (tree.getServiceAncestorId(user->locationId, service))
        place += zoneText(tree, user->locationId).text();
    return place;
}

void CuUserListView::refreshPlayers()
{
    killTimer(PlayersTimer); // the page's answer sets it again
    // Page 1 is next when the last round is complete, so only then does the collected set replace
    // the shown one. After a full first page m_page is 2, and the list keeps the previous round's
    // players until a shorter page ends this one.
    if (m_page == 1) {
        m_shown = m_collected;
        m_collected.clear();
    }
    // Those who left; a row that moves up into a removed one's place is looked at too.
    for (int32_t row = 1; row < m_players.itemCount();) {
        // Row 0 is the own row and is not examined. The index advances only when nothing was
        // deleted, since a deletion brings the next row to the same index.
        if (!m_shown.count(static_cast<uint32_t>(m_players.itemData(row))))
            m_players.deleteItem(row);
        else
            ++row;
    }
    CgUserMgr& users = m_core.hall().users;
    for (uint32_t id : m_core.hall().buddyList.friends()) {
        std::u16string state;
        // Friends are added ahead of the other newcomers, so they get the earlier rows. One
        // qualifies when online, known by nickname, present in the room and not yet listed.
        if (!userStateText(users, id, state) || state == u"离线" || !hasNickname(id) || !m_shown.count(id)
            || m_players.findItemByData(id) >= 0)
            continue;
        // The id is stored as the row's data, which is how the loop below finds this row again and
        // refills it instead of adding a second one.
        m_players.fillRow(m_players.insertItem(m_players.itemCount(), u"", id), id);
    }
    const std::u16string own = ownNickname();
    for (uint32_t id : m_shown) {
        if (!hasNickname(id))
            continue;
        CgUser user;
        users.getUser(id, user);
        // The own entry is told by its nickname, not its id. Users without a nickname were skipped
        // above, so an own nickname that is still empty matches nobody.
        if (user.data.nickname.text() == own) {
            m_players.pinOwnRow();
            continue;
        }
        int32_t row = m_players.findItemByData(id);
        if (row < 0)
            row = m_players.insertItem(m_players.itemCount(), u"", id);
        m_players.fillRow(row, id);
    }
    m_players.recolor();
    // The answer to this request goes to takeReply(), which chooses the next page and restarts the
    // timer.
    m_core.request().getUserIdsFormOneLocations(m_room, m_page, this, 10);
    // Asks for the state alone of the users on show. The answers only change the records, so a new
    // state appears in the rows at a later refresh.
    if (!m_shown.empty()) {
        std::vector<uint32_t> ids(m_shown.begin(), m_shown.end());
        m_core.request().getUserInfo(ids.data(), static_cast<uint32_t>(ids.size()), CmUserInfoOp::Group16, 0, this,
                                     kLongWaitSeconds);
    }
}

void CuUserListView::refreshFriends()
{
    // Set again right away, without waiting for an answer as the players' list does. The rows
    // below show the records held now; what askFriends() brings is seen on a later pass.
    setTimer(FriendsTimer, kFriendsMs);
    for (uint32_t id : m_core.hall().buddyList.friends()) {
        // A friend whose record has not arrived gets no row yet; a later pass adds it once the
        // nickname is known.
        if (!hasNickname(id))
            continue;
        int32_t row = m_friends.findItemByData(id);
        if (row < 0)
            row = m_friends.insertItem(m_friends.itemCount(), u"", id);
        m_friends.fillRow(row, id, placeOf(id));
    }
    m_friends.recolor();
    askFriends();
}

void CuUserListView::onTimer(uint32_t timerId)
{
    if (timerId == FriendsAskTimer) {
        // Killed first to make it a single shot; sendFriendAsk() sets it again if there is still
        // time to wait. This timer is served on either tab, while the other two count only for the
        // tab on show.
        killTimer(FriendsAskTimer);
        sendFriendAsk();
    } else if (timerId == PlayersTimer && m_tab == PlayersTab)
        refreshPlayers();
    else if (timerId == FriendsTimer && m_tab == FriendsTab)
        refreshFriends();
}

bool CuUserListView::cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*, bool timedOut)
{
    if (!timedOut && command)
        takeReply(*command);
    return true;
}

void CuUserListView::takeReply(CzCommand& reply)
{
    CzCommand* command = &reply;
    CuHallContext& hall = m_core.hall();
    if (auto* page = commandAs<CmGetUserIdsFormOneLocationsOp>(command)) {
        setTimer(PlayersTimer, m_fresh ? kFirstPageMs : m_refreshMs);
        m_fresh = false;
        // The count comes from the reply, so it is capped at the list limit before it is used to
        // index userIds.
        const uint32_t count = std::min(page->count, NzMessaging::kMaxListEntries);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t id = page->userIds[i];
            m_collected.insert(id);
            // An id accepted here starts with an empty record, marked as not received, and its
            // details are asked for. Until they bring a nickname, refreshPlayers() leaves the user
            // out.
            if (addHallUser(hall.users, id, CgUserData())) {
                if (auto* added = dynamic_cast<CuHallUser*>(hall.users.findUser(id)))
                    added->infoReceived = 0;
                m_askUserInfo(id);
            }
        }
        // A full page may have more behind it, and a shorter one ends the round. When the players
        // fill the last page exactly, one more request returns 0 ids and ends it.
        m_page = count == kPageSize ? m_page + 1 : 1;
    } else if (auto* info = commandAs<CmUserInfoOp>(command)) {
        // The hall's own handling first (the record, the state), then what the list keeps.
        m_core.handlers().handle(*command, 0, false);
        // Looked up after the handler has run, so the record is found even if the handler was what
        // created it.
        if (auto* user = dynamic_cast<CuHallUser*>(hall.users.findUser(info->m_userId))) {
            user->infoReceived = 1;
            // The mask says which groups the reply carries; copying one that is absent would
            // overwrite a known place or state.
            if (info->m_mask & CmUserInfoOp::Group2)
                user->locationId = info->m_group2;
            if (info->m_mask & CmUserInfoOp::Group16)
                user->userState = info->m_group16;
        }
    }
}

bool CuUserListView::openMenu(CuAdvListCtrl& list, int32_t row, int32_t x, int32_t y)
{
    // Forgotten first, so a refused opening leaves no earlier row for a command to act on.
    m_currentRow = -1;
    m_menu.showWindow(ShowState::Hidden);
    // Row 0 of the players' list is the player's own and has no commands; in the friends' list it
    // is an ordinary row.
    if (row < 0 || row > 999 || row >= list.itemCount() || (list.isPlayersTab() && row == 0))
        return false;
    m_currentRow = row;
    m_menuList = &list;
    std::vector<CuRowMenu::Item> items = {{ShortMessage, u"发送短消息"}, {CopyNick, u"复制昵称到剪贴板"}};
    if (list.isPlayersTab())
        items.push_back({AddFriend, u"加为好友"});
    else
        items.insert(items.end(), {{Invite, u"邀请"}, {DeleteFriend, u"删除好友"}});
    const WindowRect at = list.windowRect();
    m_menu.popup(std::move(items), at.left + x, at.top + y);
    return true;
}

std::u16string CuUserListView::inviteText(const std::u16string& friendNick, const std::u16string& ownNick,
                                          const std::u16string& place)
{
    std::u16string text = friendNick + u"&title=【" + ownNick + u"】邀请您加入“" + place + u"”玩游戏";
    // Every plain space goes, those inside names included: "Li Na", "Bo" and "Room 1" give
    // "LiNa&title=【Bo】邀请您加入“Room1”玩游戏".
    text.erase(std::remove(text.begin(), text.end(), u' '), text.end());
    return text;
}

void CuUserListView::runCommand(uint32_t command)
{
    CuAdvListCtrl* list = m_menuList;
    // The list may have shrunk by a refresh while the box was open, so the row is checked again
    // before it is read.
    if (!list || m_currentRow < 0 || m_currentRow >= list->itemCount())
        return;
    // The id and nickname are read before the switch, because deleting a friend removes the row
    // they come from.
    const uint32_t id = static_cast<uint32_t>(list->itemData(m_currentRow));
    const std::u16string nick = list->nickAt(m_currentRow, 99);
    switch (command) {
    case ShortMessage:
        if (onShortMessage)
            onShortMessage(nick);
        break;
    case CopyNick:
        ControlLayer::setClipboardText(nick);
        break;
    case AddFriend: {
        CuBuddyList& friends = m_core.hall().buddyList;
        // Someone already listed is not added again, so a repeated command recolours the rows but
        // sends no new request.
        const bool added = !friends.contains(id) && friends.add(id);
        m_players.recolor();
        if (added) // a full list takes nobody: nothing new to ask about
            askFriends();
        break;
    }
    case DeleteFriend:
        m_core.hall().buddyList.remove(id);
        m_friends.deleteItem(m_currentRow);
        m_friends.recolor();
        // The index would now point at the row that moved up, so it is cleared and a second
        // command does nothing.
        m_currentRow = -1;
        break;
    case Invite:
        if (onShortMessage) {
            const uint32_t own = m_core.hall().ownUserId;
            auto* me = dynamic_cast<CuHallUser*>(m_core.hall().users.findUser(own));
            std::u16string place;
            // Without a known location the invitation still goes out, with nothing between the
            // quotation marks.
            if (me && me->locationId) {
                place = placeOf(own);
            }
            onShortMessage(inviteText(nick, ownNickname(), place));
        }
        break;
    default:
        break;
    }
}

void CuUserListView::onListNotice(CuAdvListCtrl& list, uint32_t code)
{
    if (code == NotifyListRightClick) {
        // The box opens under the pressed row, by the nickname.
        const int32_t row = list.clickedRow();
        // The 1 puts the box at the lower edge of the pressed row: row 5 with row 3 on top gives
        // the header plus three row heights.
        const int32_t y = ListView::kHeaderHeight + (row - list.firstVisibleRow() + 1) * ListView::kRowHeight;
        // A press in column 0 does not reach openMenu(), so the row is cleared here and a box
        // still open has nothing to act on.
        if (list.clickedColumn() < 1 || !openMenu(list, row, 20, y))
            m_currentRow = -1;
    } else if (code == NotifyListColumnClick) {
        list.pinOwnRow(); // the base list sorted; the own row goes back on top
        list.recolor();
    } else if (code == NotifyListClick) {
        m_menu.showWindow(ShowState::Hidden);
    }
}

intptr_t CuUserListView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case MsgTimer:
        handled = true;
        onTimer(static_cast<uint32_t>(wParam));
        return 0;
    case MsgWindowPosChanged:
        layout();
        // Left unhandled after the layout so that further handling of the move can still take
        // place.
        handled = false;
        return 0;
    case MsgCommand:
        handled = true;
        switch (commandId(wParam)) {
        case TabsId:
            if (commandCode(wParam) == NotifyTabSelChange)
                showTab(m_tabs.currentTab() == 1 ? FriendsTab : PlayersTab);
            break;
        case PlayersId: onListNotice(m_players, commandCode(wParam)); break;
        case FriendsId: onListNotice(m_friends, commandCode(wParam)); break;
        // The box stores its choice before it notifies, so chosen() already holds the command just
        // pressed.
        case MenuId: runCommand(m_menu.chosen()); break;
        default: break;
        }
        return 0;
    default:
        return Window::handleMessage(msg, wParam, lParam, handled);
    }
}

/*
 * Keeps the seats at the room's tables in step with the server and takes the player to a chair of
 * his own. Timers drain queues of chair and user ids into batched requests; the answers reach
 * cmdCallBack, which seats the users, queues the records of new ones and asks for a frame when a
 * seat changed. A pressed chair goes through sitAtChair to onSitReply, which moves the own seat
 * and starts the game client. m_pendingChair and m_nextChair keep one sit request under way, with
 * the latest other press waiting.
 */
#include "atrium/app/CuMJRoomView.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuMJRoomViewShared.h"
#include "atrium/app/GameClientStart.h"
#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "atrium/core/CuLobbyCore.h"
#include "atrium/room/RoomLog.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/Utf8.h"
#include "platform/controls/MessageBox.h"

#include <algorithm>
#include <utility>

using NzFoundation::CzString;
using NzMessaging::CzCommand;
using namespace platform::gfx;
using namespace platform::window;
namespace controls = platform::controls;
using namespace roomview;

// Who sits where: the occupancy timers and their answers, the players'
// records, the mini map and the title, the own seat and the game client.

void CuMJRoomView::startTimers(bool foreground)
{
    // Remembered so that queueUserInfo, which may start the records timer later, uses the same
    // pace.
    m_fastTimers = foreground;
    setTimer(VisibleChairs, foreground ? 1500 : 5000);
    setTimer(HiddenChairs, foreground ? 3000 : 9000);
    // The records timer runs only while records wait to be asked for.
    if (!m_userQueue.empty())
        setTimer(UserInfo, foreground ? 400 : 1000);
    setTimer(Occupancy, kRefreshMs);
}

void CuMJRoomView::queueUserInfo(uint32_t userId)
{
    // Tested before the push: the timer starts with the first id waiting, and the UserInfo tick
    // stops it once the queue is drained.
    if (m_userQueue.empty())
        setTimer(UserInfo, m_fastTimers ? 400 : 1000);
    m_userQueue.push_back(userId);
}

// The index serves m_tableIds and m_tables alike. -1 means the table is not one of this room's,
// which callers must rule out before casting to size_t.
int CuMJRoomView::tableIndexOf(uint32_t tableId) const
{
    for (size_t k = 0; k < m_tableIds.size(); ++k)
        if (m_tableIds[k] == tableId)
            return static_cast<int>(k);
    return -1;
}

int CuMJRoomView::ownTableIndex() const
{
    // -1 covers three cases: no own chair (0), a chair whose parent is unknown, and a table
    // outside this room.
    uint32_t table = 0;
    if (!m_ownChair || !m_frame.core().hall().locations.getParentId(m_ownChair, table))
        return -1;
    return tableIndexOf(table);
}

// True means the chair was asked for or waits its turn, not that the player sits there; the seat
// changes when the answer comes.
bool CuMJRoomView::sitAtChair(uint32_t chairId)
{
    if (m_pendingChair) {
        // Another chair pressed while one is asked for: the last press is
        // the player's choice, asked for once the answer on its way comes.
        if (chairId == m_pendingChair)
            return false;
        m_nextChair = chairId;
        return true;
    }
    uint32_t table = 0;
    if (!m_frame.core().hall().locations.getParentId(chairId, table))
        return false;
    const int k = tableIndexOf(table);
    if (k < 0)
        return false;
    const int seat = m_tables[static_cast<size_t>(k)].chairIndexOf(chairId);
    // The answer goes to m_sitReplies, which passes timeouts on as well. The view's own
    // cmdCallBack drops them, and the pending chair would then stay set and hold back later
    // presses.
    if (seat < 0 || !m_tables[static_cast<size_t>(k)].sit(m_frame.core().request(), static_cast<uint32_t>(seat), &m_sitReplies))
        return false;
    m_pendingChair = chairId;
    return true;
}

bool CuMJRoomView::quickJoin()
{
    // Disabled before the game is looked up, so a join that fails at once also waits out the 10
    // seconds.
    m_ctrlBar.quickJoinButton().setEnabled(false);
    setTimer(QuickJoinRearm, 10000);
    CuGameRecord* game = m_frame.core().hall().gameList.findGameByRoom(m_roomId);
    return game && m_frame.core().request().autoJoin(m_roomId, m_chairsPerTable, this, 10);
}

void CuMJRoomView::askChairs(std::deque<uint32_t>& queue, const std::vector<int>& tables)
{
    // Refilled only when no more than one request's worth is left, so the tables take turns across
    // ticks. With a limit of 50, say, and 30 tables of 4, 120 ids go in, 70 and then 20 remain,
    // and the third tick adds another 120 before it sends.
    if (queue.size() <= kMaxIdsPerRequest)
        for (int k : tables)
            for (uint32_t i = 0; i < m_chairsPerTable; ++i)
                if (const int64_t id = m_tables[static_cast<size_t>(k)].chairLocationId(i); id >= 0)
                    queue.push_back(static_cast<uint32_t>(id));
    std::vector<uint32_t> ids;
    while (!queue.empty() && ids.size() < kMaxIdsPerRequest) {
        ids.push_back(queue.front());
        queue.pop_front();
    }
    m_frame.core().request().getOneUserIdFormLocations(ids.data(), static_cast<uint32_t>(ids.size()), this, 10);
}

void CuMJRoomView::onTimer(uint32_t timerId)
{
    switch (timerId) {
    case FrameTimer:
        onFrameMove(kFrameMs);
        restClockWhenIdle();
        break;
    case Occupancy:
        if (isMinimized() || !isVisible())
            break;
        // This timer runs on while the frame clock rests, so the foreground check is made here
        // then.
        if (!m_clockRunning)
            checkForeground();
        refreshOccupancy();
        if (needsDrawing() || m_miniMap.needsDrawing())
            wakeClock();
        break;
    case VisibleChairs:
        askChairs(m_visibleQueue, m_visible);
        break;
    case HiddenChairs:
        askChairs(m_hiddenQueue, m_hidden);
        break;
    case UserInfo: {
        std::vector<uint32_t> ids;
        while (!m_userQueue.empty() && ids.size() < kMaxUsersPerRequest) {
            ids.push_back(m_userQueue.front());
            m_userQueue.pop_front();
        }
        if (!ids.empty())
            m_frame.core().request().getUserInfo(ids.data(), static_cast<uint32_t>(ids.size()),
                                                 CmUserInfoOp::Base | CmUserInfoOp::Wealth | CmUserInfoOp::Group16, 0,
                                                 this, 10);
        if (m_userQueue.empty())
            killTimer(UserInfo);
        break;
    }
    case QuickJoinRearm:
        // Killed on its first tick, so the button is enabled once for each quick join.
        killTimer(QuickJoinRearm);
        m_ctrlBar.quickJoinButton().setEnabled(true);
        break;
    case ChatBlink:
        m_chatBlink = !m_chatBlink;
        m_ctrlBar.setChatBlink(m_chatBlink);
        break;
    default:
        break;
    }
}

// Packs each seat as the user id times two, plus one for a visible figure: user 21 gives 43 when
// drawn and 42 when not. takeOccupancy compares the pictures from before and after, so a figure
// that appears for the same user also counts as a change. The id is widened first, or the shift
// would lose its top bit.
std::vector<uint64_t> CuMJRoomView::seatPicture(size_t k)
{
    std::vector<uint64_t> seats;
    for (uint32_t i = 0; i < m_tables[k].chairCount(); ++i) {
        uint32_t user = 0;
        m_tables[k].chairUser(i, &user);
        seats.push_back((uint64_t(user) << 1) | (m_tables[k].figure(i).isVisible() ? 1 : 0));
    }
    return seats;
}

void CuMJRoomView::takeOccupancy(CzCommand& command)
{
    auto& reply = static_cast<CmGetOneUserIdFormLocationsOp&>(command);
    CuHallContext& hall = m_frame.core().hall();
    // The count arrives with the message, so it is capped before it drives the loop over the
    // reply's entries.
    const uint32_t count = std::min<uint32_t>(reply.count, NzMessaging::kMaxListEntries);
    bool changed = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t chair = reply.locationIds[i], user = reply.userId(i);
        uint32_t table = 0;
        if (!hall.locations.getParentId(chair, table))
            continue;
        // User 0 is an empty chair. A newly added user is marked as having no record yet and
        // queued for one, even when the chair's table is not in this room.
        if (user && addHallUser(hall.users, user, CgUserData())) {
            if (auto* added = dynamic_cast<CuHallUser*>(hall.users.findUser(user)))
                added->infoReceived = 0;
            queueUserInfo(user);
        }
        const int k = tableIndexOf(table);
        if (k < 0)
            continue;
        const int seat = m_tables[static_cast<size_t>(k)].chairIndexOf(chair);
        if (seat < 0)
            continue;
        const auto before = seatPicture(static_cast<size_t>(k));
        m_tables[static_cast<size_t>(k)].setSeatUser(user, seat, true);
        changed = changed || before != seatPicture(static_cast<size_t>(k));
    }
    if (changed) {
        requestFrame();
        wakeClock();
    }
}

bool CuMJRoomView::cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*, bool timedOut)
{
    if (timedOut || !command)
        return true;
    CuHallContext& hall = m_frame.core().hall();
    if (commandAs<CmGetOneUserIdFormLocationsOp>(command)) {
        takeOccupancy(*command);
    } else if (auto* info = commandAs<CmUserInfoOp>(command)) {
        // Handled first, so that the lookup and the redraw below come after the record has been
        // taken in.
        m_frame.core().handlers().handle(*command, 0, false);
        auto* user = dynamic_cast<CuHallUser*>(hall.users.findUser(info->m_userId));
        if (!user)
            return true;
        user->infoReceived = 1;
        NZ_TRACE(roomlog::kOccupancy, "CuMJRoomView::cmdCallBack()->get[%u]info \n", info->m_userId);
        // Now that he has a name and a figure, draw him where he sits.
        for (size_t k = 0; k < m_tableIds.size(); ++k)
            for (uint32_t i = 0; i < m_tables[k].chairCount(); ++i) {
                uint32_t there = 0;
                if (m_tables[k].chairUser(i, &there) && there == info->m_userId) {
                    m_tables[k].setSeatUser(there, static_cast<int>(i), true);
                    requestFrame();
                    wakeClock();
                }
            }
    } else if (auto* seat = commandAs<CmSrvInfo>(command)) {
        // The quick join's chair: sit there as if pressed, unless the room was left meanwhile.
        if (m_frame.currentViewId() == IuMainFrm::RoomView)
            sitAtChair(seat->chairId);
    } else if (commandAs<CmThrownMsg>(command)) {
        onSitReply(command, false);
    }
    return true;
}

void CuMJRoomView::refreshOccupancy()
{
    // The full-table count is reset before the states are set, and the title comes last because it
    // shows that count.
    m_miniMap.resetFullTableCount();
    const int own = ownTableIndex();
    for (size_t k = 0; k < m_tableIds.size(); ++k) {
        if (static_cast<int>(k) == own) {
            m_miniMap.setOwnTable(k);
            continue;
        }
        const CuTableSet& t = m_tables[k];
        // A table for four gives 2 with four seated, 1 with one to three and 0 when empty. The own
        // table is marked above and gets no state here.
        m_miniMap.setTableState(k, t.isFull() ? 2 : t.seatedCount() ? 1 : 0);
    }
    showTitle();
}

void CuMJRoomView::showTitle()
{
    // The counts belong to the room's title only while the room is shown.
    if (!isVisible())
        return;
    const CuHallContext& hall = m_frame.core().hall();
    std::u16string title = m_frame.title();
    if (m_miniMap.fullTableCount())
        title += u" (共" + number(m_miniMap.fullTableCount()) + u"桌)";
    // Added in 64 bits: 3000000000 and 2000000000 give 5000000000 instead of wrapping.
    title += u" (共对战" + number(uint64_t(hall.gamesA) + hall.gamesB) + u"局)";
    const std::string text = NzFoundation::utf16ToUtf8(title);
    if (text != m_frame.windowText())
        m_frame.setTitle(text);
}

void CuMJRoomView::onUserLocationChanged(uint32_t chairId)
{
    const uint32_t own = m_frame.core().hall().ownUserId;
    // The old seat is emptied while m_ownChair still names it. Were that cleared first,
    // ownTableIndex would give -1 and the old seat would keep its user.
    if (const int old = ownTableIndex(); old >= 0) {
        CuTableSet& table = m_tables[static_cast<size_t>(old)];
        table.setSeatUser(0, table.chairIndexOf(m_ownChair), false);
        NZ_TRACE(roomlog::kOccupancy, "I have left the old chair!\n");
    }
    m_ownChair = 0;
    uint32_t tableId = 0;
    CgLocationInfo info;
    // Chair 0, or a location that is not a chair, fails this test and leaves the player without a
    // seat.
    if (chairId && m_frame.core().hall().locations.getInfo(chairId, info) && info.isKind(u"chair")
        && m_frame.core().hall().locations.getParentId(chairId, tableId)) {
        if (const int k = tableIndexOf(tableId); k >= 0) {
            m_ownChair = chairId;
            CuTableSet& table = m_tables[static_cast<size_t>(k)];
            table.setSeatUser(own, table.chairIndexOf(chairId), true);
            NZ_TRACE(roomlog::kOccupancy, "I have seat in new chair!\n");
        }
    }
    refreshOccupancy();
    requestFrame();
    wakeClock();
}

void CuMJRoomView::launchFor(uint32_t chairId, uint32_t serverAddress, uint16_t port, const CzString& ticket)
{
    CuHallContext& hall = m_frame.core().hall();
    uint32_t tableId = 0;
    int seat = -1;
    if (hall.locations.getParentId(chairId, tableId))
        if (const int k = tableIndexOf(tableId); k >= 0)
            seat = m_tables[static_cast<size_t>(k)].chairIndexOf(chairId);
    // A chair of no table here travels as seat 255.
    m_gameStarted = startGameClientFor(m_frame, m_roomId, chairId, static_cast<uint8_t>(seat), serverAddress, port, ticket);
    // onSitReply has moved the own seat before this call, so a client that fails to start leaves
    // the player shown in his chair.
    if (!m_gameStarted)
        controls::MessageBox::show(&m_frame, u"游戏程序无法启动，请检查游戏是否已安装", u"");
}

bool CuMJRoomView::SitReplies::cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*,
                                           bool timedOut)
{
    m_view.onSitReply(command, timedOut);
    return true;
}

void CuMJRoomView::onSitReply(CzCommand* command, bool timedOut)
{
    // Cleared before anything else, or sitAtChair below would only queue the next chair again.
    // Pressing A, then B, then C sends A, lets C replace B, and asks for C when A's answer comes;
    // B is never asked for.
    m_pendingChair = 0;
    if (const uint32_t next = std::exchange(m_nextChair, 0)) {
        // The answer is for a chair the player has left for another: it starts
        // no game client and shows no refusal; the server moves him on.
        if (command && !timedOut)
            if (auto* seat = commandAs<CmSrvInfo>(command))
                onUserLocationChanged(seat->chairId);
        if (!sitAtChair(next))
            NZ_TRACE(roomlog::kOccupancy, "the chair pressed last (%u) cannot be asked for\n", next);
        return;
    }
    // A timeout shows nothing, and the pending chair is already cleared, so the player can press
    // again.
    if (timedOut || !command)
        return;
    if (auto* seat = commandAs<CmSrvInfo>(command)) {
        onUserLocationChanged(seat->chairId);
        launchFor(seat->chairId, seat->m_srvAddress, seat->srvPort, seat->m_ticket);
    } else if (auto* moved = commandAs<CmLocationChangeOp>(command)) {
        // A plain move changes the own seat without starting a game client.
        onUserLocationChanged(moved->newLocationId);
    } else if (auto* refused = commandAs<CmThrownMsg>(command)) {
        // A lost game server is told by the hall's handlers; any other refusal
        // in a box, so a refused seat never looks taken.
        m_frame.core().handlers().handle(*command, 0, false);
        if (refused->m_msgId != CuHallCommandHandlers::ServerUnreachable)
            m_frame.showMessage(CzString(u"这个座位不能入座（" + number(refused->m_msgId) + u"），请选择其他座位"),
                                CzString(), true);
    }
}

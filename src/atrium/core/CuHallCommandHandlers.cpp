/*
 * Turns each command given to handle() into changes of the shared hall state, calls on whichever
 * views exist and, for two of the client's codes, a new request. handle() picks the case by class
 * id, and the fromPipe flag separates the game client's reports from server traffic. The handlers
 * find the player's own row through ownUserId, which applyLoginReply sets, so the login reply has
 * to be applied before they can update that row. Apart from the clock and the last play length,
 * what they change lives in the hall context.
 */
#include "atrium/core/CuHallCommandHandlers.h"

#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "atrium/core/CuHallContext.h"
#include "atrium/core/CuRequest.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

#include <chrono>

using NzFoundation::CzString;
using NzMessaging::CzCommand;

namespace {

constexpr NzFoundation::CzLogCategory kHandlerLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Lobby, NzFoundation::LogModule::CommandHandlers);

// The cast rests on the class id alone, so two command classes must not share an id. Null means
// "some other command", which lets handle() chain its tests.
template <class T>
T* as(CzCommand& command)
{
    return command.getClassId() == T::runtimeClass().classId ? static_cast<T*>(&command) : nullptr;
}

// Lines the lobby writes whatever the log's trace setting.
template <class... Args>
void always(const char* format, Args... args)
{
    NzFoundation::CzLog::instance().print(kHandlerLog, format, args...);
}

}

CuHallCommandHandlers::CuHallCommandHandlers(CuHallContext& hall, IuRequest& request, std::function<uint64_t()> tickMs)
    : m_hall(hall), m_request(request), m_tickMs(std::move(tickMs))
{
    // A steady clock fits here because only differences between two readings are used; setting the
    // system time during a game does not change the length.
    if (!m_tickMs)
        m_tickMs = []() {
            using namespace std::chrono;
            return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
        };
}

uint32_t CuHallCommandHandlers::nowSeconds() const
{
    // Cut, not rounded: 61999 ms gives 61. A length taken from two readings can therefore be off
    // by just under a second.
    return static_cast<uint32_t>(m_tickMs() / 1000);
}

// User information returns its own result; the other branches end in the true at the bottom. That
// includes commands ignored because of their source and those that onListReply does not recognise.
bool CuHallCommandHandlers::handle(CzCommand& command, uint32_t, bool fromPipe)
{
    if (as<CmLocationChangeOp>(command))
        onLocationChange(command);
    else if (as<CmUserInfoOp>(command))
        return onUserInfo(command);
    else if (auto* sys = as<CmSysMsg>(command)) {
        if (IuMainFrm* frame = m_hall.views.mainFrame)
            frame->showSystemMessage(sys->text);
    } else if (as<CmThrownMsg>(command))
        onThrown(command, fromPipe);
    else if (as<CmJoinGameCmdOp>(command)) {
        // Only the client's own report counts as having sat down; the same command from the server
        // changes nothing here.
        if (fromPipe)
            onJoinResult(command);
    } else if (auto* reconnect = as<CmNeedReconnect>(command)) {
        if (fromPipe)
            turnRoomToChair(reconnect->value1, true);
    } else if (as<CmQuitGame>(command)) {
        if (IuMatchRoomView* match = m_hall.views.matchRoomView)
            match->reset();
    } else {
        onListReply(command);
    }
    return true;
}

void CuHallCommandHandlers::applyLoginReply(const CmLoginOp& reply)
{
    m_hall.ownUserId = reply.userId;
    m_request.setFrameValue(reply.userId);
    CgUserData record;
    record.goldCredit = static_cast<int64_t>(reply.goldCredit);
    record.empiricalValue = reply.empiricalValue;
    record.modelId = reply.modelId;
    record.clothesId = reply.clothesId;
    record.sex = static_cast<char16_t>(reply.sex);
    record.nickname = reply.nickname;
    // The coupon count is split over two words, low half first: 4294967301 gives 5 in word2 and 1
    // in word3.
    record.word2 = static_cast<uint32_t>(reply.couponCount);
    record.word3 = static_cast<uint32_t>(reply.couponCount >> 32);
    record.str2 = reply.str2;
    // On a repeated login the row already exists and addHallUser refuses, so the new record goes
    // to the existing row instead.
    if (!addHallUser(m_hall.users, reply.userId, record))
        m_hall.users.setUserInfo(reply.userId, record);
    if (auto* own = dynamic_cast<CuHallUser*>(m_hall.users.findUser(reply.userId))) {
        own->infoReceived = 1;
        own->locationId = reply.locationId;
        // Logged in is online: the own row never waits for the first state report to say so.
        if (own->userState == 0)
            own->userState = CuHallUser::Online;
    }
}

void CuHallCommandHandlers::turnRoomToChair(uint32_t chairId, bool moveCamera)
{
    IuRoomView* room = m_hall.views.roomView;
    IuMainFrm* frame = m_hall.views.mainFrame;
    // Without a main frame the current view is unknown and the room view is still turned; only a
    // frame showing the match room stops it.
    if (!room || (frame && frame->currentViewId() == IuMainFrm::MatchRoomView))
        return;
    // The table is focused only on the change from quick join off to on. With moveCamera false, as
    // after SeatTaken, this switch is all that happens.
    if (!room->isQuickJoinEnabled()) {
        room->enableQuickJoin();
        if (moveCamera)
            room->focusTable(chairId);
    }
    if (moveCamera)
        room->onUserLocationChanged(chairId);
}

void CuHallCommandHandlers::onLocationChange(CzCommand& command)
{
    auto& op = static_cast<CmLocationChangeOp&>(command);
    NZ_TRACE(kHandlerLog, "CmLocationChangeOp::run()->Change to new Location Id:%d; Old Location Id:%d;\n",
             static_cast<int>(op.newLocationId), static_cast<int>(op.oldLocationId));
    CgLocationInfo old;
    // Only leaving a chair reports chair 0 to the room view; moves between other kinds of location
    // leave it alone.
    if (m_hall.views.roomView && m_hall.locations.getInfo(op.oldLocationId, old) && old.isKind(u"chair"))
        m_hall.views.roomView->onUserLocationChanged(0);
    if (auto* own = dynamic_cast<CuHallUser*>(m_hall.users.findUser(m_hall.ownUserId)))
        own->locationId = op.newLocationId;
}

bool CuHallCommandHandlers::onUserInfo(CzCommand& command)
{
    auto& op = static_cast<CmUserInfoOp&>(command);
    CgUser stored;
    if (!m_hall.users.getUser(op.m_userId, stored))
        return false;
    // Starts from a copy of the stored record, so the groups missing from the mask keep their old
    // values when the whole record is written back.
    CgUserData record;
    record.assign(stored.data);
    if (op.m_mask & CmUserInfoOp::Base) {
        record.nickname = op.m_nikeName;
        record.sex = static_cast<char16_t>(op.m_sex);
        record.empiricalValue = op.m_empiricalValue;
        record.modelId = op.m_modelId;
        record.clothesId = op.m_clothesId;
    }
    if (op.m_mask & CmUserInfoOp::Wealth)
        record.goldCredit = static_cast<int64_t>(op.m_goldCredit);
    if ((op.m_mask & CmUserInfoOp::Items) && op.m_userId == m_hall.ownUserId) {
        // An empty list leaves matchStage as it was, while a filled list without item 101 sets it
        // to 0. Row 0 holds the ids and row 1 their values: ids {7, 101} with values {1, 4} give
        // stage 4. The second loop limit keeps a large count inside the array.
        if (op.m_itemCount > 0) {
            uint32_t stage = 0;
            for (uint32_t i = 0; i < op.m_itemCount && i < CmUserInfoOp::kMaxEntries; ++i)
                if (op.m_items[0][i] == 101) {
                    stage = op.m_items[1][i];
                    break;
                }
            m_hall.matchStage = stage;
        }
        if (IuMatchRoomView* match = m_hall.views.matchRoomView)
            match->updateMatchInfo();
    }
    auto* user = dynamic_cast<CuHallUser*>(m_hall.users.findUser(op.m_userId));
    // The state is a field of the lobby's own user type and not of the record, so it is set on the
    // row directly, even when the record below is not stored.
    if (user && (op.m_mask & CmUserInfoOp::Group16))
        user->userState = op.m_group16;
    // Without a nickname the record is not stored, so wealth arriving before any name is dropped
    // and infoReceived stays unset.
    if (!record.nickname.empty()) {
        m_hall.users.setUserInfo(op.m_userId, record);
        if (user)
            user->infoReceived = 1;
    }
    NZ_TRACE(kHandlerLog, "CmUserInfoOp::run()->get[%u]info \n", op.m_userId);
    return true;
}

void CuHallCommandHandlers::onThrown(CzCommand& command, bool fromPipe)
{
    auto& thrown = static_cast<CmThrownMsg&>(command);
    // From the server only ServerUnreachable has an effect; the other codes are traced and go no
    // further.
    if (!fromPipe) {
        if (thrown.m_msgId == ServerUnreachable)
            if (IuMainFrm* frame = m_hall.views.mainFrame)
                frame->showMessage(CzString(u"暂时无法连接对局服务器，请稍后再试"), CzString(), true);
        NZ_TRACE(kHandlerLog, "CmThrownMsg::run()->FromHS m_msgId[%d] \n", static_cast<int>(thrown.m_msgId));
        return;
    }
    NZ_TRACE(kHandlerLog, "CmThrownMsg::run()->FromGC m_msgId[%d] \n", static_cast<int>(thrown.m_msgId));
    switch (thrown.m_msgId) {
    case SeatTaken:
        turnRoomToChair(0, false);
        break;
    case QuitRefused:
        if (IuMainFrm* frame = m_hall.views.mainFrame)
            frame->setCloseCancelled();
        break;
    case ItemsChanged:
    case ItemsChangedToo: {
        const uint32_t own = m_hall.ownUserId;
        m_request.getUserInfo(&own, 1, CmUserInfoOp::Items, 0, nullptr, 10);
        break;
    }
    case GameFinishedA:
        m_hall.addGamesA(1);
        break;
    case GameFinishedB:
        m_hall.addGamesB(1);
        break;
    case PlayStarted:
        // A playStart of 0 means no play under way. A second start moves the mark: starts at 100
        // and 150 with an end at 200 count 50 seconds.
        m_hall.playStart = nowSeconds();
        break;
    case PlayEnded:
        // Counted once per start: a second end without a new start adds nothing.
        if (m_hall.playStart != 0) {
            m_lastPlaySeconds = nowSeconds() - m_hall.playStart;
            m_hall.playStart = 0;
            m_hall.addPlaySeconds(m_lastPlaySeconds);
        }
        break;
    default:
        break;
    }
}

void CuHallCommandHandlers::onJoinResult(CzCommand& command)
{
    auto& op = static_cast<CmJoinGameCmdOp&>(command);
    // Done before the lookups, so the view turns to the chair even when the room or its game is
    // not found and no recent entry is made.
    turnRoomToChair(op.m_chairId, true);

    uint32_t roomId = 0;
    if (!m_hall.locations.getParentId(op.m_chatRoomId, roomId))
        return;
    CuGameRecord* game = m_hall.gameList.findGameByRoom(roomId);
    if (!game)
        return;
    const CuRoomConfig* room = CuGameList::roomConfig(*game, roomId);
    const std::u16string& path = game->clientPath.text();
    CuRecentRoom entry;
    entry.gameType = game->name;
    entry.roomName = room ? room->name : CzString();
    // "hall/mj.exe" gives "hall/mjBig.png". When ".exe" does not occur, find returns npos and the
    // whole path is kept before the suffix.
    entry.icoPath = CzString(path.substr(0, path.find(u".exe")) + u"Big.png");
    entry.roomId = roomId;
    // Clears every room of this game first, so a game keeps one recent entry: with room 11 listed,
    // joining room 12 of the same game replaces it. Adding before this loop would remove the new
    // entry too.
    for (const auto& [id, config] : game->rooms)
        m_hall.recentRooms.remove(id);
    m_hall.recentRooms.add(entry);
    if (IuCityView* city = m_hall.views.cityView)
        city->refreshPlayedRooms();
}

void CuHallCommandHandlers::onListReply(CzCommand& command)
{
    // These replies are only written to the log; the hall state and the views stay untouched.
    if (auto* sizes = as<CmGetUserSizeFromLocationIdOp>(command)) {
        for (uint32_t i = 0; i < sizes->count; ++i)
            always("Get user size, location:%d user size:%d\n", static_cast<int>(sizes->locationIds[i]),
                   static_cast<int>(sizes->userCount(i)));
    } else if (auto* one = as<CmGetOneUserIdFormLocationsOp>(command)) {
        for (uint32_t i = 0; i < one->count; ++i)
            always("Get one user location:%d contents one user Id:%d\n", static_cast<int>(one->locationIds[i]),
                   static_cast<int>(one->userId(i)));
    } else if (auto* page = as<CmGetUserIdsFormOneLocationsOp>(command)) {
        always("Get user Ids location:%d; page NO:%d; %d users\n", static_cast<int>(page->locationId),
               static_cast<int>(page->pageNo), static_cast<int>(page->count));
        for (uint32_t i = 0; i < page->count; ++i)
            always("[%X] \n", page->userIds[i]);
    }
}

/*
 * Runs the city map movie in both directions: named calls tell it what to show, and its own calls
 * arrive in onCall. A chosen room goes through chooseRoom to a location request, whose answer in
 * cmdCallBack updates the own record and lets the frame enter the room. Room counts take a
 * separate path, asked by timer and answered through m_countReplies. m_family remembers the open
 * list so that new counts can redraw it, and m_ready holds the player's picture and nickname back
 * until the movie reports that it is created.
 */
#include "atrium/app/CuCityView.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuCommunityPage.h"
#include "atrium/app/CuPinballDlg.h"
#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "atrium/core/CuLobbyCore.h"
#include "atrium/core/CuUpdater.h"
#include "atrium/core/LobbyTexts.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/Utf8.h"
#include "platform/controls/MessageBox.h"
#include "platform/movie/CityMapMovie.h"
#include "platform/movie/MovieHost.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/flash/IuFlashView.h"
#include "foundation/core/LogModules.h"

#include <algorithm>
#include <filesystem>

using NzFoundation::CzString;
using NzMessaging::CzCommand;
using namespace platform::window;
namespace controls = platform::controls;

namespace {

constexpr NzFoundation::CzLogCategory kCityLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Lobby, NzFoundation::LogModule::CityMap);

constexpr uint32_t kWaitMs = 8000;
constexpr uint32_t kMoveTimeout = 8;
constexpr uint32_t kInfoTimeout = 500;

// The family each quarter of the map opens, in the stand-in's quarter order.
const char16_t* const kFamilies[] = {u"POKER", u"MJ", u"Dice", u"Square"};

}

// This list is fixed and carries no player counts. None of its paths contains ".exe", the mark by
// which chooseGame tells client programs from mini games.
const char16_t* const CuCityView::kMiniGameMenu =
    u"<root>"
    u"<menuitem label=\"弹珠球\" state=\"new\" ischild=\"-1\" path=\"backuppinball.swf\"/>"
    u"<menuitem label=\"翻牌配对\" state=\"new\" ischild=\"-1\" path=\"MatchingGame.swf\"/>"
    u"<menuitem label=\"五人足球\" state=\"new\" ischild=\"-1\" path=\"soccerWithRanks.swf\"/>"
    u"<menuitem label=\"找双胞胎\" state=\"new\" ischild=\"-1\" path=\"twin.swf\"/>"
    u"<menuitem label=\"连连看\" state=\"new\" ischild=\"-1\" path=\"linkit.swf\"/>"
    u"</root>";

CuCityView::~CuCityView()
{
    // Both callback objects are part of this view, so they are withdrawn before anything is torn
    // down; a late reply would otherwise reach a dead object.
    m_frame.core().request().removeCallBack(this);
    m_frame.core().request().removeCallBack(&m_countReplies);
    if (m_movie)
        m_movie->destroy();
    destroy();
}

bool CuCityView::create()
{
    if (!createChild(m_frame, {0, 0, CMainFrame::kWidth, CMainFrame::kHeight}))
        return false;
    // The ids are taken from the game list as it stands now, so the list has to be filled before
    // the view is created. With no ids askCounts sends nothing.
    for (const CuGameRecord& game : m_frame.core().hall().gameList.games())
        for (const auto& [roomId, room] : game.rooms)
            m_roomIds.push_back(roomId);
    m_movie = createFlexView();
    const CzString movie(kMovie);
    // A movie that does not load is logged but does not fail the view: create still returns true.
    if (!m_movie->create(this, clientRect(), this, &movie))
        NZ_ERROR(kCityLog, "[Error] CuCityView::OnCreate(); the city map movie did not load\n");
    WindowSystem::setCursor(PointerShape::Wait); // until the view stack shows a view
    return true;
}

platform::movie::CityMapMovie* CuCityView::cityMap() const
{
    return m_movie ? dynamic_cast<platform::movie::CityMapMovie*>(m_movie->movieHost().standIn()) : nullptr;
}

void CuCityView::callMovie(const char16_t* name, const CuPrimitiveArg& arg)
{
    if (m_movie)
        m_movie->callFunction(CzString(name), CuArgumentList{arg});
}

intptr_t CuCityView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    // The movie object is missing while the view's own window is being made, and its window may be
    // missing after a failed load, hence both checks.
    if (msg == MsgWindowPosChanged) {
        // The movie covers the whole view.
        if (m_movie && m_movie->getWindow())
            m_movie->getWindow()->setWindowPos(clientRect());
        handled = false;
        return 0;
    }
    return CuControlView::handleMessage(msg, wParam, lParam, handled);
}

// ------------------------------------------------------------------ showing

void CuCityView::show(uint32_t)
{
    // The own record is requested on the first showing alone. Its reply reaches cmdCallBack, which
    // calls showUser again; the call below shows what the table already holds.
    if (!m_askedUser) {
        m_askedUser = true;
        const uint32_t own = m_frame.core().hall().ownUserId;
        m_frame.core().request().getUserInfo(&own, 1, CmUserInfoOp::Base, 0, this, kInfoTimeout);
    }
    // Asked at once, because the timer's first tick comes a whole interval later.
    askCounts();
    setTimer(CountTimer, kCountIntervalMs);
    showUser();
    refreshPlayedRooms();
}

void CuCityView::hide()
{
    killTimer(CountTimer);
    // Otherwise a wait display from a choice still pending would be there at the next showing.
    callMovie(u"showWaitDlg", CuPrimitiveArg::makeBool(false));
}

void CuCityView::onCreationComplete(IuFlashView*, const CuArgumentList&)
{
    refreshPlayedRooms();
    const std::u16string domain = m_frame.core().hall().domainParam().text();
    // A domain counts as a number when it is not empty and holds digits alone: "12" reaches the
    // movie as 12, "12a" as 0.
    const bool numeric = !domain.empty() && std::all_of(domain.begin(), domain.end(), [](char16_t c) {
        return c >= u'0' && c <= u'9';
    });
    callMovie(u"setDomain", CuPrimitiveArg::makeInt(numeric ? std::stoi(CzString(domain).utf8()) : 0));
    // Set before showUser, which with m_ready still false would just start its retry timer.
    m_ready = true;
    showUser();
}

void CuCityView::refreshPlayedRooms()
{
    CuHallContext& hall = m_frame.core().hall();
    // The movie gets the whole list anew, so code that removes a room or brings a game up to date
    // calls this afterwards.
    callMovie(u"getPlayedRoom", CuPrimitiveArg::makeString(CzString(hall.recentRooms.buildXml(u"."))));
}

void CuCityView::showUser()
{
    CuHallContext& hall = m_frame.core().hall();
    CgUser own;
    // Without an own record nothing is sent and no retry is started; the user info reply calls
    // this method again.
    if (!hall.users.getUser(hall.ownUserId, own))
        return;
    if (!m_ready) {
        // The timer ticks every 100 ms until onCreationComplete has set m_ready, then onTimer
        // stops it and comes back here.
        setTimer(ShowUserTimer, 100);
        return;
    }
    callMovie(u"setHeadImg", CuPrimitiveArg::makeInt(static_cast<int32_t>(own.data.modelId)));
    callMovie(u"setUserNick", CuPrimitiveArg::makeString(own.data.nickname));
}

void CuCityView::openFamily(const std::u16string& family)
{
    // Stored before sending, because sendRoomList reads it, both now and when takeCounts redraws
    // the list later.
    m_family = family;
    sendRoomList();
}

void CuCityView::sendRoomList()
{
    if (m_family.empty())
        return;
    const std::u16string xml = m_family == u"Square"
        ? std::u16string(kMiniGameMenu)
        : m_frame.core().hall().gameList.buildGameMenuXml(m_family, u".");
    callMovie(u"getRoomList", CuPrimitiveArg::makeString(CzString(xml)));
}

// ------------------------------------------------------------------ the movie's calls

void CuCityView::onCall(IuFlashView*, const CzString& name, const CuArgumentList& args)
{
    // Names not listed here are ignored, as is a choice without an argument. The room id may come
    // as an integer or as a floating-point number; the latter is cut to its whole part, so 12.0
    // becomes 12.
    const std::u16string& n = name.text();
    if (n == u"onEnterPoker")
        openFamily(u"POKER");
    else if (n == u"onEnterMj")
        openFamily(u"MJ");
    else if (n == u"onEnterBar")
        openFamily(u"Dice");
    else if (n == u"onEnterGSquare")
        openFamily(u"Square");
    else if (n == u"onClickWater")
        CuCommunityPage::open(m_frame.core().hall(), &m_frame);
    else if (n == u"OnChooseRoom" && !args.empty())
        chooseRoom(args[0].kind() == CuPrimitiveArg::kInt ? args[0].getInt()
                                                          : static_cast<int32_t>(args[0].getDouble()));
    else if (n == u"OnChooseGame" && !args.empty())
        chooseGame(args[0].getString().text());
}

void CuCityView::chooseRoom(int32_t roomId)
{
    // The cast below would turn -1 into 4294967295, so negative ids stop here.
    if (roomId < 0)
        return;
    CuHallContext& hall = m_frame.core().hall();
    const uint32_t room = static_cast<uint32_t>(roomId);
    CgLocationInfo info;
    // A place that is unknown, or known but not of the kind "room", is treated as closed. Its id
    // also leaves the recent rooms, and the movie is sent the shortened list so that it no longer
    // offers the room.
    if (!hall.locations.getInfo(room, info) || !info.isKind(u"room")) {
        callMovie(u"showWaitDlg", CuPrimitiveArg::makeBool(false));
        controls::MessageBox::show(this, u"该游戏房间已关闭，请选择其他房间", u"大厅提示");
        hall.recentRooms.remove(room);
        refreshPlayedRooms();
        return;
    }
    // A room without a game record passes unchecked. For the others the updater runs until it has
    // succeeded once: checkGame then marks the record UpToDate, and later choices skip it.
    if (CuGameRecord* game = hall.gameList.findGameByRoom(room);
        game && game->state != CuGameRecord::UpToDate && !checkGame(*game))
        return; // still out of date (or not there) after the updater ran
    // Zero stands for no place, which is why it is tested before the location tree is asked. A
    // player at a place below the room in that tree counts as being in the room.
    uint32_t current = 0;
    if (auto* own = dynamic_cast<CuHallUser*>(hall.users.findUser(hall.ownUserId)))
        current = own->locationId;
    if (current == room || (current && hall.locations.isDescendant(current, room))) {
        // Already in that room: no request, straight in.
        callMovie(u"showWaitDlg", CuPrimitiveArg::makeBool(false));
        m_frame.enterRoom(room);
        return;
    }
    // Every choice asks, even while an earlier one is awaited: the server
    // answers in the order asked, and the view follows each answer, so it
    // ends where the last one leaves the player.
    m_frame.core().request().locationChange(room, this, kMoveTimeout);
    // After 8 seconds the wait display is taken off. The request itself is not withdrawn, so a
    // later answer is still followed.
    setTimer(WaitTimer, kWaitMs);
}

CuPinballDlg* CuCityView::miniGame(const std::u16string& path) const
{
    // Looked up with find, since operator[] would add an empty entry for an unknown path.
    auto it = m_miniGames.find(path);
    return it == m_miniGames.end() ? nullptr : it->second.get();
}

void CuCityView::openMiniGame(const std::u16string& path)
{
    // Checked before the map is touched, so an unknown name leaves no empty entry behind.
    const CuPinballDlg::Game* game = CuPinballDlg::findGame(path);
    if (!game)
        return; // any other name does nothing
    std::unique_ptr<CuPinballDlg>& dialog = m_miniGames[path];
    // A dialog is built at the first opening of its path and kept in the map; later openings reuse
    // it with the same size and movie rectangle.
    if (!dialog) {
        dialog = std::make_unique<CuPinballDlg>();
        dialog->setMoviePath(path);
        dialog->setSize(game->width, game->height);
        dialog->setFlashRect(game->movieRect);
    }
    CgUser own;
    // Done at each opening and not just when the dialog is built, because the own record may have
    // arrived in between. Without a record the dialog opens all the same.
    if (m_frame.core().hall().users.getUser(m_frame.core().hall().ownUserId, own))
        dialog->setUserName(own.data.str0.text());
    dialog->open(m_frame.createStyle(), &m_frame);
}

void CuCityView::chooseGame(const std::u16string& name)
{
    if (name.find(u".exe") == std::u16string::npos) {
        openMiniGame(name);
        return;
    }
    auto& games = m_frame.core().hall().gameList.games();
    for (CuGameRecord& game : games) {
        // The first record with this client path decides; the ones after it are not checked.
        if (game.clientPath.text() != name)
            continue;
        if (!checkGame(game))
            return;
        const std::u16string& n = game.name.text();
        // For a game whose name has neither word, the check counts for that game alone.
        if (n.find(u"麻将") == std::u16string::npos && n.find(u"电视大赛") == std::u16string::npos)
            return;
        // The mahjong games share one folder: one check serves them all.
        for (CuGameRecord& other : games) {
            const std::u16string& o = other.name.text();
            if (o.find(u"麻将") != std::u16string::npos || o.find(u"电视大赛") != std::u16string::npos)
                other.state = CuGameRecord::UpToDate;
        }
        return;
    }
}

bool CuCityView::checkGame(CuGameRecord& game)
{
    // The updater looks in the process's working directory, so that has to be the install folder
    // whenever a game is checked.
    const std::string install = std::filesystem::current_path().string();
    if (!CuUpdater::checkGame(install, NzFoundation::utf16ToUtf8(game.clientPath.text())))
        return false;
    // Reached on success alone; a failed check leaves the state as it was, and the next choice
    // checks again.
    game.state = CuGameRecord::UpToDate;
    refreshPlayedRooms();
    return true;
}

bool CuCityView::clickFamilyOnMap(const std::u16string& family)
{
    platform::movie::CityMapMovie* map = cityMap();
    if (!map || !m_movie)
        return false;
    // The index serves both kFamilies and the map's quarters, so reordering one without the other
    // would click the wrong quarter.
    for (int q = 0; q < 4; ++q)
        if (family == kFamilies[q]) {
            // Press and release both go to the middle of the quarter: edges at 100 and 300 give
            // 200.
            const platform::gfx::Rect r = map->quarterRect(q);
            m_movie->movieHost().mouse(MsgLButtonDown, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            m_movie->movieHost().mouse(MsgLButtonUp, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return true;
        }
    return false;
}

platform::window::Window* CuCityView::movieWindow() const { return m_movie ? m_movie->getWindow() : nullptr; }

bool CuCityView::clickRoomOnMap(uint32_t roomId)
{
    platform::movie::CityMapMovie* map = cityMap();
    CuGameRecord* game = m_frame.core().hall().gameList.findGameByRoom(roomId);
    if (!map || !game)
        return false;
    // A room that is not in the list now shown needs its family opened first. The row is then
    // looked up again, which finds it if the click has already brought the new list.
    if (map->rowOfRoom(static_cast<int32_t>(roomId)) < 0)
        clickFamilyOnMap(game->family.text());
    const int row = map->rowOfRoom(static_cast<int32_t>(roomId));
    if (row < 0)
        return false;
    // A room further down the list is brought into view with the wheel first.
    const platform::gfx::Rect first = map->rowRect(map->firstRow());
    // A row above the first one shown needs a positive wheel step, one below a negative step: with
    // first row 4, row 1 scrolls up and row 9 down. The limit on turns ends the loop even if the
    // wheel moves nothing.
    for (size_t turns = 0; !map->isRowShown(static_cast<size_t>(row)) && turns < platform::movie::CityMapMovie::kMaxRooms; ++turns) {
        const int32_t delta = static_cast<size_t>(row) < map->firstRow() ? kWheelDelta : -kWheelDelta;
        if (!m_movie->movieHost().wheel(first.left + 10, (first.top + first.bottom) / 2, delta))
            return false;
    }
    // Read after the scrolling, which has moved the row.
    const platform::gfx::Rect r = map->rowRect(static_cast<size_t>(row));
    m_movie->movieHost().mouse(MsgLButtonDown, r.left + 10, (r.top + r.bottom) / 2);
    m_movie->movieHost().mouse(MsgLButtonUp, r.left + 10, (r.top + r.bottom) / 2);
    return true;
}

// ------------------------------------------------------------------ counts and replies

void CuCityView::askCounts()
{
    if (m_roomIds.empty())
        return;
    // One request carries at most kMaxListEntries ids; rooms beyond that are left out of it.
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(m_roomIds.size()), NzMessaging::kMaxListEntries);
    // The replies go to an object of their own, so a refused count is dropped in takeCounts and
    // does not raise the message boxes of cmdCallBack.
    m_frame.core().request().getUserSizeFromLocation(m_roomIds.data(), n, &m_countReplies, kMoveTimeout);
}

bool CuCityView::CountReplies::cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*,
                                           bool timedOut)
{
    if (!timedOut && command)
        m_view.takeCounts(*command);
    return true;
}

void CuCityView::takeCounts(CzCommand& command)
{
    auto* counts = commandAs<CmGetUserSizeFromLocationIdOp>(&command);
    if (!counts)
        return;
    auto& list = m_frame.core().hall().gameList;
    bool changed = false;
    // The count comes with the reply; the second bound keeps the index within the list limit
    // whatever it says.
    for (uint32_t i = 0; i < counts->count && i < NzMessaging::kMaxListEntries; ++i) {
        CuGameRecord* game = list.findGameByRoom(counts->locationIds[i]);
        if (!game)
            continue;
        auto it = game->rooms.find(counts->locationIds[i]);
        // Equal counts are not marked as a change, so a reply without news does not resend the
        // open list.
        if (it != game->rooms.end() && it->second.curNum != counts->values[i]) {
            it->second.curNum = counts->values[i];
            changed = true;
        }
    }
    // The open list shows the new counts.
    if (changed && m_family != u"Square")
        sendRoomList();
}

bool CuCityView::cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*, bool timedOut)
{
    // Nothing is shown on a timeout; WaitTimer takes the wait display off.
    if (timedOut || !command)
        return true;
    CuHallContext& hall = m_frame.core().hall();
    // The own record, the reconnect room and the chat ticket are set before enterRoom, so the room
    // view starts with the new place already known.
    if (auto* moved = commandAs<CmLocationChangeOp>(command)) {
        if (auto* own = dynamic_cast<CuHallUser*>(hall.users.findUser(hall.ownUserId)))
            own->locationId = moved->newLocationId;
        hall.reconnectRoomId = moved->newLocationId;
        hall.roomChatTicket = moved->m_chatTicket;
        callMovie(u"showWaitDlg", CuPrimitiveArg::makeBool(false));
        m_frame.enterRoom(moved->newLocationId);
    } else if (commandAs<CmUserInfoOp>(command)) {
        // The hall's handlers take the record first; showUser then reads the own user from the
        // table again.
        m_frame.core().handlers().handle(*command, 0, false);
        showUser();
    } else if (auto* refused = commandAs<CmThrownMsg>(command)) {
        // The wait ends before any message is shown. Refusals without a text of their own show
        // their number, so an id of 2010 appears as such in the box.
        callMovie(u"showWaitDlg", CuPrimitiveArg::makeBool(false));
        if (refused->m_msgId == CuHallCommandHandlers::ServerUnreachable)
            m_frame.core().handlers().handle(*command, 0, false); // the lost server is told by the hall
        else if (refused->m_msgId == 2005)
            controls::MessageBox::show(this, u"房间人满！", u"");
        else if (refused->m_msgId == 2009)
            controls::MessageBox::show(this, u"您刚才房间的游戏尚未结束，\n退出房间之后无法进入任何房间！", u"");
        else
            controls::MessageBox::show(this, u"服务器返回消息：id（" + u16Number(refused->m_msgId) + u"）", u"");
    }
    return true;
}

void CuCityView::onTimer(uint32_t timerId)
{
    switch (timerId) {
    case CountTimer:
        askCounts();
        break;
    case ShowUserTimer:
        // While the movie is not ready the tick does nothing, and the timer stays on for the next
        // try.
        if (m_ready) {
            killTimer(ShowUserTimer);
            showUser();
        }
        break;
    case WaitTimer:
        // Timers repeat until killed, so this one stops itself at its first tick.
        killTimer(WaitTimer);
        callMovie(u"showWaitDlg", CuPrimitiveArg::makeBool(false));
        break;
    default:
        break;
    }
}

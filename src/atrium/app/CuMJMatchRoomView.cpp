/*
 * Runs the match room page as a movie driven by timers, request replies and the movie's own calls.
 * setLocationObj picks the room, show starts the poll, and a pollTick requests one page of users,
 * whose reply moves m_pageNumber on in takeUserPage. m_passUserIds collects the current pass and
 * replaces m_roomUserIds when a new one starts. Seat requests from enterMatch or sitAtChair come
 * back through cmdCallBack to launchFor, which starts the game client. Leaving goes through
 * LeaveTimer, so the view changes in onTimer and not inside the call that asked for it.
 */
#include "atrium/app/CuMJMatchRoomView.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuPageToken.h"
#include "atrium/app/GameClientStart.h"
#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "atrium/core/CuLobbyCore.h"
#include "atrium/core/LobbyTexts.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/Utf8.h"
#include "foundation/messaging/CzPipeChannel.h"
#include "platform/controls/MessageBox.h"
#include "platform/movie/MatchRoomMovie.h"
#include "platform/movie/MovieHost.h"
#include "platform/web/CommunitySite.h"
#include "platform/web/WebText.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/flash/IuFlashView.h"
#include "toolkit/web/CuShortMsgDlg.h"
#include "foundation/core/LogModules.h"

#include <vector>

using NzFoundation::CzString;
using NzMessaging::CzCommand;
using namespace platform::window;
namespace controls = platform::controls;

namespace {

constexpr NzFoundation::CzLogCategory kMatchLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Lobby, NzFoundation::LogModule::MatchRoom);

constexpr uint32_t kRequestTimeout = 10;
constexpr uint32_t kBulkTimeout = 500;
constexpr uint32_t kLoginDialogId = 216;
constexpr uint32_t kLoginDialogFlag = 2;

// Attribute values of the card: the texts are ours, the nickname is the player's own.
std::u16string attr(const std::u16string& text)
{
    // escapeHtml is given UTF-8, hence the round trip. Unescaped, markup characters in a nickname
    // would be read as part of the XML.
    return NzFoundation::utf8ToUtf16(platform::web::escapeHtml(NzFoundation::utf16ToUtf8(text)));
}

}

CuMJMatchRoomView::CuMJMatchRoomView(CMainFrame& frame) : m_frame(frame) {}

CuMJMatchRoomView::~CuMJMatchRoomView()
{
    // Replies are cut off first; the dialog and the movie, both created on this view, go before
    // its own window.
    m_frame.core().request().removeCallBack(this);
    m_matchLogin.reset();
    if (m_movie)
        m_movie->destroy();
    destroy();
}

bool CuMJMatchRoomView::create()
{
    if (!createChild(m_frame, {0, 0, CMainFrame::kWidth, CMainFrame::kHeight}))
        return false;
    m_movie = createFlexView();
    const CzString movie(kMovie);
    // A movie that fails to load is only logged: create() goes on and returns true, so the view
    // still exists for polling and seats.
    if (!m_movie->create(this, clientRect(), this, &movie))
        NZ_ERROR(kMatchLog, "[Error] CuMJMatchRoomView::OnCreate(); the match room movie did not load\n");
    WindowSystem::setCursor(PointerShape::Wait); // until the view stack shows a view
    m_matchLogin = std::make_unique<CuShortMsgDlg>(CzString(u" "), CzString(), kLoginDialogId, kLoginDialogFlag);
    return true;
}

platform::movie::MatchRoomMovie* CuMJMatchRoomView::movie() const
{
    // Null without a movie view, and also when the host's object is of another type, so callers
    // must check.
    return m_movie ? dynamic_cast<platform::movie::MatchRoomMovie*>(m_movie->movieHost().standIn()) : nullptr;
}

void CuMJMatchRoomView::callMovie(const char16_t* name, const CuArgumentList& args)
{
    if (m_movie)
        m_movie->callFunction(CzString(name), args);
}

intptr_t CuMJMatchRoomView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (msg == MsgWindowPosChanged) {
        if (m_movie && m_movie->getWindow())
            m_movie->getWindow()->setWindowPos(clientRect());
        // Left unhandled so that the message is processed further once the movie fits the new
        // client area.
        handled = false;
        return 0;
    }
    return CuControlView::handleMessage(msg, wParam, lParam, handled);
}

// ------------------------------------------------------------------ the room

int64_t CuMJMatchRoomView::roomIdOf(uint32_t locationId) const
{
    const CgLocationMgr& tree = m_frame.core().hall().locations;
    CgLocationInfo info;
    // Chair to table to room takes three lookups, so four are enough, and the limit also ends the
    // loop should parent links run in a circle. getParentId writes the parent into the local
    // locationId, so the next round looks one level up.
    for (int depth = 0; depth < 4 && tree.getInfo(locationId, info); ++depth) {
        if (info.isKind(u"room"))
            return locationId;
        if (!info.isKind(u"chair") && !info.isKind(u"table"))
            return -1;
        if (!tree.getParentId(locationId, locationId))
            return -1;
    }
    return -1;
}

void CuMJMatchRoomView::setLocationObj(int64_t roomId)
{
    const int64_t room = roomId >= 0 ? roomIdOf(static_cast<uint32_t>(roomId)) : -1;
    // Only a change of room drops the users and counts; setting the same room again keeps the
    // paging position. The reset and the item request below run in both cases.
    if (room != m_roomId) {
        m_roomId = room;
        m_roomUserIds.clear();
        m_passUserIds.clear();
        // Paging starts at page 5, where a reply shorter than kFullPage sends it to page 1; the
        // first pass from the beginning starts on the tick after that.
        m_pageNumber = kFirstPage;
        m_matchCount = m_waitCount = 0;
    }
    reset();
    const uint32_t own = m_frame.core().hall().ownUserId;
    m_frame.core().request().getUserInfo(&own, 1, CmUserInfoOp::Items, 0, nullptr, kRequestTimeout);
}

// Clearing m_shownTitle makes the next tick start from the frame's current title. A view shown
// again would otherwise write back the title it kept from earlier.
void CuMJMatchRoomView::show(uint32_t)
{
    // The room's game client is found by its room when a seat comes.
    m_shownTitle.clear();
    setTimer(PollTimer, kPollMs);
    updateMatchInfo();
}

// LeaveTimer is not touched here, so a leave already asked for still happens.
void CuMJMatchRoomView::hide() { killTimer(PollTimer); }

void CuMJMatchRoomView::reset() { callMovie(u"reset", {}); }

std::u16string CuMJMatchRoomView::stageText(uint32_t stage)
{
    // Between the first and last entries, odd stages name the round the player may play and even
    // ones the round he lost: 3 is the right to round two, 4 the loss in round three. A stage
    // above 9 gives an empty text.
    static const char16_t* const kTexts[] = {
        u"请获取参赛权", u"第一关参赛权", u"第二关被淘汰，请重新获取参赛权", u"第二关参赛权",
        u"第三关被淘汰，请重新获取参赛权", u"第三关参赛权", u"第四关被淘汰，请重新获取参赛权", u"第四关参赛权",
        u"第五关被淘汰，请重新获取参赛权", u"优胜，请兑换奖励"};
    return stage < sizeof kTexts / sizeof kTexts[0] ? kTexts[stage] : u"";
}

std::u16string CuMJMatchRoomView::matchUserXml(const std::u16string& nickname, uint32_t stage,
                                               const std::u16string& coupons, const std::u16string& wealth)
{
    auto element = [](const char16_t* name, const std::u16string& label, const std::u16string& value) {
        return u"<" + std::u16string(name) + u" name=\"" + attr(label) + u"\" value=\"" + attr(value) + u"\" />";
    };
    return u"<match_user>" + element(u"nickName", u"", nickname) + element(u"matchEquipmentId", u"", u16Number(stage))
        + element(u"empiricalValue", u"ZR券：", coupons) + element(u"wealth", u"筹码：", wealth)
        + element(u"match_state", u"", stageText(stage)) + u"</match_user>";
}

void CuMJMatchRoomView::updateMatchInfo()
{
    CuHallContext& hall = m_frame.core().hall();
    CgUser own;
    hall.users.getUser(hall.ownUserId, own); // absent: an empty record
    const std::u16string wealth = formatWealthText(own.data.goldCredit, false, false).text();
    // word3 is the high half and word2 the low one: 1 and 5 give 4294967301. The cast comes before
    // the shift because shifting a 32-bit value by 32 is undefined.
    const int64_t couponAmount = static_cast<int64_t>((uint64_t(own.data.word3) << 32) | own.data.word2);
    const std::u16string coupons = formatWealthText(couponAmount, false, false).text();
    callMovie(u"setData", {CuPrimitiveArg::makeString(CzString(
                              matchUserXml(own.data.nickname.text(), hall.matchStage, coupons, wealth)))});
    const std::string info = "/matchroom/room_info/matchroom_info_" + std::to_string(hall.reconnectRoomId) + ".xml";
    callMovie(u"setURL", {CuPrimitiveArg::makeString(CzString(platform::web::communityUrl(info).c_str()))});
}

// ------------------------------------------------------------------ the movie's actions

void CuMJMatchRoomView::onCreationComplete(IuFlashView*, const CuArgumentList&) { updateMatchInfo(); }

void CuMJMatchRoomView::onCall(IuFlashView*, const CzString& name, const CuArgumentList&)
{
    const std::u16string& n = name.text();
    if (n == u"onExit")
        quitGame();
    else if (n == u"onEnterMatch")
        enterMatch();
    else if (n == u"onSetingMatch")
        openMatchLogin();
}

void CuMJMatchRoomView::enterMatch()
{
    if (m_roomId < 0)
        return;
    const uint32_t room = static_cast<uint32_t>(m_roomId);
    // An id below kIdsPerRoom is a plain room number and becomes the id of the room's first chair.
    // With the 10000 ids per room that the header gives, room 301 asks for 301 * 10000 + 1 =
    // 3010001.
    m_frame.core().request().locationChange(room >= CgLocationMgr::kIdsPerRoom ? room : room * CgLocationMgr::kIdsPerRoom + 1,
                                            this, kRequestTimeout);
}

bool CuMJMatchRoomView::sitAtChair(uint32_t locationId)
{
    CgLocationInfo info;
    if (!m_frame.core().hall().locations.getInfo(locationId, info))
        return true;
    if (!info.isKind(u"chair"))
        return false;
    if (locationId < CgLocationMgr::kIdsPerRoom)
        locationId = locationId * CgLocationMgr::kIdsPerRoom + 1;
    m_frame.core().request().locationChange(locationId, this, kRequestTimeout);
    return true;
}

void CuMJMatchRoomView::openMatchLogin()
{
    if (!m_matchLogin || m_matchLogin->isAlive())
        return; // open already: left as it is
    // The hall supplies both credentials for the token: CuLoginView stored the login name in str0
    // and the typed password in loginPassword.
    CuHallContext& hall = m_frame.core().hall();
    CgUser own;
    hall.users.getUser(hall.ownUserId, own);
    // The page learns who the player is from a single-use token, never from his password.
    const std::string token = CuPageToken::fetch(platform::web::communityHost(), platform::web::communityPort(),
                                                 own.data.str0, hall.loginPassword);
    const std::string url = CuPageToken::pageUrl(
        std::string(kMatchLoginPath) + "?seq=1&domain=" + std::to_string(hall.loginDomain), token);
    m_matchLogin->setPage(CzString(url.c_str()), {0, 0, kLoginPageWidth, kLoginPageHeight});
    m_matchLogin->setTitle(CzString(u"获取参赛权"));
    if (m_matchLogin->Create(this, m_frame.createStyle()))
        m_matchLogin->showWindow(ShowState::Normal);
}

bool CuMJMatchRoomView::noGameClientAlive() const { return !m_frame.core().game().isAlive(); }

bool CuMJMatchRoomView::quitGame()
{
    const GameProcessInfo& game = m_frame.core().game();
    // The pipe handles are used only while the game process lives; with no game running the view
    // leaves all the same.
    if (game.isAlive()) {
        NzMessaging::CzPipeChannel pipe(game.lobbyRead, game.lobbyWrite);
        m_frame.core().request().quitGame(pipe);
    }
    m_returnViewId = IuMainFrm::CityView;
    setTimer(LeaveTimer, kLeaveMs);
    return true;
}

// ------------------------------------------------------------------ the poll

void CuMJMatchRoomView::onTimer(uint32_t timerId)
{
    if (timerId == PollTimer) {
        pollTick();
    } else if (timerId == LeaveTimer) {
        // Killing the timer on its first tick makes it a one-shot. The poll ends here too, before
        // another view is shown.
        killTimer(LeaveTimer);
        killTimer(PollTimer);
        m_frame.showView(m_returnViewId);
    }
}

void CuMJMatchRoomView::pollTick()
{
    CuHallContext& hall = m_frame.core().hall();
    CuRequest& request = m_frame.core().request();
    const uint32_t own = hall.ownUserId;
    request.getUserInfo(&own, 1, CmUserInfoOp::Wealth | CmUserInfoOp::Items, 0, nullptr, kRequestTimeout);
    if (m_roomId >= 0)
        request.getUserIdsFormOneLocations(static_cast<uint32_t>(m_roomId), m_pageNumber, this, kRequestTimeout);
    // The swap follows the request, whose reply comes later and fills the new pass. With 450 users
    // the replies hold 200, 200 and 50 ids, so m_pageNumber goes 1, 2, 3 and back to 1, and the
    // next swap puts all 450 into m_roomUserIds.
    if (m_pageNumber == 1) {
        // A new paging pass: the last full pass is the room's users.
        m_roomUserIds.swap(m_passUserIds);
        m_passUserIds.clear();
    }
    if (!m_roomUserIds.empty()) {
        // The request takes a pointer to consecutive ids, which a set cannot give, hence the copy.
        // It is sent in pieces of at most kMaxListEntries, the last one shorter.
        const std::vector<uint32_t> ids(m_roomUserIds.begin(), m_roomUserIds.end());
        for (size_t at = 0; at < ids.size(); at += NzMessaging::kMaxListEntries) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(ids.size() - at, NzMessaging::kMaxListEntries));
            request.getUserInfo(ids.data() + at, n, CmUserInfoOp::Group16, 0, nullptr, kBulkTimeout);
        }
    }
    countUsers();
    // The title written last is passed in again, so its old counts are replaced rather than
    // followed by new ones.
    m_shownTitle = titleWithCounts(m_shownTitle.empty() ? m_frame.title() : m_shownTitle, m_matchCount, m_waitCount);
    m_frame.setTitle(NzFoundation::utf16ToUtf8(m_shownTitle));
}

// Recounts from zero over m_roomUserIds; an id without a CuHallUser record counts nowhere. Ten
// users in the match are shown as 10 - 10 % 4 = 8, while the waiting count is not rounded.
void CuMJMatchRoomView::countUsers()
{
    CuHallUserMgr& users = m_frame.core().hall().users;
    m_matchCount = m_waitCount = 0;
    for (uint32_t id : m_roomUserIds) {
        auto* user = dynamic_cast<CuHallUser*>(users.findUser(id));
        if (!user)
            continue;
        if (user->userState == CuHallUser::InMatch || user->userState == CuHallUser::WaitingInMatch)
            ++m_matchCount;
        else if (user->userState == CuHallUser::Waiting)
            ++m_waitCount;
    }
    // Matches are played four at a table.
    m_matchCount -= m_matchCount % 4;
}

std::u16string CuMJMatchRoomView::titleWithCounts(const std::u16string& title, uint32_t matchCount, uint32_t waitCount)
{
    std::u16string out = title;
    // In "Hall > Room > 比赛8人，等待3人" the part from the last separator holds both words and is cut.
    // "Hall > Room" has no such part and stays whole.
    const size_t cut = out.rfind(u" > ");
    if (cut != std::u16string::npos) {
        const std::u16string tail = out.substr(cut);
        if (tail.find(u"比赛") != std::u16string::npos && tail.find(u"等待") != std::u16string::npos)
            out.resize(cut);
    }
    return out + u" > 比赛" + u16Number(matchCount) + u"人，等待" + u16Number(waitCount) + u"人";
}

void CuMJMatchRoomView::takeUserPage(CzCommand& command)
{
    auto& page = static_cast<CmGetUserIdsFormOneLocationsOp&>(command);
    CuHallUserMgr& users = m_frame.core().hall().users;
    const uint32_t n = std::min(page.count, NzMessaging::kMaxListEntries);
    for (uint32_t i = 0; i < n; ++i) {
        // Ids go into both sets: new arrivals count at once, while users who left drop out only
        // when a pass without them is swapped in.
        m_roomUserIds.insert(page.userIds[i]);
        m_passUserIds.insert(page.userIds[i]);
        addHallUser(users, page.userIds[i], CgUserData()); // an existing user stays
    }
    // A full page means another may follow; a shorter one, even an empty one, ends the pass.
    // Exactly 200 users therefore cost one more request, for page 2.
    m_pageNumber = page.count >= kFullPage ? m_pageNumber + 1 : 1;
}

// ------------------------------------------------------------------ replies

bool CuMJMatchRoomView::cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*, bool timedOut)
{
    if (timedOut)
        return true; // the next tick asks again
    if (!command)
        return false;
    if (auto* seat = commandAs<CmSrvInfo>(command)) {
        launchFor(seat->chairId, seat->m_srvAddress, seat->srvPort, seat->m_ticket);
    } else if (commandAs<CmThrownMsg>(command)) {
        // The movie is reset when a request is refused; the message itself is left to the core's
        // handlers.
        reset();
        m_frame.core().handlers().handle(*command, m_frame.core().hall().ownUserId, false);
    } else if (commandAs<CmGetUserIdsFormOneLocationsOp>(command)) {
        takeUserPage(*command);
    }
    return true;
}

void CuMJMatchRoomView::launchFor(uint32_t chairId, uint32_t serverAddress, uint16_t port, const CzString& ticket)
{
    CuHallContext& hall = m_frame.core().hall();
    if (auto* own = dynamic_cast<CuHallUser*>(hall.users.findUser(hall.ownUserId)))
        own->locationId = chairId;
    // The seat within its table, as the game client lays out its table.
    uint32_t table = 0;
    // 255 means the seat was not found, so the index stops below it. For a table with children A,
    // B, C and D, chair C gives seat 2.
    uint8_t seat = 255;
    std::vector<uint32_t> chairs(16);
    if (hall.locations.getParentId(chairId, table)) {
        const int n = hall.locations.getChildIds(table, chairs.data(), chairs.size());
        for (int i = 0; i < n && i < 255; ++i)
            if (chairs[static_cast<size_t>(i)] == chairId)
                seat = static_cast<uint8_t>(i);
    }
    // Without a room no start is tried, and m_gameStarted ends up false just as after a failed
    // start.
    m_gameStarted = m_roomId >= 0
        && startGameClientFor(m_frame, static_cast<uint32_t>(m_roomId), chairId, seat, serverAddress, port, ticket);
    if (!m_gameStarted)
        NZ_ERROR(kMatchLog, "[Error] CuMJMatchRoomView::cmdCallBack(); the game client could not be started\n");
}

/*
 * Lays a room's tables out as a grid of labels and chair buttons read from the location tree, and
 * turns a press on a chair into a request for that seat. One request is out at a time:
 * sitAtChair() notes the chair and cmdCallBack() clears the note whatever the outcome. An answer
 * carrying a game server moves the player's own mark and starts the game client, while a plain
 * move answer only moves the mark. m_chairs and m_chairButtons run in parallel, so an index means
 * the same chair in both.
 */
#include "atrium/app/CuRoomView.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/GameClientPath.h"
#include "atrium/commands/LobbyCommands.h"
#include "atrium/core/CuLobbyCore.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/Utf8.h"
#include "platform/controls/MessageBox.h"

using NzFoundation::CzString;
using NzMessaging::CzCommand;
using namespace platform::window;
namespace controls = platform::controls;

namespace {

constexpr int32_t kCellWidth = 84;
constexpr int32_t kCellHeight = 76;
constexpr int32_t kGridTop = 40;

std::u16string number(uint32_t n)
{
    const std::string s = std::to_string(n);
    // The digits are plain ASCII, so widening each char gives the right UTF-16 unit.
    return std::u16string(s.begin(), s.end());
}

}

CuRoomView::~CuRoomView()
{
    // The request table may still hold this object as a callback, so it is taken out before the
    // window goes. The frame has to outlive the view for this.
    m_frame.core().request().removeCallBack(this);
    destroy();
}

bool CuRoomView::create()
{
    if (!createChild(m_frame, {0, 0, CMainFrame::kWidth, CMainFrame::kHeight}))
        return false;
    return m_status.create(*this, {12, 10, 900, 32}, 100);
}

std::u16string CuRoomView::roomName() const
{
    CgLocationInfo info;
    if (m_roomId && m_frame.core().hall().locations.getInfo(m_roomId, info))
        return info.name.text();
    return std::u16string();
}

void CuRoomView::clearTables()
{
    m_chairButtons.clear();
    m_tableLabels.clear();
    m_chairs.clear();
}

void CuRoomView::setRoom(uint32_t roomId)
{
    // A room that gave no chairs is built again on the next call, so setRoom() can be repeated
    // once the tree has its children.
    if (roomId == m_roomId && !m_chairs.empty())
        return;
    clearTables();
    m_roomId = roomId;
    const CgLocationMgr& tree = m_frame.core().hall().locations;
    const int tables = tree.getChildCount(roomId);
    for (int t = 0; t < tables && static_cast<size_t>(t) < kMaxTables; ++t) {
        const int64_t tableId = tree.getChildIdAt(roomId, static_cast<size_t>(t));
        if (tableId <= 0)
            continue;
        // Twelve tables fill a row: t = 13 lands in column 1 of row 1, at x = 12 + 84 = 96 and y =
        // 40 + 76 = 116. A table skipped for its id leaves its cell and its number unused, because
        // both come from t.
        const int32_t x = 12 + (t % kColumns) * kCellWidth;
        const int32_t y = kGridTop + (t / kColumns) * kCellHeight;
        auto label = std::make_unique<controls::StaticText>();
        label->create(*this, {x, y, x + kCellWidth - 4, y + 20}, 200 + static_cast<uint32_t>(t));
        label->setText(number(static_cast<uint32_t>(t + 1)) + u"号桌");
        m_tableLabels.push_back(std::move(label));
        const int seats = tree.getChildCount(static_cast<uint32_t>(tableId));
        for (int s = 0; s < seats && s < 8; ++s) {
            const int64_t chairId = tree.getChildIdAt(static_cast<uint32_t>(tableId), static_cast<size_t>(s));
            if (chairId <= 0)
                continue;
            // Four chairs to a line and two lines at most: s = 5 gives cx = x + 20 and cy = y +
            // 48, and the button ends at y + 68, inside the 76 pixel cell.
            const int32_t cx = x + (s % 4) * 20;
            const int32_t cy = y + 24 + (s / 4) * 24;
            auto button = std::make_unique<controls::PushButton>();
            // The id is taken from the count before the push, so it equals kFirstChairButton plus
            // the chair's index in m_chairs, with no gap for skipped chairs.
            button->create(*this, {cx, cy, cx + 18, cy + 20},
                           kFirstChairButton + static_cast<uint32_t>(m_chairButtons.size()));
            m_chairButtons.push_back(std::move(button));
            m_chairs.push_back({static_cast<uint32_t>(chairId), static_cast<uint32_t>(tableId), static_cast<uint8_t>(s)});
        }
    }
    updateChairTexts();
    m_status.setText(roomName() + u"：点击空椅子入座");
    invalidate();
}

void CuRoomView::updateChairTexts()
{
    for (size_t i = 0; i < m_chairs.size(); ++i)
        m_chairButtons[i]->setText(m_chairs[i].id == m_ownChair ? u"我" : number(m_chairs[i].seat + 1u));
}

void CuRoomView::onUserLocationChanged(uint32_t chairId)
{
    m_ownChair = chairId;
    updateChairTexts();
}

bool CuRoomView::sitAtChair(uint32_t chairId)
{
    if (m_pendingChair)
        return false;
    bool inRoom = false;
    for (const Chair& c : m_chairs)
        inRoom = inRoom || c.id == chairId;
    if (!inRoom || !m_frame.core().request().locationChange(chairId, this, 10))
        return false;
    // Noted only after the request was accepted, so a failed send does not block the next press.
    m_pendingChair = chairId;
    return true;
}

void CuRoomView::launchFor(uint32_t chairId, uint32_t serverAddress, uint16_t port, const CzString& ticket)
{
    CuHallContext& hall = m_frame.core().hall();
    CuGameRecord* game = hall.gameList.findGameByRoom(m_roomId);
    const std::string program =
        game ? findGameClient(NzFoundation::utf16ToUtf8(game->clientPath.text()), m_frame.programFolder()) : std::string();
    // The answer names the chair by id; its index at the table is looked up among the chairs on
    // show.
    uint8_t seat = 0;
    for (const Chair& c : m_chairs)
        if (c.id == chairId)
            seat = c.seat;
    CgUser own;
    std::string loginName;
    if (hall.users.getUser(hall.ownUserId, own))
        loginName = NzFoundation::utf16ToUtf8(own.data.str0.text());
    const std::string launch = NzFoundation::utf16ToUtf8(hall.getParam(u"", u"").text());
    // An empty program path, from a room without a game record for instance, stops here before
    // launchGame() and ends in the message below.
    m_gameStarted = !program.empty()
        && m_frame.core().launchGame(program, gameClientParameter(loginName, launch), serverAddress, port, chairId, seat,
                                     ticket);
    if (!m_gameStarted)
        controls::MessageBox::show(&m_frame, u"游戏程序无法启动，请检查游戏是否已安装", u"");
}

bool CuRoomView::cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*, bool timedOut)
{
    const uint32_t chair = m_pendingChair;
    // Cleared before any branch, so a timeout or a refusal leaves the player free to ask for
    // another chair.
    m_pendingChair = 0;
    if (timedOut || !chair)
        return true;
    if (auto* seat = commandAs<CmSrvInfo>(command)) {
        onUserLocationChanged(seat->chairId);
        launchFor(seat->chairId, seat->m_srvAddress, seat->srvPort, seat->m_ticket);
    } else if (auto* moved = commandAs<CmLocationChangeOp>(command)) {
        onUserLocationChanged(moved->newLocationId);
    } else if (auto* refused = commandAs<CmThrownMsg>(command)) {
        // A lost game server is told by the hall's handlers; any other refusal on the status line.
        m_frame.core().handlers().handle(*command, 0, false);
        if (refused->m_msgId != CuHallCommandHandlers::ServerUnreachable)
            m_status.setText(u"这个座位不能入座（" + number(refused->m_msgId) + u"），请选择其他座位");
    }
    return true;
}

void CuRoomView::onButton(uint32_t controlId)
{
    // The first test keeps the subtraction from wrapping for smaller ids such as kBackButton; id
    // 1003 picks m_chairs[3].
    if (controlId >= kFirstChairButton && controlId - kFirstChairButton < m_chairs.size())
        sitAtChair(m_chairs[controlId - kFirstChairButton].id);
}

#include "atrium/app/CuCityView.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "atrium/core/CuLobbyCore.h"
#include "foundation/commands/CommonCommands.h"

#include <algorithm>

using NzMessaging::CzCommand;
using namespace platform::window;
namespace controls = platform::controls;

namespace {

constexpr int32_t kRowHeight = 44;
constexpr int32_t kTop = 70;
constexpr int32_t kButtonWidth = 170;

}

CuCityView::~CuCityView()
{
    m_frame.core().request().removeCallBack(this);
    m_frame.core().request().removeCallBack(&m_countReplies);
    destroy();
}

bool CuCityView::create()
{
    if (!createChild(m_frame, {0, 0, CMainFrame::kWidth, CMainFrame::kHeight}))
        return false;
    if (!m_systemLine.create(*this, {20, 20, 1000, 44}, 100))
        return false;
    buildButtons();
    return true;
}

void CuCityView::buildButtons()
{
    const auto& games = m_frame.core().hall().gameList.games();
    int32_t y = kTop;
    uint32_t n = 0;
    for (const CuGameRecord& game : games) {
        auto label = std::make_unique<controls::StaticText>();
        label->create(*this, {20, y + 6, 130, y + 30}, 200 + static_cast<uint32_t>(m_labels.size()));
        label->setText(game.name.text());
        m_labels.push_back(std::move(label));
        int32_t x = 140;
        for (const auto& [roomId, room] : game.rooms) {
            auto button = std::make_unique<controls::PushButton>();
            button->create(*this, {x, y, x + kButtonWidth - 10, y + 32}, kFirstRoomButton + n++);
            m_roomButtons.push_back(std::move(button));
            m_roomIds.push_back(roomId);
            m_roomButtons.back()->setText(roomText(roomId));
            x += kButtonWidth;
        }
        y += kRowHeight;
    }
}

controls::PushButton* CuCityView::roomButton(uint32_t roomId)
{
    for (size_t i = 0; i < m_roomIds.size(); ++i)
        if (m_roomIds[i] == roomId)
            return m_roomButtons[i].get();
    return nullptr;
}

std::u16string CuCityView::roomText(uint32_t roomId) const
{
    auto& list = m_frame.core().hall().gameList;
    CuGameRecord* game = list.findGameByRoom(roomId);
    const CuRoomConfig* room = game ? CuGameList::roomConfig(*game, roomId) : nullptr;
    if (!room)
        return std::u16string();
    CgLocationInfo info;
    std::u16string name = room->name.text();
    if (name.empty() && m_frame.core().hall().locations.getInfo(roomId, info))
        name = info.name.text();
    const std::string count = std::to_string(room->curNum);
    return name + u" (" + std::u16string(count.begin(), count.end()) + u"人)";
}

void CuCityView::show(uint32_t)
{
    askCounts();
    setTimer(kCountTimer, kCountIntervalMs);
}

void CuCityView::hide() { killTimer(kCountTimer); }

void CuCityView::askCounts()
{
    if (m_roomIds.empty())
        return;
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(m_roomIds.size()), NzMessaging::kMaxListEntries);
    m_frame.core().request().getUserSizeFromLocation(m_roomIds.data(), n, &m_countReplies, 10);
}

void CuCityView::setSystemMessage(const std::u16string& text) { m_systemLine.setText(text); }

bool CuCityView::enterRoom(uint32_t roomId)
{
    if (m_pendingRoom || std::find(m_roomIds.begin(), m_roomIds.end(), roomId) == m_roomIds.end())
        return false;
    if (!m_frame.core().request().locationChange(roomId, this, 10))
        return false;
    m_pendingRoom = roomId;
    return true;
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
    for (uint32_t i = 0; i < counts->count && i < NzMessaging::kMaxListEntries; ++i) {
        const uint32_t roomId = counts->locationIds[i];
        if (CuGameRecord* game = list.findGameByRoom(roomId)) {
            auto it = game->rooms.find(roomId);
            if (it != game->rooms.end())
                it->second.curNum = counts->values[i];
        }
        for (size_t b = 0; b < m_roomIds.size(); ++b)
            if (m_roomIds[b] == roomId)
                m_roomButtons[b]->setText(roomText(roomId));
    }
}

bool CuCityView::cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*, bool timedOut)
{
    if (!m_pendingRoom)
        return true;
    const uint32_t room = m_pendingRoom;
    m_pendingRoom = 0;
    if (timedOut)
        return true;
    if (commandAs<CmLocationChangeOp>(command)) {
        m_frame.enterRoom(room);
    } else if (commandAs<CmThrownMsg>(command)) {
        // The refusal's own message (a full room, a lost server) comes from the hall's handlers.
        m_frame.core().handlers().handle(*command, 0, false);
    }
    return true;
}

void CuCityView::onTimer(uint32_t timerId)
{
    if (timerId == kCountTimer)
        askCounts();
}

void CuCityView::onButton(uint32_t controlId)
{
    if (controlId >= kFirstRoomButton && controlId - kFirstRoomButton < m_roomIds.size())
        enterRoom(m_roomIds[controlId - kFirstRoomButton]);
}

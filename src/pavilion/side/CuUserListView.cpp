/*
 * Keeps a list control in step with the table's four seats by polling. start stores the context
 * and arms the timer, handleMessage turns each tick into refresh, and refresh compares the seats
 * with those of the previous tick, kept in m_seatIds, before showUser fills the rows. The user id
 * stored as item data ties a row to its player, so a row is found again wherever it stands. The
 * context is held by pointer and must stay alive until clear.
 */
#include "pavilion/side/CuUserListView.h"

#include "pavilion/game/CuMJGameContext.h"

#include "foundation/core/TextUtils.h"
#include "foundation/core/Utf8.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>
#include <string>

using namespace platform::window;

bool CuUserListView::create(Window& parent, const WindowRect& rect, uint32_t style)
{
    if (!createChild(parent, rect, style))
        return false;
    const WindowRect client = clientRect();
    m_list.create(*this, {0, 0, client.width(), client.height()}, kListId);
    m_list.setGridLines(true);
    m_list.insertColumn(ColumnMark, u"", 20);
    m_list.insertColumn(ColumnName, u"用户昵称", 80);
    m_list.insertColumn(ColumnGold, u"金币", 80);
    m_list.insertColumn(ColumnLevel, u"级别", 45);
    return true;
}

void CuUserListView::start(CuMJGameContext& context)
{
    killTimer(kRefreshTimer);
    m_seatIds.fill(0);
    m_list.deleteAllItems();
    m_context = &context;
    m_ownId = context.ownUserId;
    // The list stays empty until the first tick a second later, unless refresh is called before
    // that.
    setTimer(kRefreshTimer, kRefreshMs);
}

void CuUserListView::clear()
{
    killTimer(kRefreshTimer);
    m_seatIds.fill(0);
    m_list.deleteAllItems();
    m_context = nullptr;
}

void CuUserListView::refresh()
{
    if (!m_context)
        return;
    const std::array<uint32_t, 4> seats = m_context->seatUserIds;
    m_ownId = m_context->ownUserId;
    // Only ids that left all four seats lose their row: from {5, 7, 0, 9} to {5, 8, 0, 9} the row
    // of 7 goes, while a mere change of seat keeps it.
    for (uint32_t id : m_seatIds) {
        if (id == 0 || std::find(seats.begin(), seats.end(), id) != seats.end())
            continue;
        int32_t row = m_list.findItemByData(id);
        if (row >= 0)
            m_list.deleteItem(row);
    }
    for (uint32_t id : seats)
        if (id != 0)
            showUser(id, id == m_ownId);
    m_seatIds = seats;
}

void CuUserListView::showUser(uint32_t userId, bool own)
{
    CgUserData record;
    if (!m_context->playerMgr.getUserInfo(userId, record) || record.nickname.empty())
        return;
    int32_t row = m_list.findItemByData(userId);
    // The own row goes in at 0 whenever its record arrives and the others are appended, so a late
    // own record still lands on top.
    if (row < 0)
        row = m_list.insertItem(own ? 0 : m_list.itemCount(), u"", userId);
    m_list.setItemText(row, ColumnName, record.nickname.text());
    m_list.setItemText(row, ColumnGold, NzFoundation::formatThousands(record.goldCredit).text());
    m_list.setItemText(row, ColumnLevel, NzFoundation::utf8ToUtf16(std::to_string(record.empiricalValue)));
}

intptr_t CuUserListView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case MsgTimer:
        if (wParam == kRefreshTimer) {
            refresh();
            handled = true;
        }
        return 0;
    case MsgWindowPosChanged: {
        const WindowRect client = clientRect();
        if (m_list.isAlive())
            m_list.moveWindow({0, 0, client.width(), client.height()});
        return 0;
    }
    default:
        return Window::handleMessage(msg, wParam, lParam, handled);
    }
}

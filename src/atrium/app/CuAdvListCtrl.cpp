/*
 * Fills, pins and colours the rows of a sortable user list. Cell texts are copied from the user
 * table when fillRow runs, so a changed record shows after the next fill. The user id stored as
 * row data links a row back to its user; pinOwnRow and recolor both depend on it. setContext has
 * to come before fillRow, and recolor after pinOwnRow, because it takes row 0 for the own row.
 */
#include "atrium/app/CuAdvListCtrl.h"

#include "atrium/core/CuBuddyList.h"
#include "atrium/core/CuHallUser.h"
#include "atrium/core/LobbyTexts.h"
#include "foundation/users/UserLevel.h"

using namespace platform::controls;

namespace {
std::u16string decimal(uint64_t n)
{
    // Decimal digits are plain ASCII, so widening byte by byte gives valid UTF-16.
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}
}

bool userStateText(CgUserMgr& users, uint32_t userId, std::u16string& out)
{
    // An unknown id and a record of another class both end as null here.
    auto* user = dynamic_cast<CuHallUser*>(users.findUser(userId));
    if (!user)
        return false;
    switch (user->userState) {
    case CuHallUser::Online: out = u"在线"; break;
    case CuHallUser::Waiting:
    case CuHallUser::WaitingInMatch: out = u"等待"; break;
    case CuHallUser::Playing: out = u"对战"; break;
    case CuHallUser::InMatch: out = u"比赛"; break;
    case CuHallUser::Offline: out = u"离线"; break;
    default: out = u"未知"; break;
    }
    return true;
}

bool CuAdvListCtrl::create(platform::window::Window& parent, const platform::window::WindowRect& rect, uint32_t controlId)
{
    if (!CSortListViewCtrl::create(parent, rect, controlId))
        return false;
    setGridLines(true);
    setRowBackgrounds(kEvenRow, kOddRow);
    insertColumn(ColId, u"", 0);
    insertColumn(ColNick, u"昵称", 90, SortKind::Text);
    insertColumn(ColWealth, u"筹码", 84, SortKind::Number);
    insertColumn(ColLevel, u"等级", 55, SortKind::Number);
    insertColumn(ColState, u"状态", 41, SortKind::Text);
    // The place column comes last, so the other column numbers are the same in both tabs.
    if (!m_playersTab)
        insertColumn(ColPlace, u"位置", 200);
    return true;
}

void CuAdvListCtrl::setFont(int32_t tenthsOfPoint, const std::u16string& face)
{
    constexpr int32_t kDotsPerInch = 96;
    // A point is 1/72 inch, hence 720 for tenths: 90 gives 96 * 90 / 720 = 12 dots, and 100 gives
    // 13, rounded down.
    CSortListViewCtrl::setFont({face.substr(0, 32), kDotsPerInch * tenthsOfPoint / 720});
}

bool CuAdvListCtrl::initToolTip()
{
    if (!m_tip.create(*this))
        return false;
    m_tip.activate(false);
    m_tip.setMaxWidth(kTipWidth);
    m_tip.setAutoPop(kTipAutoPopMs);
    return true;
}

void CuAdvListCtrl::tipForRowAt(int32_t x, int32_t y)
{
    const int32_t row = rowAt(x, y);
    // Forgetting the row lets the tip come back when the cursor returns to the same one.
    if (row < 0) {
        m_lastTipRow = -1;
        m_tip.activate(false);
        return;
    }
    // Without this, each small move within a row would switch the tip off and on.
    if (row == m_lastTipRow)
        return;
    m_tip.activate(false);
    m_lastTipRow = row;
    m_tip.setTipText(u"[" + itemText(row, ColNick, 99) + u"] " + itemText(row, ColPlace, 99));
    m_tip.activate(true);
}

intptr_t CuAdvListCtrl::controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    // The tip is filled before the move is relayed to it, so it shows the row now under the cursor.
    if (msg == platform::window::MsgMouseMove && !m_playersTab && m_tip.isAlive()) {
        tipForRowAt(platform::window::pointX(lParam), platform::window::pointY(lParam));
        m_tip.relayEvent(*this, msg, lParam);
    }
    return CSortListViewCtrl::controlMessage(msg, wParam, lParam, handled);
}

bool CuAdvListCtrl::fillRow(int32_t row, uint32_t userId, const std::u16string& place)
{
    CgUser user;
    // An unknown user leaves the row's old texts untouched.
    if (!m_users || !m_users->getUser(userId, user))
        return false;
    setItemData(row, userId);
    setItemText(row, ColNick, user.data.nickname.text());
    setItemText(row, ColWealth, formatWealthText(static_cast<int64_t>(user.data.goldCredit), false, false).text());
    setItemText(row, ColLevel, decimal(calcUserLevel(user.data.empiricalValue)));
    std::u16string state;
    userStateText(*m_users, userId, state);
    setItemText(row, ColState, state);
    if (!m_playersTab)
        setItemText(row, ColPlace, place);
    return true;
}

void CuAdvListCtrl::pinOwnRow()
{
    if (!m_playersTab)
        return;
    // The old row goes first; after the insert two rows would carry the own id and the search
    // could hit the new one.
    if (const int32_t at = findItemByData(m_ownUserId); at >= 0)
        deleteItem(at);
    insertItem(0, u"", m_ownUserId);
    if (!fillRow(0, m_ownUserId))
        for (int32_t c = ColNick; c <= ColState; ++c)
            setItemText(0, c, c == ColWealth || c == ColLevel ? u"0" : u"");
}

void CuAdvListCtrl::recolor()
{
    // Later tests overwrite earlier ones: staff wins over friend, and friend over own.
    for (int32_t row = 0; row < itemCount(); ++row) {
        uint32_t color = kDefaultTextColor;
        if (m_playersTab) {
            if (row == 0)
                color = kOwnColor;
            if (m_friends && m_friends->contains(static_cast<uint32_t>(itemData(row))))
                color = kFriendColor;
        }
        // Staff names start within the first four characters; lobbyd keeps them from players.
        const std::u16string nick = nickAt(row);
        // A match at index 3 still colours the row, one at index 4 does not.
        const size_t at = nick.find(u"网管");
        if (at != std::u16string::npos && at < 4)
            color = kStaffColor;
        setItemTextColor(row, color);
    }
}

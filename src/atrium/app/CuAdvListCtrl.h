#pragma once
// One tab of the room's user list: a report list whose rows carry user ids
// (column 1 the nickname). It colours its rows: in the players tab the own
// row (always row 0) blue and friends purple; in both tabs staff names (the
// ones lobbyd reserves, "网管") red; rows alternate white and light grey.
// A header press sorts by the column; the players tab then puts the own row
// back on top. In the friends tab a tool tip tells the friend under the
// cursor and where he is: "[nick] place".
//
// UI thread only.

#include "platform/controls/CSortListViewCtrl.h"
#include "platform/controls/ToolTip.h"

#include <cstdint>
#include <string>

class CuBuddyList;
class CgUserMgr;

// The state text of a user of the table (group 16): 1 "在线", 2 and 5 "等待",
// 3 "对战", 4 "比赛", 6 "离线", anything else "未知". False, with the text
// unchanged, when the table does not hold the user.
bool userStateText(CgUserMgr& users, uint32_t userId, std::u16string& out);

class CuAdvListCtrl : public platform::controls::CSortListViewCtrl {
public:
    enum Column : int32_t { ColId = 0, ColNick = 1, ColWealth = 2, ColLevel = 3, ColState = 4, ColPlace = 5 };
    static constexpr uint32_t kOwnColor = 0xFF0000FF;    // blue
    static constexpr uint32_t kFriendColor = 0xFFA60086; // purple
    static constexpr uint32_t kStaffColor = 0xFFFF0000;  // red
    static constexpr uint32_t kEvenRow = 0xFFFFFFFF, kOddRow = 0xFFE6E6E6;
    static constexpr size_t kNickUnits = 19;

    explicit CuAdvListCtrl(bool playersTab) : m_playersTab(playersTab) {}

    // Makes the columns (the friends tab has the place column too).
    bool create(platform::window::Window& parent, const platform::window::WindowRect& rect, uint32_t controlId);
    void setContext(CgUserMgr* users, const CuBuddyList* friends, uint32_t ownUserId)
    {
        m_users = users;
        m_friends = friends;
        m_ownUserId = ownUserId;
    }
    bool isPlayersTab() const { return m_playersTab; }
    static constexpr int32_t kTipWidth = 260;
    static constexpr uint32_t kTipAutoPopMs = 10000;
    // The list's font: the face (at most 32 characters kept) and the height
    // in tenths of a point, for a screen of 96 dots an inch.
    void setFont(int32_t tenthsOfPoint, const std::u16string& face);
    // The friends tab's tool tip (made inactive; the rows under the cursor fill it).
    bool initToolTip();
    const platform::controls::ToolTip& tip() const { return m_tip; }
    int32_t lastTipRow() const { return m_lastTipRow; }

    // Columns 1 to 4 (and the place) of a user's row from his record; false when unknown.
    bool fillRow(int32_t row, uint32_t userId, const std::u16string& place = std::u16string());
    // Puts the own row first again (after a sort), filled from the own record
    // (an empty record when the table does not hold him).
    void pinOwnRow();
    // The row colours for the rows as they are now.
    void recolor();
    std::u16string nickAt(int32_t row, size_t maxUnits = kNickUnits) const { return itemText(row, ColNick, maxUnits); }

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void tipForRowAt(int32_t x, int32_t y);

    platform::controls::ToolTip m_tip;
    int32_t m_lastTipRow = -1;
    CgUserMgr* m_users = nullptr;
    const CuBuddyList* m_friends = nullptr;
    uint32_t m_ownUserId = 0;
    bool m_playersTab;
};

#pragma once
// The table's player list: one row for each seated player whose record has
// arrived (nickname, gold with thousands separators, level), the player's own
// row first. Refreshed once a second while the player sits at the table: a
// player who left loses the row, one whose record arrives late shows up, and
// the gold and level follow the records. Rows carry the user id as their
// item data. UI thread only.

#include "platform/controls/ListView.h"
#include "platform/window/Window.h"

#include <array>
#include <cstdint>

class CuMJGameContext;

class CuUserListView : public platform::window::Window {
public:
    static constexpr uint32_t kListId = 1;
    static constexpr uint32_t kRefreshTimer = 10;
    static constexpr uint32_t kRefreshMs = 1000;
    enum Column : int32_t { ColumnMark, ColumnName, ColumnGold, ColumnLevel };

    bool create(platform::window::Window& parent, const platform::window::WindowRect& rect,
                uint32_t style = platform::window::StyleChild);

    // Starts the refresh from this context's seats and players (a successful join).
    void start(CuMJGameContext& context);
    // Stops the refresh and empties the list (the player left the table).
    void clear();
    void refresh();
    bool started() const { return m_context != nullptr; }

    platform::controls::ListView& list() { return m_list; }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    // Adds or updates the row of a seated user with a named record.
    void showUser(uint32_t userId, bool own);

    platform::controls::ListView m_list;
    CuMJGameContext* m_context = nullptr;
    uint32_t m_ownId = 0;
    std::array<uint32_t, 4> m_seatIds{};
};

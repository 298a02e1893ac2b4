#pragma once
// A room as a plain native view: its tables in a grid, each with a button per
// chair. A free chair's button asks the server for the seat; the answer
// (the game server and the seat ticket) starts the table's game client over
// the pipe pair. The player's own chair shows "我".
//
// UI thread only.

#include "atrium/app/CuControlView.h"
#include "atrium/app/CuViewStackMgr.h"
#include "atrium/core/IuHallViews.h"
#include "foundation/messaging/CzRequestTable.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"
#include "platform/window/Window.h"

#include <memory>
#include <string>
#include <vector>

class CMainFrame;

class CuRoomView : public CuControlView,
                   public IuStackView,
                   public IuRoomView,
                   private NzMessaging::IzCmdCallBack {
public:
    static constexpr uint32_t kFirstChairButton = 1000;
    static constexpr uint32_t kBackButton = 999;
    static constexpr size_t kMaxTables = 96;
    static constexpr int kColumns = 12;

    struct Chair {
        uint32_t id = 0;
        uint32_t tableId = 0;
        uint8_t seat = 0; // index at its table
    };

    explicit CuRoomView(CMainFrame& frame) : m_frame(frame) {}
    ~CuRoomView() override;

    bool create();
    // Builds the tables and chairs of the room from the location tree.
    void setRoom(uint32_t roomId);
    uint32_t roomId() const { return m_roomId; }
    std::u16string roomName() const;
    const std::vector<Chair>& chairs() const { return m_chairs; }
    // The button of the i-th chair, or null.
    platform::controls::PushButton* chairButton(size_t i) { return i < m_chairButtons.size() ? m_chairButtons[i].get() : nullptr; }
    const std::u16string& statusText() const { return m_status.text(); }
    uint32_t ownChair() const { return m_ownChair; }
    // Asks the server for the chair (false when one is already asked for or it is not in the room).
    bool sitAtChair(uint32_t chairId);
    // Whether the game client of the last seat was started.
    bool gameStarted() const { return m_gameStarted; }

    // IuStackView.
    void show(uint32_t) override {}
    platform::window::Window& window() override { return *this; }
    uint32_t viewId() const override { return 5; }
    // IuRoomView.
    bool isQuickJoinEnabled() const override { return m_quickJoin; }
    void enableQuickJoin() override { m_quickJoin = true; }
    void focusTable(uint32_t) override {}
    void onUserLocationChanged(uint32_t chairId) override;

protected:
    void onButton(uint32_t controlId) override;

private:
    bool cmdCallBack(uint32_t sourceId, NzMessaging::CzCommand* command, uint32_t userId,
                     NzMessaging::CzMsgChannel* channel, bool timedOut) override;
    void clearTables();
    void launchFor(uint32_t chairId, uint32_t serverAddress, uint16_t port, const NzFoundation::CzString& ticket);
    void updateChairTexts();

    CMainFrame& m_frame;
    uint32_t m_roomId = 0;
    std::vector<Chair> m_chairs;
    std::vector<std::unique_ptr<platform::controls::StaticText>> m_tableLabels;
    std::vector<std::unique_ptr<platform::controls::PushButton>> m_chairButtons;
    platform::controls::StaticText m_status;
    uint32_t m_pendingChair = 0;
    uint32_t m_ownChair = 0;
    bool m_quickJoin = false;
    bool m_gameStarted = false;
};

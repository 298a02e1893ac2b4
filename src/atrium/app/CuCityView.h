#pragma once
// The city map as a plain native view: every game with its rooms and their
// player counts (asked for again every 8 s while the view shows), and the
// system-message line. A room's button asks the server to move the player
// into that room; the frame then shows the room view.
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
#include <vector>

class CMainFrame;

class CuCityView : public CuControlView,
                   public IuStackView,
                   public IuCityView,
                   private NzMessaging::IzCmdCallBack {
public:
    static constexpr uint32_t kFirstRoomButton = 500;
    static constexpr uint32_t kCountTimer = 1;
    static constexpr uint32_t kCountIntervalMs = 8000;

    explicit CuCityView(CMainFrame& frame) : m_frame(frame) {}
    ~CuCityView() override;

    bool create();
    // Asks the server to move the player into the room (false when not sent or unknown).
    bool enterRoom(uint32_t roomId);
    void setSystemMessage(const std::u16string& text);
    // The room ids listed, in button order.
    const std::vector<uint32_t>& roomIds() const { return m_roomIds; }
    // The room's button, or null.
    platform::controls::PushButton* roomButton(uint32_t roomId);
    // The text of a room's button ("<name> (<count>人)").
    std::u16string roomText(uint32_t roomId) const;

    // IuStackView.
    void show(uint32_t) override;
    void hide() override;
    platform::window::Window& window() override { return *this; }
    uint32_t viewId() const override { return 3; }
    // IuCityView.
    void refreshPlayedRooms() override {}

protected:
    void onButton(uint32_t controlId) override;
    void onTimer(uint32_t timerId) override;

private:
    bool cmdCallBack(uint32_t sourceId, NzMessaging::CzCommand* command, uint32_t userId,
                     NzMessaging::CzMsgChannel* channel, bool timedOut) override;
    void buildButtons();
    void askCounts();

    // The player counts' replies and time-outs come here, apart from the room move's.
    class CountReplies : public NzMessaging::IzCmdCallBack {
    public:
        explicit CountReplies(CuCityView& view) : m_view(view) {}
        bool cmdCallBack(uint32_t, NzMessaging::CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*,
                         bool timedOut) override;

    private:
        CuCityView& m_view;
    };
    void takeCounts(NzMessaging::CzCommand& command);

    CMainFrame& m_frame;
    CountReplies m_countReplies{*this};
    std::vector<std::unique_ptr<platform::controls::StaticText>> m_labels;
    std::vector<std::unique_ptr<platform::controls::PushButton>> m_roomButtons;
    std::vector<uint32_t> m_roomIds;
    platform::controls::StaticText m_systemLine;
    uint32_t m_pendingRoom = 0;
};

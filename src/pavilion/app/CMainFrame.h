#pragma once
// Pavilion's main frame: a 1028 x 744 window, minimised from the start and
// shown when the game server first asks the players to press start. It owns
// the network thread, the client core and the 3D table. A frame (20 a second
// at most) runs what the thread received, in arrival order, on the UI thread,
// then lets the table draw what changed. Frames come only while there is
// work: commands (the thread wakes the loop), a draw, input to follow up, a
// picture, a change of focus; a waiting table sleeps.

#include "pavilion/app/CuMJFrameTable.h"
#include "pavilion/game/CuMJClientCore.h"
#include "pavilion/game/CuMJGameMsgThread.h"
#include "pavilion/table/CuMJGameTableView.h"
#include "pavilion/ui/CuMJPanelView.h"

#include "toolkit/TableShots.h"

#include "platform/window/Window.h"
#include "toolkit/CuFrameMoveHandler.h"
#include "toolkit/CuMessageLoop.h"

#include <functional>
#include <string>

class CMainFrame : public platform::window::Window, public CuFrameMoveHandler, public IuMessageFilter {
public:
    CMainFrame(const std::u16string& loginName, int pipeRead, int pipeWrite);
    ~CMainFrame() override;

    // style: the frame window's (tests make it headless).
    bool create(uint32_t style = 0);
    void onFrameMove(uint32_t elapsedMs) override;
    uint32_t msUntilWork() override;
    // Input is followed by a frame: what it changed may need the frame's work.
    bool preTranslateMessage(platform::window::Message& message) override;
    CuMJClientCore& core() { return m_core; }
    CuMJGameTableView& tableView() { return m_view; }
    CuMJPanelView& panelView() { return m_panel; }
    CuMJFrameTable& table() { return m_table; }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void onClose();
    // A handler's wait (CuMJHandlers::Hooks::pause): then() runs once ms have
    // passed, and the work that arrived meanwhile after it.
    void pauseWork(uint32_t ms, std::function<void()> then);
    uint32_t pauseLeftMs() const;
    // Runs what the network thread handed over; true when something ran.
    bool runArrivedWork();
    // Leaves the table (a running hand as the confirmed close does) and closes;
    // the lobby is told once, however many ways ask.
    void leave();
    void automaticPlay();
    // The player clicked a tile of the own hand.
    void playTile(uint8_t slot);
    void layOutView();
    // Whole-system tests' pictures, each asked for once what it shows is on the table.
    void requestPictures();
    // Whether the frame and the short-message window have the foreground.
    bool tableInFront();
    bool panelInFront();

    CuMJFrameTable m_table{*this};
    CuMJGameMsgThread m_thread;
    CuMJClientCore m_core;
    CuMJGameTableView m_view{m_table};
    CuMJPanelView m_panel;
    toolkit::TableShots m_shots;
    bool m_takeOverAsked = false;
    bool m_linkLost = false;
    bool m_left = false;
    // The exit question is open.
    bool m_exitAsked = false;
    std::function<void()> m_afterPause;
    uint32_t m_pauseEnds = 0;
    // Items being handled (a handler waits in a box while it is above 0).
    int m_handling = 0;
    // An order that ends the table ended the open boxes; it runs next.
    bool m_orderEndedBoxes = false;
    // One more frame is due: commands ran or input came since the last one.
    bool m_followUp = true;
    bool m_inFront = false, m_panelInFront = false;
    uint32_t m_windowsChecked = 0; // when the windows' owner last looked at X in a frame
    CuMessageLoop* m_filterLoop = nullptr;
};

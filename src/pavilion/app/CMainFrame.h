#pragma once
// Pavilion's main frame: a 1028 x 744 window, minimised from the start and
// shown when the game server first asks the players to press start. It owns
// the network thread, the client core and the 3D table, and every frame (20
// a second) it runs what the thread received, in arrival order, on the UI
// thread, then lets the table draw what changed.

#include "pavilion/app/CuMJFrameTable.h"
#include "pavilion/game/CuMJClientCore.h"
#include "pavilion/game/CuMJGameMsgThread.h"
#include "pavilion/table/CuMJGameTableView.h"
#include "pavilion/ui/CuMJPanelView.h"

#include "toolkit/TableShots.h"

#include "platform/window/Window.h"
#include "toolkit/CuFrameMoveHandler.h"

#include <string>

class CMainFrame : public platform::window::Window, public CuFrameMoveHandler {
public:
    CMainFrame(const std::u16string& loginName, int pipeRead, int pipeWrite);
    ~CMainFrame() override;

    bool create();
    void onFrameMove(uint32_t elapsedMs) override;
    CuMJClientCore& core() { return m_core; }
    CuMJGameTableView& tableView() { return m_view; }
    CuMJPanelView& panelView() { return m_panel; }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void onClose();
    void automaticPlay();
    // The player clicked a tile of the own hand.
    void playTile(uint8_t slot);
    void layOutView();

    CuMJFrameTable m_table{*this};
    CuMJGameMsgThread m_thread;
    CuMJClientCore m_core;
    CuMJGameTableView m_view{m_table};
    CuMJPanelView m_panel;
    toolkit::TableShots m_shots;
    bool m_takeOverAsked = false;
};

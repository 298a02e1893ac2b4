#pragma once
// Pavilion's main frame: a 1028 x 744 window, minimised from the start and
// shown when the game server first asks the players to press start. It owns
// the network thread and the client core, and every frame (20 a second) it
// runs what the thread received, in arrival order, on the UI thread.

#include "pavilion/app/CuMJFrameTable.h"
#include "pavilion/game/CuMJClientCore.h"
#include "pavilion/game/CuMJGameMsgThread.h"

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

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void onClose();
    void automaticPlay();

    CuMJFrameTable m_table{*this};
    CuMJGameMsgThread m_thread;
    CuMJClientCore m_core;
    bool m_takeOverAsked = false;
};

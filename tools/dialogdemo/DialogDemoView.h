#pragma once
// A device view that shows one toolkit dialog: a Chinese caption, a line of
// Latin text, a clock line driven by a dialog timer, a status line and three
// buttons (hot keys S, O and Q). The quit button calls the quit handler.
// The view draws only when the dialog changed or a colour fades.

#include "toolkit/CuD3dView.h"
#include "toolkit/CuFrameMoveHandler.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuDlgResourceManager.h"
#include "ui/controls/IuGUIControlsEvent.h"

#include <functional>
#include <string>

class DialogDemoDialog : public CuDialog, public IuGUIControlsEvent {
public:
    enum : int32_t { IdCaption = 1, IdLatin = 2, IdClock = 3, IdStatus = 4, IdStart = 10, IdOptions = 11, IdQuit = 12, IdPanel = 20 };
    enum : uint32_t { TimerClock = 1 };
    static constexpr int32_t kWidth = 520, kHeight = 340;

    bool OnInit() override;
    void OnTimer(uint32_t timerId) override;
    void OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void* userContext) override;

    std::function<void()> onQuit;
    int32_t clicks = 0;
    uint32_t seconds = 0;
};

class DialogDemoView : public CuD3dView, public CuFrameMoveHandler {
public:
    DialogDemoView();
    ~DialogDemoView() override;

    void OnDeviceCreated() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;
    void OnFirstLayout() override;
    bool drawScene() override;
    platform::gfx::Color getClearColor() override { return 0xFF203040; }
    void onFrameMove(uint32_t elapsedMs) override;
    // Nothing until the clock's timer while nothing is to be drawn.
    uint32_t msUntilWork() override;

    DialogDemoDialog& dialog() { return m_dialog; }
    CuDlgResourceManager& manager() { return m_manager; }
    // Draws one frame as if elapsedMs had passed (for tests and screenshots).
    void renderFrame(uint32_t elapsedMs);

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    CuDlgResourceManager m_manager;
    DialogDemoDialog m_dialog;
    static constexpr uint32_t kMaxFadeStepMs = 100;
    int32_t m_elapsedOverride = -1;
    bool m_dialogReady = false;
};

/*
 * Shows one dialog inside a device view and redraws it only when needed. The view passes window
 * messages to the dialog first, runs its timers on each frame move and then lets tick() decide
 * about drawing; msUntilWork tells the loop how long it may wait. The dialog receives its own
 * control events, which update the status line and may call onQuit. The resource manager follows
 * the device through create, reset, lost and destroy, and the dialog is initialised once, after
 * the manager has its first device.
 */
#include "DialogDemoView.h"

#include "foundation/core/CzString.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuStatic.h"

#include <algorithm>
#include <string>

bool DialogDemoDialog::OnInit()
{
    SetSize(kWidth, kHeight);
    SetBackgroundColors(0xF0304870, 0xF0304870, 0xF0101828, 0xF0101828);
    SetFont(1, u"Arial", 30, 700);
    SetFont(2, u"Arial", 16, 400);
    // The dialog is its own event receiver: this is what brings button clicks to OnGUIEvent.
    SetCallback(this);

    // Each AddStatic that is given &s points it at the new control, so a SetTextStyle call must
    // follow its own AddStatic. Styles 1 and 2 name the fonts set above.
    CuStatic* s = nullptr;
    AddStatic(IdCaption, u"欢迎来到棋牌大厅", 0, 16, kWidth, 44, false, &s);
    s->SetTextStyle(1, 0xFFFFE040, DT_CENTER | DT_VCENTER);
    AddStatic(IdLatin, u"Atrium dialog toolkit: Latin text, 中文 mixed in.", 20, 72, kWidth - 40, 24, false, &s);
    s->SetTextStyle(2, 0xFFE0E0E0, DT_CENTER | DT_VCENTER);
    AddStatic(IdClock, u"已运行 0 秒", 20, 110, kWidth - 40, 24, false, &s);
    s->SetTextStyle(2, 0xFF80FF80, DT_CENTER | DT_VCENTER);
    AddStatic(IdStatus, u"Press a button (S, O, Q)", 20, 150, kWidth - 40, 24, false, &s);
    s->SetTextStyle(2, 0xFFFFFFFF, DT_CENTER | DT_VCENTER);

    // Three buttons of 136 start 162 apart, leaving gaps of 26. The last ends at 354 + 136 = 490,
    // so both margins are 30 in a width of 520.
    AddButton(IdStart, u"开始 Start", 30, 250, 136, 54, 'S');
    AddButton(IdOptions, u"设置 Options", 192, 250, 136, 54, 'O');
    AddButton(IdQuit, u"退出 Quit", 354, 250, 136, 54, 'Q');
    SetTimer(TimerClock, 1000);
    return true;
}

void DialogDemoDialog::OnTimer(uint32_t timerId)
{
    if (timerId != TimerClock)
        return;
    // Counts timer calls, not measured time; the figure is right only while the timer's interval
    // is 1000 ms.
    ++seconds;
    GetStatic(IdClock)->SetText(u"已运行 " + std::u16string(NzFoundation::CzString(std::to_string(seconds).c_str()).text())
                                + u" 秒");
}

void DialogDemoDialog::OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void*)
{
    if (event != CU_EVENT_BUTTON_CLICKED)
        return;
    ++clicks;
    // The cast is unchecked and relies on the test above: only a button may send the clicked
    // event.
    auto* button = static_cast<CuButton*>(control);
    GetStatic(IdStatus)->SetText(u"Clicked: " + button->GetText());
    // onQuit is optional, and calling an empty std::function would throw.
    if (controlId == IdQuit && onQuit)
        onQuit();
}

DialogDemoView::DialogDemoView() = default;

DialogDemoView::~DialogDemoView()
{
    // Runs while both members still exist; afterwards the dialog is destroyed before the manager
    // because it is declared after it.
    m_manager.OnD3D9LostDevice();
    m_manager.OnD3D9DestroyDevice();
}

void DialogDemoView::OnDeviceCreated()
{
    m_manager.OnD3D9CreateDevice(device().get());
    m_manager.OnD3D9ResetDevice();
    // A later device creation keeps the dialog with its controls, clicks and seconds. Without the
    // flag, Init would run again on a dialog already filled.
    if (!m_dialogReady) {
        m_dialog.Init(&m_manager);
        m_dialogReady = true;
    }
}

void DialogDemoView::OnDeviceLost() { m_manager.OnD3D9LostDevice(); }
void DialogDemoView::OnDeviceReset() { m_manager.OnD3D9ResetDevice(); }

void DialogDemoView::OnFirstLayout() {}

bool DialogDemoView::drawScene()
{
    // Fades advance by the time since the last draw, at most one frame's
    // worth: after an idle spell a fade starts from its beginning.
    float elapsed = m_elapsedOverride >= 0 ? m_elapsedOverride / 1000.0f
                                           : std::min<uint32_t>(msSinceLastDraw(), kMaxFadeStepMs) / 1000.0f;
    // The time is in seconds: after 5000 ms without a draw the dialog gets 0.1, after 40 ms it
    // gets 0.04.
    m_dialog.OnRender(elapsed);
    return true;
}

void DialogDemoView::onFrameMove(uint32_t)
{
    // Timers first: a timer that changed something is drawn in this frame.
    m_dialog.CheckTimers();
    tick();
}

uint32_t DialogDemoView::msUntilWork()
{
    if (needsDrawing())
        return 0;
    // With the clock due in 400 ms this returns 400. The dialog's "no timer" value is translated,
    // as the loop's own value for no work is kIdle.
    uint32_t wait = m_dialog.MsUntilNextTimer();
    return wait == CuDialog::kNoTimerDue ? kIdle : wait;
}

void DialogDemoView::renderFrame(uint32_t elapsedMs)
{
    // An override of 0 or more bypasses the 100 ms limit, so 250 gives the dialog 0.25 s. It goes
    // back to -1 afterwards so that later draws use real time.
    m_elapsedOverride = static_cast<int32_t>(elapsedMs);
    render();
    m_elapsedOverride = -1;
}

intptr_t DialogDemoView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (msg == platform::window::MsgWindowPosChanged) {
        // Centres the dialog: a client area of 640 by 480 puts it at (60, 70). A smaller area
        // gives negative coordinates, cutting off both sides equally.
        platform::window::WindowRect r = clientRect();
        m_dialog.SetLocation((r.width() - DialogDemoDialog::kWidth) / 2, (r.height() - DialogDemoDialog::kHeight) / 2);
    }
    // Before Init the dialog gets no messages. Those it consumes never reach the base view.
    if (m_dialogReady && m_dialog.MsgProc(this, msg, wParam, lParam)) {
        handled = true;
        return 0;
    }
    return CuD3dView::handleMessage(msg, wParam, lParam, handled);
}

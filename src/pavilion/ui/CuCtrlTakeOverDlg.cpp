/*
 * Switches between the plain and the forced take-over text and sends the release request on a
 * click. A click does not change the dialog; setState is what updates or hides it.
 */
#include "pavilion/ui/CuCtrlTakeOverDlg.h"

#include "pavilion/game/CuMJRequest.h"
#include "pavilion/ui/IuMJDialogOwner.h"
#include "pavilion/ui/MjDialogLook.h"

#include "ui/controls/CuButton.h"
#include "ui/controls/CuStatic.h"

bool CuCtrlTakeOverDlg::OnInit()
{
    SetFont(14, u"黑体", 34, 600);
    SetBackgroundColors(mjlook::kBackground);
    SetCallback(this);
    SetTexture(25, u"/btn/BG_takeover.dds");
    SetTexture(26, u"/btn/Btn_ReleaseTakeOver.dds");
    SetSize(kWidth, kHeight);
    mjlook::imagePanel(*this, 177, 0, 0, kWidth, kHeight, 25);
    m_release = mjlook::imageButton(*this, kRelease, 129, 83, 73, 23, 26);
    AddStatic(kText, u"您处于托管状态,不能碰、杠、胡", 0, 20, kWidth, 30);
    CuStatic* forced = nullptr;
    // Both texts use the same rectangle, so the forced one starts hidden to keep them from
    // overlapping.
    AddStatic(kForcedText, u"您已被系统强制托管,三次之后不能解除", 0, 20, kWidth, 30, false, &forced);
    if (forced)
        forced->SetVisible(false);
    return true;
}

void CuCtrlTakeOverDlg::OnGUIEvent(uint32_t, int32_t controlId, CuControl*, void*)
{
    if (controlId == kRelease)
        if (CuMJRequest* request = m_owner.request())
            request->releaseTakeOver();
}

void CuCtrlTakeOverDlg::setState(uint8_t on, uint8_t forced)
{
    CuStatic* normal = text(kText);
    CuStatic* forcedText = text(kForcedText);
    // With on at 0, forced is not looked at: the button is enabled again and both texts are
    // hidden.
    if (!on) {
        if (m_release)
            m_release->SetEnabled(true);
        for (CuStatic* s : {normal, forcedText})
            if (s)
                s->SetVisible(false);
        SetVisible(false);
        return;
    }
    SetVisible(true);
    // With forced 1 the button is disabled and only the forced text shows; with 0 it is the
    // reverse.
    if (m_release)
        m_release->SetEnabled(!forced);
    if (normal)
        normal->SetVisible(!forced);
    if (forcedText)
        forcedText->SetVisible(forced != 0);
}

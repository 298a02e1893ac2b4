/*
 * Offers one doubling choice beside the pass button and sends the player's answer. offer picks
 * which of the three choices is visible, and OnGUIEvent sends the request, if there is one, and
 * closes the dialog.
 */
#include "pavilion/ui/CuCtrlLaZuoZhuangDlg.h"

#include "pavilion/game/CuMJGameContext.h"
#include "pavilion/game/CuMJRequest.h"
#include "pavilion/ui/IuMJDialogOwner.h"
#include "pavilion/ui/MjDialogLook.h"

#include "ui/controls/CuButton.h"

namespace {
// The voices of the choices: pull, sit, pull again.
constexpr uint8_t kVoiceOf[3] = {63, 62, 64};
}

bool CuCtrlLaZuoZhuangDlg::OnInit()
{
    SetFont(6, u"黑体", 44, 600);
    SetBackgroundColors(mjlook::kBackground);
    SetCallback(this);
    SetTexture(24, u"/btn/BG_lazuozhuang.dds");
    SetTexture(9, u"/btn/guo.dds");
    SetTexture(21, u"/btn/lazhuang.dds");
    SetTexture(22, u"/btn/zuozhuang.dds");
    SetTexture(23, u"/btn/lazhuangagain.dds");
    SetSize(kWidth, kHeight);
    mjlook::imagePanel(*this, 176, 0, 0, kWidth, kHeight, 24);
    mjlook::imageButton(*this, kPass, 183, 4, 56, 56, 9);
    // The three choices share one place, so they start hidden until offer picks one. Ids and
    // textures must both stay consecutive: 203 gets texture 21 + 2 = 23.
    for (int32_t id : {kLaZhuang, kZuoZhuang, kZaiLa})
        if (CuButton* b = mjlook::imageButton(*this, id, 3, 4, 176, 56, 21 + (id - kLaZhuang)))
            b->SetVisible(false);
    return true;
}

void CuCtrlLaZuoZhuangDlg::offer(int32_t id)
{
    if (m_owner.context().inMatchRoom())
        return;
    SetVisible(true);
    mjlook::show(button(kPass), true);
    for (int32_t other : {kLaZhuang, kZuoZhuang, kZaiLa})
        if (CuButton* b = button(other))
            b->SetVisible(other == id);
    mjlook::show(button(id), true);
}

void CuCtrlLaZuoZhuangDlg::OnGUIEvent(uint32_t, int32_t controlId, CuControl*, void*)
{
    CuMJRequest* request = m_owner.request();
    if (controlId == kPass) {
        if (request)
            request->giveUpDoubleWeight();
        if (CuButton* b = button(kZaiLa))
            b->SetVisible(false);
        SetVisible(false);
        // Only a pass hides the turn clock; a taken choice leaves it alone and is spoken instead.
        m_owner.hideTurnClockDialog();
        return;
    }
    if (controlId < kLaZhuang || controlId > kZaiLa)
        return;
    // All three choices send the same request; the id only selects the voice.
    if (request)
        request->doubleWeight();
    if (CuButton* b = button(controlId))
        b->SetVisible(false);
    SetVisible(false);
    // The range test above keeps the index within kVoiceOf: id 202 gives index 1 and voice 62.
    m_owner.speakOwnChoice(kVoiceOf[controlId - kLaZhuang]);
}

/*
 * Offers a start button, sends a verify request when it is pressed, and swaps the button for a
 * confirmation picture once the answer arrives. The dialog passes itself along with the request,
 * and the answer comes back through cmdCallBack. The owner can set either state directly with
 * setBtnVisible.
 */
#include "pavilion/ui/CuCtrlGameStartDlg.h"

#include "pavilion/commands/MjStartCommands.h"
#include "pavilion/game/CuMJRequest.h"
#include "pavilion/ui/IuMJDialogOwner.h"
#include "pavilion/ui/MjDialogLook.h"

#include "foundation/core/CzLog.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"
#include "foundation/core/LogModules.h"

namespace {
constexpr NzFoundation::CzLogCategory kStartLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::StartDialog);
constexpr uint32_t kVerifyTimeoutSeconds = 10;
}

bool CuCtrlGameStartDlg::OnInit()
{
    SetFont(16, u"黑体", 44, 600);
    SetBackgroundColors(mjlook::kBackground);
    SetCallback(this);
    SetTexture(37, u"/commonres/btn/Image_OK.dds");
    SetTexture(38, u"/commonres/btn/GameStart.dds");
    SetSize(kWidth, kHeight);
    // Hidden at first, since it lies within the start button's area and replaces it later.
    m_ok = mjlook::imagePanel(*this, kOk, 3, 15, 77, 42, 37);
    if (m_ok)
        m_ok->SetVisible(false);
    m_start = mjlook::imageButton(*this, kStart, 0, 0, kWidth, kHeight, 38);
    return true;
}

void CuCtrlGameStartDlg::OnGUIEvent(uint32_t, int32_t controlId, CuControl*, void*)
{
    if (controlId != kStart)
        return;
    // The button stays visible after the press; only a CmVerifyInfo answer replaces it. Without a
    // request object the press has no effect.
    if (CuMJRequest* request = m_owner.request())
        request->confirmVerifyGame(this, kVerifyTimeoutSeconds);
}

bool CuCtrlGameStartDlg::cmdCallBack(uint32_t, NzMessaging::CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*,
                                     bool)
{
    // A time-out or another answer leaves the button for another press.
    if (auto* verified = dynamic_cast<CmVerifyInfo*>(command)) {
        if (m_start)
            m_start->SetVisible(false);
        if (m_ok)
            m_ok->SetVisible(true);
        NZ_TRACE(kStartLog, "CuCtrlGameStartDlg::cmdCallBack()-> id[%u] is verified\n", verified->m_value);
    }
    return true;
}

// With show false the whole dialog is hidden and the two controls keep their state. Otherwise
// exactly one of them is made visible: the button if buttonShown is true, else the picture.
// Returns false, changing nothing, while either control is missing.
bool CuCtrlGameStartDlg::setBtnVisible(bool show, bool buttonShown)
{
    if (!m_start || !m_ok) {
        NZ_WARN(kStartLog, "CuCtrlGameStartDlg::setBtnVisible()-> *p is NULL! \n");
        return false;
    }
    if (!show) {
        SetVisible(false);
        return true;
    }
    SetVisible(true);
    m_start->SetVisible(buttonShown);
    m_ok->SetVisible(!buttonShown);
    return true;
}

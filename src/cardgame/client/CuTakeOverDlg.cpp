/*
 * Builds the overlay's background, label and release button, leaves it hidden, and turns a click
 * on the button into closeModal. That override first lets the parent table take control back and
 * then runs the base close, whereas closeWithSeat goes straight to the base.
 */
#include "cardgame/client/CuTakeOverDlg.h"

#include "cardgame/client/ButtonSkin.h"
#include "cardgame/client/CBaseDialog.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

namespace cardgame {

bool CuTakeOverDlg::OnInit()
{
    SetSize(kWidth, kHeight);
    OnResize(kWidth, kHeight);
    SetCallback(this);
    SetTexture(40, u"/btn/BG_takeover.dds");
    CuPanel* background = nullptr;
    AddPanel(kBackgroundId, 0, 0, kWidth, kHeight, 40, 255, &background);
    if (background)
        background->SetTextureRect({0, 0, kWidth, kHeight});
    AddStatic(kLabelId, u"您处于托管状态", 20, 20, 300, 40, false, &m_label);
    if (m_label)
        m_label->SetTextStyle(0, 0xFFFFFFFF, DT_CENTER | DT_VCENTER);
    m_release = addSkinnedButton(*this, kReleaseId, 20, 80, 73, 23, 44, u"btn/Btn_ReleaseTakeOver.dds");
    if (m_release)
        m_release->SetVisible(true);
    SetVisible(false);
    return true;
}

void CuTakeOverDlg::OnResize(int32_t width, int32_t height)
{
    // OnInit calls this before the label and button exist, so they keep their creation places
    // until a later resize. Then, at width 331, the label moves to x = (331 - 300) / 2 = 15 and
    // the button to (331 - 73) / 2 = 129.
    if (m_parent)
        SetLocation((m_parent->GetWidth() - GetWidth()) / 2, (m_parent->GetHeight() - GetHeight()) / 2);
    if (m_label && m_release) {
        m_label->SetLocation((GetWidth() - 300) / 2, 15);
        m_release->SetLocation((GetWidth() - 73) / 2, 60);
    }
    CUiDialog::OnResize(width, height);
}

void CuTakeOverDlg::OnGUIEvent(uint32_t event, int32_t controlId, CuControl*, void*)
{
    if (event == CU_EVENT_BUTTON_CLICKED && controlId == kReleaseId)
        closeModal();
}

void CuTakeOverDlg::closeModal()
{
    if (auto* table = dynamic_cast<CBaseDialog*>(m_parent))
        table->onReleaseTakeOver();
    CUiDialog::closeModal();
}

void CuTakeOverDlg::setText(const std::u16string& text)
{
    if (m_label)
        m_label->SetText(text);
}

}

#include "ui/controls/CuStatic.h"

#include "ui/controls/CuDialog.h"
#include "ui/controls/CuDlgResourceManager.h"

CuStatic::CuStatic(CuDialog* dialog) : CuControl(dialog) { m_Type = CU_CONTROL_STATIC; }

void CuStatic::Render(float elapsedSeconds)
{
    if (!m_bVisible)
        return;
    CuDlgElement* e = GetElement(0);
    if (!e)
        return;
    e->FontColor.Blend(m_bEnabled ? CU_STATE_NORMAL : CU_STATE_DISABLED, elapsedSeconds, 0.7f);
    CuDlgResourceManager* m = m_pDialog ? m_pDialog->GetManager() : nullptr;
    if (m && m->GetD3D9Device())
        m_pDialog->DrawText(m_strText.c_str(), e, &m_rcBoundingBox, m_bShadow, -1);
}

void CuStatic::SetTextColor(uint32_t color)
{
    if (CuDlgElement* e = GetElement(0))
        e->FontColor.Init(color);
}

void CuStatic::SetTextFont(uint32_t fontIndex)
{
    if (CuDlgElement* e = GetElement(0))
        e->FontIndex = fontIndex;
}

void CuStatic::SetTextFormat(uint32_t format)
{
    if (CuDlgElement* e = GetElement(0))
        e->TextFormat = format;
}

void CuStatic::SetTextStyle(uint32_t fontIndex, uint32_t color, uint32_t format)
{
    SetTextFont(fontIndex);
    SetTextColor(color);
    SetTextFormat(format);
}

void CuStatic::SetText(const char16_t* text)
{
    if (!text) {
        m_strText.clear();
        return;
    }
    std::u16string t(text);
    if (t.size() > kMaxText)
        t.resize(kMaxText);
    m_strText = std::move(t);
}

#include "ui/controls/CuStatic.h"

#include "ui/controls/CuDialog.h"
#include "ui/controls/CuDlgResourceManager.h"

#include <algorithm>
#include <iterator>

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

bool CuStatic::IsAnimating()
{
    CuDlgElement* e = GetElement(0);
    return m_bVisible && e && !e->FontColor.IsSettled(m_bEnabled ? CU_STATE_NORMAL : CU_STATE_DISABLED);
}

void CuStatic::SetTextColor(uint32_t color)
{
    CuDlgElement* e = GetElement(0);
    if (!e)
        return;
    CuBlendColor next;
    next.Init(color);
    if (std::equal(std::begin(next.States), std::end(next.States), std::begin(e->FontColor.States)))
        return; // the same colours: no fade in again
    e->FontColor.Init(color);
    Invalidate();
}

void CuStatic::SetTextFont(uint32_t fontIndex)
{
    CuDlgElement* e = GetElement(0);
    if (!e || e->FontIndex == fontIndex)
        return;
    e->FontIndex = fontIndex;
    Invalidate();
}

void CuStatic::SetTextFormat(uint32_t format)
{
    CuDlgElement* e = GetElement(0);
    if (!e || e->TextFormat == format)
        return;
    e->TextFormat = format;
    Invalidate();
}

void CuStatic::SetTextStyle(uint32_t fontIndex, uint32_t color, uint32_t format)
{
    SetTextFont(fontIndex);
    SetTextColor(color);
    SetTextFormat(format);
}

void CuStatic::SetText(const char16_t* text)
{
    std::u16string_view t = text ? std::u16string_view(text) : std::u16string_view();
    t = t.substr(0, kMaxText);
    if (t == m_strText)
        return;
    m_strText.assign(t);
    // A hidden label's text shows only once it is shown again: nothing to draw now.
    if (!m_bVisible) {
        m_changeStamp = NextChangeStamp();
        return;
    }
    // A text clipped to its box changes only the box and the shadow a pixel
    // beyond it (a clock's second): the view draws just that again.
    CuDlgElement* e = GetElement(0);
    if (!m_pDialog || !e || (e->TextFormat & DT_NOCLIP)) {
        Invalidate();
        return;
    }
    CuRect area;
    GetDrawBox(area);
    InvalidateBox(area);
}

bool CuStatic::GetDrawBox(CuRect& box) const
{
    // A text clipped to its box, with its shadow a pixel beyond it (a
    // button's box moves by up to two pixels when pressed or hovered).
    box = m_rcBoundingBox;
    box.left -= 2, box.top -= 2, box.right += 2, box.bottom += 2;
    for (size_t i = 0; i < GetElementCount(); ++i)
        if (GetElement(uint32_t(i))->TextFormat & DT_NOCLIP)
            return false;
    return GetElementCount() > 0;
}

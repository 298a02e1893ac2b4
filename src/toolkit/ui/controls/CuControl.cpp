#include "ui/controls/CuControl.h"

#include <cmath>

CuControl::CuControl(CuDialog* dialog) : m_pDialog(dialog) {}

CuControl::~CuControl() = default;

void CuControl::Refresh()
{
    m_bMouseOver = false;
    m_bHasFocus = false;
    for (auto& e : m_elements)
        e->Refresh();
}

bool CuControl::MsgProc(uint32_t, uintptr_t, intptr_t) { return false; }
bool CuControl::HandleKeyboard(uint32_t, uintptr_t, intptr_t) { return false; }
bool CuControl::HandleMouse(uint32_t, CuPoint, uintptr_t, intptr_t) { return false; }

void CuControl::SetTextColor(uint32_t color)
{
    if (CuDlgElement* e = GetElement(0))
        e->FontColor.States[CU_STATE_NORMAL] = color;
}

void CuControl::UpdateRects() { m_rcBoundingBox = {m_x, m_y, m_x + m_width, m_y + m_height}; }

HRESULT CuControl::SetElement(uint32_t index, const CuDlgElement* element)
{
    if (!element)
        return E_INVALIDARG;
    while (m_elements.size() <= index)
        m_elements.push_back(std::make_unique<CuDlgElement>());
    *m_elements[index] = *element;
    return S_OK;
}

CuDlgElement* CuControl::GetElement(uint32_t index) const
{
    return index < m_elements.size() ? m_elements[index].get() : nullptr;
}

void CuControl::SetTextureIndex(int32_t textureIndex)
{
    if (CuDlgElement* e = GetElement(0))
        e->TextureIndex = textureIndex;
}

void CuControl::SetTextureRect(const CuRect& rect)
{
    if (CuDlgElement* e = GetElement(0))
        e->TextureRect = rect;
}

void CuControl::SetAlpha(uint8_t alpha)
{
    CuDlgElement* e = GetElement(0);
    if (!e)
        return;
    // The colour keeps its channels, each snapped to a whole 1/255 step.
    CuColorValue& c = e->TextureColor.Current;
    auto snap = [](float v) { return std::floor(v * 255.0f + 0.5f) / 255.0f; };
    c.r = snap(c.r), c.g = snap(c.g), c.b = snap(c.b);
    c.a = alpha / 255.0f;
}

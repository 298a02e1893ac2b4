/*
 * Holds what the dialog's controls share: position, state flags, look elements and the record of
 * when and where a control must be drawn again. Setters such as SetLocation return early when
 * nothing changes; otherwise they store the value, bring the bounding box up to date and call
 * Invalidate, which takes a new stamp and asks the dialog to redraw. The input handlers here
 * refuse their messages, leaving them to derived classes.
 */
#include "ui/controls/CuControl.h"

#include "ui/controls/CuDialog.h"

#include <algorithm>
#include <cmath>

CuControl::CuControl(CuDialog* dialog) : m_pDialog(dialog) {}

CuControl::~CuControl() = default;

void CuControl::Refresh()
{
    m_bMouseOver = false;
    m_bHasFocus = false;
    for (auto& e : m_elements)
        e->Refresh();
    Invalidate();
}

uint64_t CuControl::NextChangeStamp()
{
    // One counter serves all controls and dialogs, so a larger stamp means a later change; the
    // first one handed out is 1.
    static uint64_t next = 0;
    return ++next;
}

void CuControl::Invalidate()
{
    m_changeStamp = NextChangeStamp();
    CuRect box;
    const bool boxed = GetDrawBox(box);
    // A control that draws inside a box has the box it was drawn in and the
    // one it draws in now drawn again; one that may draw anywhere, the view.
    if (m_pDialog && boxed && m_shownBoxed) {
        // A move from {0,0,10,10} to {20,0,30,10} redraws {0,0,30,10}, so the picture at the old
        // place is wiped too.
        CuRect both{std::min(box.left, m_shownBox.left), std::min(box.top, m_shownBox.top),
                    std::max(box.right, m_shownBox.right), std::max(box.bottom, m_shownBox.bottom)};
        m_pDialog->InvalidateViewRect(both);
    } else if (m_pDialog) {
        m_pDialog->InvalidateView();
    }
    m_shownBox = box;
    m_shownBoxed = boxed;
}

void CuControl::InvalidateBox(const CuRect& box)
{
    // With no box recorded by the last Invalidate, the old drawing may lie outside the given box,
    // so the full path is taken.
    if (!m_shownBoxed) {
        Invalidate();
        return;
    }
    m_changeStamp = NextChangeStamp();
    if (m_pDialog)
        m_pDialog->InvalidateViewRect(box);
}

void CuControl::SetFlag(bool& flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    Invalidate();
}

void CuControl::SetLocation(int32_t x, int32_t y)
{
    if (m_x == x && m_y == y)
        return;
    m_x = x, m_y = y;
    UpdateRects();
    Invalidate();
}

void CuControl::SetSize(int32_t width, int32_t height)
{
    if (m_width == width && m_height == height)
        return;
    m_width = width, m_height = height;
    UpdateRects();
    Invalidate();
}

bool CuControl::MsgProc(uint32_t, uintptr_t, intptr_t) { return false; }
bool CuControl::HandleKeyboard(uint32_t, uintptr_t, intptr_t) { return false; }
bool CuControl::HandleMouse(uint32_t, CuPoint, uintptr_t, intptr_t) { return false; }

void CuControl::SetTextColor(uint32_t color)
{
    CuDlgElement* e = GetElement(0);
    if (!e || e->FontColor.States[CU_STATE_NORMAL] == color)
        return;
    e->FontColor.States[CU_STATE_NORMAL] = color;
    Invalidate();
}

void CuControl::UpdateRects() { m_rcBoundingBox = {m_x, m_y, m_x + m_width, m_y + m_height}; }

HRESULT CuControl::SetElement(uint32_t index, const CuDlgElement* element)
{
    if (!element)
        return E_INVALIDARG;
    // An index past the end fills the gap with default elements. Each element has its own heap
    // block, so pointers from GetElement survive the growth.
    while (m_elements.size() <= index)
        m_elements.push_back(std::make_unique<CuDlgElement>());
    *m_elements[index] = *element;
    Invalidate();
    return S_OK;
}

CuDlgElement* CuControl::GetElement(uint32_t index) const
{
    return index < m_elements.size() ? m_elements[index].get() : nullptr;
}

void CuControl::SetTextureIndex(int32_t textureIndex)
{
    CuDlgElement* e = GetElement(0);
    if (!e || e->TextureIndex == textureIndex)
        return;
    e->TextureIndex = textureIndex;
    if (!DrawsInsideBox())
        Invalidate();
    else if (m_bVisible)
        InvalidateBox(m_rcBoundingBox);
    else
        m_changeStamp = NextChangeStamp(); // hidden, it shows the texture once shown

}

void CuControl::SetTextureRect(const CuRect& rect)
{
    CuDlgElement* e = GetElement(0);
    if (!e || e->TextureRect == rect)
        return;
    e->TextureRect = rect;
    Invalidate();
}

void CuControl::SetAlpha(uint8_t alpha)
{
    CuDlgElement* e = GetElement(0);
    if (!e)
        return;
    // The colour keeps its channels, each snapped to a whole 1/255 step.
    CuColorValue& c = e->TextureColor.Current;
    // Snapping lets a repeated call with the same alpha compare equal and return: a channel of 0.5
    // becomes 128/255. The write goes to Current, not States, so a later Blend moves it on toward
    // the state's colour.
    auto snap = [](float v) { return std::floor(v * 255.0f + 0.5f) / 255.0f; };
    CuColorValue next{snap(c.r), snap(c.g), snap(c.b), alpha / 255.0f};
    if (next.r == c.r && next.g == c.g && next.b == c.b && next.a == c.a)
        return;
    c = next;
    Invalidate();
}

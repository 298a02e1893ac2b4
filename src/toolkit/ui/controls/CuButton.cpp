#include "ui/controls/CuButton.h"

#include "platform/window/Window.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuDlgResourceManager.h"

using namespace platform::window;

CuButton::CuButton(CuDialog* dialog) : CuStatic(dialog) { m_Type = CU_CONTROL_BUTTON; }

CuControlState CuButton::GetDrawState(CuPoint* offset) const
{
    CuPoint o;
    CuControlState state = CU_STATE_NORMAL;
    if (!m_bVisible)
        state = CU_STATE_HIDDEN;
    else if (!m_bEnabled)
        state = CU_STATE_DISABLED;
    else if (m_bPressed)
        state = CU_STATE_PRESSED, o = {1, 2};
    else if (m_bMouseOver)
        state = CU_STATE_MOUSEOVER, o = {-1, -2};
    else if (m_bHasFocus)
        state = CU_STATE_FOCUS;
    if (offset)
        *offset = o;
    return state;
}

void CuButton::Render(float elapsedSeconds)
{
    CuPoint offset;
    CuControlState state = GetDrawState(&offset);
    float rate = state == CU_STATE_PRESSED ? 0.0f : 0.8f;
    CuRect rc = m_rcBoundingBox;
    rc.Offset(offset.x, offset.y);
    CuDlgResourceManager* m = m_pDialog ? m_pDialog->GetManager() : nullptr;
    bool canDraw = m && m->GetD3D9Device();
    // Fill layer, then top layer; a hidden button still blends, and so fades out.
    for (uint32_t layer = 0; layer < 2; ++layer) {
        CuDlgElement* e = GetElement(layer);
        if (!e)
            continue;
        e->TextureColor.Blend(state, elapsedSeconds, rate);
        e->FontColor.Blend(state, elapsedSeconds, rate);
        if (canDraw) {
            m_pDialog->DrawSprite(e, &rc);
            m_pDialog->DrawText(m_strText.c_str(), e, &rc, false, -1);
        }
    }
}

bool CuButton::IsAnimating()
{
    CuControlState state = GetDrawState(nullptr);
    for (uint32_t layer = 0; layer < 2; ++layer)
        if (CuDlgElement* e = GetElement(layer); e && (!e->TextureColor.IsSettled(state) || !e->FontColor.IsSettled(state)))
            return true;
    return false;
}

// Keyboard, while enabled and visible (otherwise nothing is handled):
//   message     pressed  ->  pressed  event   result
//   key down    any          on       -       handled
//   key up      on           off      click   handled
//   key up      off          off      -       handled
//   other key   any          same     -       not handled
// (only the space key; other keys are not handled)
bool CuButton::HandleKeyboard(uint32_t msg, uintptr_t wParam, intptr_t)
{
    if (!m_bEnabled || !m_bVisible)
        return false;
    if (wParam != KeySpace)
        return false;
    if (msg == MsgKeyDown) {
        SetPressed(true);
        return true;
    }
    if (msg == MsgKeyUp) {
        if (m_bPressed) {
            SetPressed(false);
            Click();
        }
        return true;
    }
    return false;
}

// Mouse, while enabled and visible (otherwise nothing is handled):
//   message            where    pressed  ->  pressed  capture  focus    event  result
//   down / double      inside   any          on       taken    request  -      handled
//   down / double      outside  any          same     -        -        -      not handled
//   up                 inside   on           off      freed    cleared  click  handled
//   up                 outside  on           off      freed    cleared  -      handled
//   up                 any      off          off      -        -        -      not handled
//   anything else                            same                              not handled
bool CuButton::HandleMouse(uint32_t msg, CuPoint pt, uintptr_t, intptr_t)
{
    if (!m_bEnabled || !m_bVisible)
        return false;
    switch (msg) {
    case MsgLButtonDown:
    case MsgLButtonDblClk:
        if (!ContainsPoint(pt))
            return false;
        SetPressed(true);
        if (Window* w = m_pDialog->GetHWND())
            w->setCapture();
        if (!m_bHasFocus)
            m_pDialog->RequestFocus(this);
        return true;
    case MsgLButtonUp:
        if (!m_bPressed)
            return false;
        SetPressed(false);
        Window::releaseCapture();
        CuDialog::ClearFocus();
        if (ContainsPoint(pt))
            Click();
        return true;
    default:
        return false;
    }
}

void CuButton::OnHotkey() { Click(); }

void CuButton::SetTextFont(uint32_t fontIndex)
{
    for (uint32_t i = 0; i < 2; ++i)
        if (CuDlgElement* e = GetElement(i); e && e->FontIndex != fontIndex) {
            e->FontIndex = fontIndex;
            Invalidate();
        }
}

void CuButton::Click()
{
    if (m_pDialog)
        m_pDialog->SendEvent(CU_EVENT_BUTTON_CLICKED, this);
}

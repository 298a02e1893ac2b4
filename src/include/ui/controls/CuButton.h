#pragma once
// A push button of two layers (fill and top), clicked by the mouse, by space
// while it has the focus, or by its hot key while it is enabled and visible.
// A click is reported to the dialog's sink as CU_EVENT_BUTTON_CLICKED.

#include "ui/controls/CuStatic.h"

class CuButton : public CuStatic {
public:
    explicit CuButton(CuDialog* dialog);

    void Render(float elapsedSeconds) override;
    bool IsAnimating() override;
    bool HandleKeyboard(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    bool HandleMouse(uint32_t msg, CuPoint pt, uintptr_t wParam, intptr_t lParam) override;
    bool CanHaveFocus() override { return m_bVisible && m_bEnabled; }
    void OnHotkey() override;
    bool ContainsPoint(CuPoint pt) override { return CuControl::ContainsPoint(pt); }
    void SetTextFont(uint32_t fontIndex) override;

    bool IsPressed() const { return m_bPressed; }
    // The state its colours blend towards this frame, and the offset it is drawn at.
    CuControlState GetDrawState(CuPoint* offset) const;

protected:
    void Click();
    void SetPressed(bool pressed) { SetFlag(m_bPressed, pressed); }

    bool m_bPressed = false;
};

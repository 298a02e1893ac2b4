#pragma once
// The base of the dialog controls. A control holds its state (position,
// visible, enabled, focus, mouse over), turns input into state changes and
// events, and paints itself from its elements as a function of that state.
// Controls are made only by their dialog (AddStatic, AddButton, AddPanel),
// which owns and deletes them.
//
// Every setter that changes what the control shows calls Invalidate(), which
// has its dialog's view drawn again; a setter given the value the control
// already has does nothing. A control of our own that draws more state must
// do the same from its own setters, and report a fade still under way from
// IsAnimating().

#include "ui/controls/CuDlgElement.h"

#include <cstdint>
#include <memory>
#include <vector>

class CuDialog;

class CuControl {
public:
    explicit CuControl(CuDialog* dialog);
    virtual ~CuControl();
    CuControl(const CuControl&) = delete;
    CuControl& operator=(const CuControl&) = delete;

    virtual HRESULT OnInit() { return S_OK; }
    // Mouse over and focus off; every element fades in again from hidden.
    virtual void Refresh();
    virtual void Render(float elapsedSeconds) { (void)elapsedSeconds; }
    virtual bool MsgProc(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    virtual bool HandleKeyboard(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    virtual bool HandleMouse(uint32_t msg, CuPoint pt, uintptr_t wParam, intptr_t lParam);
    virtual bool CanHaveFocus() { return false; }
    virtual void OnFocusIn() { SetFlag(m_bHasFocus, true); }
    virtual void OnFocusOut() { SetFlag(m_bHasFocus, false); }
    virtual void OnMouseEnter() { SetFlag(m_bMouseOver, true); }
    virtual void OnMouseLeave() { SetFlag(m_bMouseOver, false); }
    virtual void OnHotkey() {}
    // Inside the bounding box (right and bottom edges outside).
    virtual bool ContainsPoint(CuPoint pt) { return m_rcBoundingBox.Contains(pt.x, pt.y); }
    virtual void SetEnabled(bool enabled) { SetFlag(m_bEnabled, enabled); }
    virtual bool GetEnabled() { return m_bEnabled; }
    virtual void SetVisible(bool visible) { SetFlag(m_bVisible, visible); }
    virtual bool GetVisible() { return m_bVisible; }
    virtual void SetTextColor(uint32_t color);
    virtual void UpdateRects();
    // Whether a colour of the control is still fading towards its state's.
    virtual bool IsAnimating() { return false; }
    // Has the dialog's view draw this control again (nothing without a dialog).
    void Invalidate();
    // Whether everything the control draws lies inside its bounding box, so a
    // change of its look or visibility redraws that box only.
    virtual bool DrawsInsideBox() const { return false; }
    // The rectangle everything the control draws lies in (dialog
    // coordinates); false when it may draw outside its bounding box.
    virtual bool GetDrawBox(CuRect& box) const
    {
        box = m_rcBoundingBox;
        return DrawsInsideBox();
    }
    // Grows whenever what the control draws changes (every setter that
    // invalidates): a kept picture of the control holds while it stays.
    uint64_t GetChangeStamp() const { return m_changeStamp; }
    // A number larger than every stamp given before.
    static uint64_t NextChangeStamp();

    // Copies element into slot index, growing the list with empty elements.
    HRESULT SetElement(uint32_t index, const CuDlgElement* element);
    CuDlgElement* GetElement(uint32_t index) const;
    size_t GetElementCount() const { return m_elements.size(); }
    void SetTextureIndex(int32_t textureIndex);
    void SetTextureRect(const CuRect& rect);
    // Element 0's current texture colour takes alpha / 255.
    void SetAlpha(uint8_t alpha);

    int32_t GetID() const { return m_ID; }
    void SetID(int32_t id) { m_ID = id; }
    uint32_t GetType() const { return m_Type; }
    uint32_t GetHotkey() const { return m_nHotkey; }
    void SetHotkey(uint32_t key) { m_nHotkey = key; }
    bool IsDefault() const { return m_bIsDefault; }
    void SetIsDefault(bool isDefault) { m_bIsDefault = isDefault; }
    int32_t GetIndex() const { return m_Index; }
    void SetIndex(int32_t index) { m_Index = index; }
    bool HasFocus() const { return m_bHasFocus; }
    bool IsMouseOver() const { return m_bMouseOver; }
    void SetLocation(int32_t x, int32_t y);
    void SetSize(int32_t width, int32_t height);
    const CuRect& GetBoundingBox() const { return m_rcBoundingBox; }
    CuDialog* GetDialog() const { return m_pDialog; }

protected:
    // Sets a flag of the control's state; invalidates when it changed.
    void SetFlag(bool& flag, bool value);
    // A change inside box only (dialog coordinates): that box is drawn again.
    void InvalidateBox(const CuRect& box);

    bool m_bVisible = true;
    bool m_bMouseOver = false;
    bool m_bHasFocus = false;
    bool m_bIsDefault = false;
    int32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    CuDialog* m_pDialog;
    int32_t m_Index = 0;
    std::vector<std::unique_ptr<CuDlgElement>> m_elements;
    int32_t m_ID = 0;
    uint32_t m_Type = CU_CONTROL_BUTTON;
    uint32_t m_nHotkey = 0;
    bool m_bEnabled = true;
    CuRect m_rcBoundingBox;
    uint64_t m_changeStamp = NextChangeStamp();
    // The box the control drew in at its last change, if it draws in one.
    CuRect m_shownBox;
    bool m_shownBoxed = false;
};

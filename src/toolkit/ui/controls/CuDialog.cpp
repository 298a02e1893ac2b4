/*
 * Runs a dialog of controls drawn through a shared resource manager: it owns the controls, routes
 * window messages to them, keeps timers and draws the result. Init comes first, since fonts,
 * textures, the window and the device are reached through the manager. Controls get copies of the
 * default elements when they are added. Input goes to the focused control before the one under the
 * mouse, and the focus is a single pointer shared by all dialogs. Changes take a new stamp and
 * invalidate the window; drawing follows the item order of CollectRenderItems, background first
 * and focused control last.
 */
#include "ui/controls/CuDialog.h"

#include "UiLog.h"
#include "platform/gfx/GfxMath.h"
#include "platform/ui/GfxFont.h"
#include "platform/ui/GfxSprite.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/CuDefaultTexture.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuDlgResourceManager.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"
#include "ui/controls/IuGUIControlsEvent.h"

#include <algorithm>

// [SECTION] set-up and resources
// [SECTION] controls and focus
// [SECTION] timers
// [SECTION] input
// [SECTION] drawing

using namespace platform::gfx;
using namespace platform::window;

// A non-owning pointer that may name a control of another dialog, so code here checks OwnsControl
// before treating it as its own. It must be cleared before the control it names is destroyed.
CuControl* CuDialog::s_pControlFocus = nullptr;

// The dialog starts as a ring of one, linked to itself in both directions.
CuDialog::CuDialog() : m_pNextDialog(this), m_pPrevDialog(this), m_lookStamp(CuControl::NextChangeStamp()) {}

// The static focus pointer outlives this dialog, so it is dropped before the controls are
// destroyed; OnFocusOut is not called on this path.
CuDialog::~CuDialog()
{
    // Nothing is drawn any more: the controls go without invalidating the view.
    if (OwnsControl(s_pControlFocus))
        s_pControlFocus = nullptr;
    m_pControlMouseOver = nullptr;
    m_Controls.clear();
    m_DefaultElements.clear();
    // A destroyed dialog must not stay in its manager's ring.
    if (m_pManager)
        m_pManager->UnregisterDialog(this);
}

// ---------------------------------------------------------------- set-up and resources
void CuDialog::Init(CuDlgResourceManager* manager, bool registerDialog)
{
    // The manager is stored first because the default texture and font set up below are added
    // through it. OnInit runs last and so finds the default elements in place.
    m_pManager = manager;
    if (manager && registerDialog)
        manager->RegisterDialog(this);
    SetDefaultTexture();
    InitDefaultElements();
    OnInit();
}

void CuDialog::SetCallback(IuGUIControlsEvent* sink, void* userContext)
{
    // A null sink turns events off, as SendEvent tests it before each call.
    m_pCallbackEvent = sink;
    m_pCallbackEventUserContext = userContext;
}

// Like the setters after it, this returns early when nothing changes: Invalidate takes a new look
// stamp, which would mark every control's item as changed for no reason.
void CuDialog::SetBackgroundColors(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight)
{
    if (m_colorTopLeft == topLeft && m_colorTopRight == topRight && m_colorBottomLeft == bottomLeft &&
        m_colorBottomRight == bottomRight)
        return;
    m_colorTopLeft = topLeft, m_colorTopRight = topRight;
    m_colorBottomLeft = bottomLeft, m_colorBottomRight = bottomRight;
    Invalidate();
}

void CuDialog::SetLocation(int32_t x, int32_t y)
{
    if (m_x == x && m_y == y)
        return;
    // Control boxes are relative to the dialog, so they stay as they are when it moves; the offset
    // is added when drawing, invalidating and hit-testing.
    m_x = x, m_y = y;
    Invalidate();
}

void CuDialog::SetSize(int32_t width, int32_t height)
{
    if (m_width == width && m_height == height)
        return;
    m_width = width, m_height = height;
    Invalidate();
}

void CuDialog::SetVisible(bool visible)
{
    if (m_bVisible == visible)
        return;
    m_bVisible = visible;
    Invalidate();
}

void CuDialog::SetBackgroundTexture(int32_t textureIndex)
{
    if (m_nBackgroundTexture == textureIndex)
        return;
    m_nBackgroundTexture = textureIndex;
    Invalidate();
}

HRESULT CuDialog::SetDefaultTexture()
{
    if (!m_pManager)
        return E_FAIL;
    // Slot 0 is kept for the default texture, which the default button elements name by index 0.
    if (m_TextureCache.empty())
        m_TextureCache.push_back(-1);
    m_TextureCache[0] = m_pManager->AddDefaultTexture();
    return m_TextureCache[0] < 0 ? E_FAIL : S_OK;
}

HRESULT CuDialog::SetFont(uint32_t index, const std::u16string& face, int32_t height, uint32_t weight, bool italic)
{
    if (!m_pManager) {
        NZ_ERROR(uilog::kDialog, " CuDlgResourceManager is NULL, call CuDialog::Init() first\n");
        return E_FAIL;
    }
    // Slots skipped over hold -1, meaning no node: setting index 2 in an empty cache leaves {-1,
    // -1, node}.
    if (m_FontCache.size() <= index)
        m_FontCache.resize(index + 1, -1);
    m_FontCache[index] = m_pManager->AddFont(face, height, weight, italic);
    Invalidate();
    return S_OK;
}

HRESULT CuDialog::SetTexture(uint32_t index, const std::u16string& fileName)
{
    if (!m_pManager)
        return E_FAIL;
    if (m_TextureCache.size() <= index)
        m_TextureCache.resize(index + 1, -1);
    // The slot is written only after the manager accepts the texture, so a failed load leaves an
    // earlier texture of that index in use.
    int32_t node = m_pManager->AddTexture(fileName);
    if (node < 0)
        return E_FAIL;
    m_TextureCache[index] = node;
    Invalidate();
    return S_OK;
}

HRESULT CuDialog::SetTexture(uint32_t index, platform::gfx::TexturePtr texture, const CuSize* size)
{
    if (!m_pManager)
        return E_FAIL;
    if (m_TextureCache.size() <= index)
        m_TextureCache.resize(index + 1, -1);
    int32_t node = m_pManager->AddTexture(std::move(texture), size);
    if (node < 0)
        return E_FAIL;
    m_TextureCache[index] = node;
    Invalidate();
    return S_OK;
}

// Elements name textures by their index in this dialog's cache, and the cache holds the manager's
// node index. The two must not be mixed up; -1 stands for an index the cache does not have.
int32_t CuDialog::GetTextureNodeIndex(uint32_t index) const
{
    return index < m_TextureCache.size() ? m_TextureCache[index] : -1;
}

int32_t CuDialog::GetFontNodeIndex(uint32_t index) const { return index < m_FontCache.size() ? m_FontCache[index] : -1; }

UITextureNode* CuDialog::GetTexture(uint32_t index) const
{
    if (!m_pManager)
        return nullptr;
    return m_pManager->GetTextureNode(GetTextureNodeIndex(index));
}

// A pair of type and element index has one record at most, since a second call overwrites the
// first. Controls already added hold their own copies and keep the old look.
HRESULT CuDialog::SetDefaultElement(uint32_t controlType, uint32_t elementIndex, const CuDlgElement* element)
{
    if (!element)
        return E_INVALIDARG;
    for (auto& r : m_DefaultElements)
        if (r->controlType == controlType && r->elementIndex == elementIndex) {
            r->element = *element;
            return S_OK;
        }
    auto record = std::make_unique<CuDefaultElementRecord>();
    record->controlType = controlType;
    record->elementIndex = elementIndex;
    record->element = *element;
    m_DefaultElements.push_back(std::move(record));
    return S_OK;
}

const CuDlgElement* CuDialog::GetDefaultElement(uint32_t controlType, uint32_t elementIndex) const
{
    for (auto& r : m_DefaultElements)
        if (r->controlType == controlType && r->elementIndex == elementIndex)
            return &r->element;
    return nullptr;
}

HRESULT CuDialog::InitDefaultElements()
{
    SetFont(0, u"Arial", 14, 400, false);
    auto setStates = [](CuBlendColor& c, std::initializer_list<uint32_t> colors) {
        // Values fill States from index 0 in the order of the state constants, so a list must hold
        // no more values than States has entries. Current is reset, and the first Blend calls then
        // fade in from there.
        size_t i = 0;
        for (uint32_t v : colors)
            c.States[i++] = v;
        c.Current = {};
    };
    CuDlgElement e;

    // Static: text only.
    e.SetFont(0);
    setStates(e.FontColor, {0xFFFFFFFF, 0xC8C8C8C8, 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    SetDefaultElement(CU_CONTROL_STATIC, 0, &e);

    // Button fill layer.
    CuRect fill{kButtonFillRect.left, kButtonFillRect.top, kButtonFillRect.right, kButtonFillRect.bottom};
    e.SetTexture(0, &fill);
    // The top byte is alpha: 0x96 is 150, so the first state's fill is drawn at about 59 percent
    // opacity.
    setStates(e.TextureColor, {0x96FFFFFF, 0xC8808080, 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xC8FFFFFF});
    e.SetFont(0);
    setStates(e.FontColor, {0xFFFFFFFF, 0xC8808080, 0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF});
    SetDefaultElement(CU_CONTROL_BUTTON, 0, &e);

    // Button top layer.
    CuRect top{kButtonTopRect.left, kButtonTopRect.top, kButtonTopRect.right, kButtonTopRect.bottom};
    // The element is reused, so the font index and font colours of the fill layer carry over to
    // this one; CuButton::Render draws the text with both layers.
    e.SetTexture(0, &top);
    // The first value is white with zero alpha, so in that state the top layer fades out and the
    // fill layer shows alone.
    setStates(e.TextureColor, {0x00FFFFFF, 0xC8808080, 0x00000000, 0x1EFFFFFF, 0xA0FFFFFF, 0x3C000000});
    SetDefaultElement(CU_CONTROL_BUTTON, 1, &e);
    return S_OK;
}

// ---------------------------------------------------------------- controls and focus
HRESULT CuDialog::InitControl(CuControl* control)
{
    if (!control)
        return E_INVALIDARG;
    // The index is the place the control is about to take in m_Controls, so this must run before
    // the control is pushed.
    control->SetIndex(static_cast<int32_t>(m_Controls.size()));
    // Records are matched by type, so a control must have its type set before it gets here, as
    // CuButton does in its constructor.
    for (auto& r : m_DefaultElements)
        if (r->controlType == control->GetType()) {
            HRESULT hr = control->SetElement(r->elementIndex, &r->element);
            if (!cuSucceeded(hr))
                return hr;
        }
    // OnInit sees the elements but not yet the id, text, position or size, which AddControl sets
    // afterwards.
    return control->OnInit();
}

HRESULT CuDialog::AddControl(std::unique_ptr<CuControl> control, int32_t id, const std::u16string* text, int32_t x,
                             int32_t y, int32_t width, int32_t height)
{
    // A null control or a failed set-up returns before anything is stored; the unique_ptr
    // parameter then destroys the control.
    HRESULT hr = InitControl(control.get());
    if (!cuSucceeded(hr))
        return hr;
    CuControl* c = control.get();
    m_Controls.push_back(std::move(control));
    c->SetID(id);
    // The cast is unchecked, so text may be passed only for a CuStatic or a class derived from it,
    // such as CuButton. AddPanel passes null.
    if (text)
        static_cast<CuStatic*>(c)->SetText(*text);
    c->SetLocation(x, y);
    c->SetSize(width, height);
    Invalidate();
    return S_OK;
}

HRESULT CuDialog::AddStatic(int32_t id, const std::u16string& text, int32_t x, int32_t y, int32_t width,
                            int32_t height, bool isDefault, CuStatic** out)
{
    auto control = std::make_unique<CuStatic>(this);
    CuStatic* c = control.get();
    // The caller's pointer is filled before AddControl, so it is already set while OnInit runs. On
    // failure the control is gone, and the pointer is put back to null.
    if (out)
        *out = c;
    HRESULT hr = AddControl(std::move(control), id, &text, x, y, width, height);
    if (!cuSucceeded(hr)) {
        if (out)
            *out = nullptr;
        return hr;
    }
    c->SetIsDefault(isDefault);
    return S_OK;
}

HRESULT CuDialog::AddButton(int32_t id, const std::u16string& text, int32_t x, int32_t y, int32_t width,
                            int32_t height, uint32_t hotkey, bool isDefault, CuButton** out)
{
    auto control = std::make_unique<CuButton>(this);
    CuButton* c = control.get();
    if (out)
        *out = c;
    HRESULT hr = AddControl(std::move(control), id, &text, x, y, width, height);
    if (!cuSucceeded(hr)) {
        if (out)
            *out = nullptr;
        return hr;
    }
    c->SetHotkey(hotkey);
    c->SetIsDefault(isDefault);
    return S_OK;
}

HRESULT CuDialog::AddPanel(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t textureIndex,
                           uint8_t alpha, CuPanel** out)
{
    auto control = std::make_unique<CuPanel>(this);
    CuPanel* c = control.get();
    if (out)
        *out = c;
    HRESULT hr = AddControl(std::move(control), id, nullptr, x, y, width, height);
    if (!cuSucceeded(hr)) {
        if (out)
            *out = nullptr;
        return hr;
    }
    // Both setters work on element 0 and do nothing when it is absent, so they have to follow
    // AddControl, which puts the default elements in.
    c->SetAlpha(alpha);
    c->SetTextureIndex(textureIndex);
    return S_OK;
}

CuControl* CuDialog::GetControl(int32_t id) const
{
    for (auto& c : m_Controls)
        if (c->GetID() == id)
            return c.get();
    return nullptr;
}

// Both id and type must match, which is what makes the downcasts in GetStatic and GetButton valid.
// A button is not found by GetStatic, although CuButton derives from CuStatic.
CuControl* CuDialog::GetControl(int32_t id, uint32_t controlType) const
{
    for (auto& c : m_Controls)
        if (c->GetID() == id && c->GetType() == controlType)
            return c.get();
    return nullptr;
}

CuStatic* CuDialog::GetStatic(int32_t id) const
{
    return static_cast<CuStatic*>(GetControl(id, CU_CONTROL_STATIC));
}

CuButton* CuDialog::GetButton(int32_t id) const
{
    return static_cast<CuButton*>(GetControl(id, CU_CONTROL_BUTTON));
}

// The point is relative to the dialog. Where controls overlap, the one added first wins, and a
// disabled or hidden control lets the point through to the next.
CuControl* CuDialog::GetControlAtPoint(CuPoint pt) const
{
    for (auto& c : m_Controls)
        if (c->ContainsPoint(pt) && c->GetEnabled() && c->GetVisible())
            return c.get();
    return nullptr;
}

bool CuDialog::OwnsControl(const CuControl* control) const { return control && control->GetDialog() == this; }

bool CuDialog::FocusIsMineAndEnabled() const
{
    return OwnsControl(s_pControlFocus) && s_pControlFocus->GetEnabled();
}

void CuDialog::RemoveControl(int32_t id)
{
    for (size_t i = 0; i < m_Controls.size(); ++i) {
        CuControl* c = m_Controls[i].get();
        if (c->GetID() != id)
            continue;
        // The focus is cleared whichever control holds it, even one of another dialog, and mouse
        // capture is released. This comes before the erase because OnFocusOut needs a living
        // control.
        ClearFocus();
        if (m_pControlMouseOver == c)
            m_pControlMouseOver = nullptr;
        m_Controls.erase(m_Controls.begin() + static_cast<std::ptrdiff_t>(i));
        Invalidate();
        // Only the first control with the id is removed; the erase also ends the use of i, since
        // later controls have moved down by one.
        return;
    }
}

// Both raw pointers into the list are dropped before the controls are destroyed. Unlike
// RemoveControl, this leaves another dialog's focus alone and does not call OnFocusOut.
void CuDialog::RemoveAllControls()
{
    if (OwnsControl(s_pControlFocus))
        s_pControlFocus = nullptr;
    m_pControlMouseOver = nullptr;
    if (!m_Controls.empty())
        Invalidate();
    m_Controls.clear();
}

void CuDialog::RequestFocus(CuControl* control)
{
    if (!control || s_pControlFocus == control || !control->CanHaveFocus())
        return;
    // The old control may belong to another dialog; it is told all the same, since only one
    // control holds the focus. During both calls s_pControlFocus still names the old one.
    if (s_pControlFocus)
        s_pControlFocus->OnFocusOut();
    control->OnFocusIn();
    s_pControlFocus = control;
}

void CuDialog::ClearFocus()
{
    if (s_pControlFocus) {
        s_pControlFocus->OnFocusOut();
        s_pControlFocus = nullptr;
    }
    // Capture is released even when nothing had the focus, so a caller that wants to keep the
    // mouse must take capture again afterwards.
    Window::releaseCapture();
}

void CuDialog::SendEvent(uint32_t event, CuControl* control)
{
    if (m_pCallbackEvent && control)
        m_pCallbackEvent->OnGUIEvent(event, control->GetID(), control, m_pCallbackEventUserContext);
}

Window* CuDialog::GetHWND() const { return m_pManager ? m_pManager->GetWindow() : nullptr; }

// ---------------------------------------------------------------- timers
uint32_t CuDialog::Now() const { return m_clock ? m_clock() : WindowSystem::tickCount(); }

void CuDialog::SetTimer(uint32_t id, uint32_t intervalMs)
{
    uint32_t now = Now();
    // An id already in the table is restarted in its own slot, active or not, before a free slot
    // is looked for; otherwise the same id could end up in two slots.
    for (DialogTimerSlot& t : m_timers)
        if (t.id == id) {
            t = {id, intervalMs, now, true};
            return;
        }
    for (DialogTimerSlot& t : m_timers)
        if (!t.active) {
            t = {id, intervalMs, now, true};
            return;
        }
    // A full table drops the timer.
}

void CuDialog::KillTimer(uint32_t id)
{
    for (DialogTimerSlot& t : m_timers)
        if (t.id == id) {
            // The slot keeps its id, so a later SetTimer with that id finds it again unless
            // another timer has taken it.
            t.active = false;
            return;
        }
}

// Returns 0 when a timer is already due and kNoTimerDue when none is active or all are skipped.
// With an interval of 100 and 30 ms passed, the wait is 70.
uint32_t CuDialog::MsUntilNextTimer(const std::function<bool(uint32_t id)>& skip) const
{
    uint32_t now = Now(), wait = kNoTimerDue;
    for (const DialogTimerSlot& t : m_timers) {
        if (!t.active || (skip && skip(t.id)))
            continue;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        uint32_t passed = now - t.lastTick;
        wait = std::min(wait, passed >= t.interval ? 0 : t.interval - passed);
    }
    return wait;
}

// A late timer fires once and missed intervals are not made up: with an interval of 100 and 350 ms
// passed, OnTimer runs once and counting restarts from now. Visibility is not tested, so timers of
// a hidden dialog run too.
void CuDialog::CheckTimers()
{
    uint32_t now = Now();
    for (DialogTimerSlot& t : m_timers) {
        if (!t.active || static_cast<uint32_t>(now - t.lastTick) < t.interval)
            continue;
        OnTimer(t.id);
        t.lastTick = now;
    }
}

// ---------------------------------------------------------------- input
bool CuDialog::MsgProc(Window*, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (!m_bVisible)
        return false;
    // The focused control sees the message first and can stop it here, whatever its kind, before
    // any of the routing below.
    if (FocusIsMineAndEnabled() && s_pControlFocus->MsgProc(msg, wParam, lParam))
        return true;

    switch (msg) {
    case MsgSize:
    case MsgMove:
        // The layout under the mouse may have changed, so the hover is looked up again at a point
        // just outside the dialog's corner; the next mouse move sets it anew.
        OnMouseMove({-1, -1});
        return false;
    case CU_MSG_ACTIVATEAPP:
        // Only the control is told; s_pControlFocus stays, so the same control gets OnFocusIn when
        // the application is activated again.
        if (FocusIsMineAndEnabled()) {
            if (wParam)
                s_pControlFocus->OnFocusIn();
            else
                s_pControlFocus->OnFocusOut();
        }
        return false;
    case MsgKeyDown:
    case MsgKeyUp:
    case CU_MSG_SYSKEYDOWN:
    case CU_MSG_SYSKEYUP:
        // The focused control has first claim on a key, so a hot key works only if that control
        // leaves it unhandled.
        if (FocusIsMineAndEnabled() && s_pControlFocus->HandleKeyboard(msg, wParam, lParam))
            return true;
        if (msg == MsgKeyDown) {
            // A hot key clicks only a control that could be clicked by hand.
            for (auto& c : m_Controls)
                if (c->GetHotkey() == wParam && c->GetEnabled() && c->GetVisible()) {
                    // The loop is left right after the call: a button's OnHotkey sends an event,
                    // and its receiver may add or remove controls, which would make the iteration
                    // invalid.
                    c->OnHotkey();
                    return true;
                }
        }
        return false;
    default:
        break;
    }

    if (msg >= CU_MSG_MOUSEFIRST && msg <= CU_MSG_MOUSELAST) {
        if (!m_bMouseInput)
            return false;
        // Window coordinates become dialog coordinates, the space control boxes are in: a click at
        // (110, 60) on a dialog at (100, 50) is (10, 10).
        CuPoint pt{pointX(lParam) - m_x, pointY(lParam) - m_y};
        // Asking the focused control first lets a pressed button see the button-up even when the
        // mouse has left its box, so it can release itself and the capture.
        if (FocusIsMineAndEnabled() && s_pControlFocus->HandleMouse(msg, pt, wParam, lParam))
            return true;
        CuControl* control = GetControlAtPoint(pt);
        if (control && control->GetEnabled()) {
            if (control->HandleMouse(msg, pt, wParam, lParam))
                return true;
        } else if (msg == MsgLButtonDown && OwnsControl(s_pControlFocus)) {
            // A press on a spot with no usable control takes the focus away, but only from a
            // control of this dialog. Capture is left as it is, unlike in ClearFocus.
            s_pControlFocus->OnFocusOut();
            s_pControlFocus = nullptr;
        }
        // Hover is updated only when no control has taken the move; the result is true only if the
        // hovered control changed.
        if (msg == MsgMouseMove)
            return OnMouseMove(pt);
        return false;
    }
    return false;
}

bool CuDialog::OnMouseMove(CuPoint pt)
{
    CuControl* control = GetControlAtPoint(pt);
    if (control == m_pControlMouseOver)
        return false;
    // The old control is told to leave while m_pControlMouseOver still names it, then the new one
    // is told to enter. Either may be null, for a move from or to empty space.
    if (m_pControlMouseOver)
        m_pControlMouseOver->OnMouseLeave();
    m_pControlMouseOver = control;
    if (control)
        control->OnMouseEnter();
    return true;
}

// ---------------------------------------------------------------- drawing
void CuDialog::Invalidate()
{
    // CollectRenderItems takes the larger of this stamp and a control's own, so one new look stamp
    // marks the background and all controls as changed.
    m_lookStamp = CuControl::NextChangeStamp();
    InvalidateView();
}

void CuDialog::InvalidateRect(const CuRect& rect)
{
    m_lookStamp = CuControl::NextChangeStamp();
    InvalidateViewRect(rect);
}

// Asks for a redraw without touching the look stamp. Controls come in here with a stamp of their
// own, so the dialog's other items do not count as changed.
void CuDialog::InvalidateView()
{
    if (Window* w = GetHWND())
        w->invalidate();
}

void CuDialog::InvalidateViewRect(const CuRect& rect)
{
    // With the dialog at (100, 50), a control box {10,10,30,20} becomes {110,60,130,70} in the
    // window.
    if (Window* w = GetHWND())
        w->invalidateRect({rect.left + m_x, rect.top + m_y, rect.right + m_x, rect.bottom + m_y});
}

void CuDialog::RequestFrame()
{
    // Does nothing when there is no window or when it is not a CuD3dView, as the cast then gives
    // null.
    if (auto* view = dynamic_cast<CuD3dView*>(GetHWND()))
        view->requestFrame();
}

bool CuDialog::IsAnimating() const
{
    // A hidden dialog counts as still, so an unfinished fade in it does not keep asking for
    // frames.
    if (!m_bVisible)
        return false;
    for (auto& c : m_Controls)
        if (c->IsAnimating())
            return true;
    return false;
}

// The manager is used unchecked here; RenderItems has tested it before the call.
void CuDialog::RenderBackgroundTexture()
{
    UITextureNode* node = m_nBackgroundTexture >= 0 ? GetTexture(static_cast<uint32_t>(m_nBackgroundTexture)) : nullptr;
    GfxSprite* sprite = m_pManager->GetSprite();
    if (!node || !node->Texture || !sprite || node->Width == 0 || node->Height == 0)
        return;
    // The whole texture is stretched over the dialog: a 200x100 texture on a 400x300 dialog gives
    // factors 2 and 3. Scaling is applied before the move, so the position itself is not scaled.
    float sx = static_cast<float>(m_width) / static_cast<float>(node->Width);
    float sy = static_cast<float>(m_height) / static_cast<float>(node->Height);
    // A batch begun elsewhere is left alone, and the background is then not drawn.
    if (!sprite->isDrawing()) {
        sprite->begin(kSpriteAlphaBlend);
        Matrix m = matrixMultiply(matrixScaling(sx, sy, 1.0f), matrixTranslation(float(m_x), float(m_y), 0.0f));
        sprite->setTransform(m);
        sprite->draw(node->Texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
        sprite->end();
    }
}

void CuDialog::RenderGradient()
{
    IGfxDevice* d = m_pManager->GetD3D9Device();
    d->setRenderState(RenderState::ZEnable, 0);
    float x0 = float(m_x), y0 = float(m_y), x1 = float(m_x + m_width), y1 = float(m_y + m_height);
    // The corners run clockwise on screen, which fits the counter-clockwise culling set in
    // RenderItems; another order would make the rectangle vanish. Positions are in window space.
    GfxVertex v[4] = {{{x0, y0, 0.5f}, m_colorTopLeft, {0, 0}},
                      {{x1, y0, 0.5f}, m_colorTopRight, {1, 0}},
                      {{x1, y1, 0.5f}, m_colorBottomRight, {1, 1}},
                      {{x0, y1, 0.5f}, m_colorBottomLeft, {0, 1}}};
    d->drawPrimitiveUP(PrimitiveType::TriangleFan, v, 4, true);
}

// Item numbers here must match those of RenderItems: 0 is the background, then the controls in the
// order added, with the focused one moved to the end so it is drawn on top. A change of order has
// to be made in both.
void CuDialog::CollectRenderItems(std::vector<CuRenderItem>& out)
{
    // The background is listed for a hidden dialog too, as RenderItems draws its texture before
    // testing m_bVisible.
    out.push_back({this, m_lookStamp, {m_x, m_y, m_x + m_width, m_y + m_height}, true});
    if (!m_bVisible)
        return;
    CuControl* focus = OwnsControl(s_pControlFocus) ? s_pControlFocus : nullptr;
    auto add = [&](CuControl* c) {
        // A control stamped 7 in a dialog whose look changed at 12 gets 12, so a dialog-wide
        // change reaches each control's item.
        CuRenderItem item{c, std::max(c->GetChangeStamp(), m_lookStamp), {}, false};
        // A fading colour changes the picture each frame.
        if (c->IsAnimating())
            item.stamp = CuControl::NextChangeStamp();
        item.boxed = c->GetDrawBox(item.box);
        item.box.Offset(m_x, m_y);
        out.push_back(item);
    };
    for (auto& c : m_Controls)
        if (c.get() != focus)
            add(c.get());
    if (focus)
        add(focus);
}

HRESULT CuDialog::OnRender(float elapsedSeconds)
{
    // The range covers the background and all controls, hence the + 1, and no cull box is given.
    return RenderItems(elapsedSeconds, 0, m_Controls.size() + 1, nullptr);
}

// Draws items from up to but not including to, numbered as in CollectRenderItems. With a cull box
// in window coordinates, boxed items that do not touch it are left out; null draws the whole
// range.
HRESULT CuDialog::RenderItems(float elapsedSeconds, size_t from, size_t to, const CuRect* cull)
{
    if (!m_pManager || !m_pManager->GetD3D9Device())
        return S_OK;
    IGfxDevice* d = m_pManager->GetD3D9Device();
    IGfxStateBlock* block = m_pManager->GetStateBlock();
    if (!block)
        NZ_ERROR(uilog::kDialog, "Manager Hasn't init or reset\n");

    auto touches = [cull](const CuRect& box) {
        // Edges are exclusive: boxes that merely share a border do not count as touching.
        return !cull || (box.left < cull->right && cull->left < box.right && box.top < cull->bottom
                         && cull->top < box.bottom);
    };
    const bool background = from == 0 && to > 0 && touches({m_x, m_y, m_x + m_width, m_y + m_height});
    if (background)
        RenderBackgroundTexture();
    // Controls start at item 1, so the range 0 to 1 holds the background alone: 1 > max(0, 1) is
    // false.
    const bool anyControl = to > std::max<size_t>(from, 1) && !m_Controls.empty();
    if (!m_bVisible || (!anyControl && !background))
        return S_OK;
    // Everything changed below is put back from the block at the end.
    if (block)
        block->capture();
    d->setRenderState(RenderState::AlphaBlendEnable, 1);
    d->setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    d->setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    d->setRenderState(RenderState::AlphaTestEnable, 0);
    d->setRenderState(RenderState::SeparateAlphaBlendEnable, 0);
    d->setRenderState(RenderState::FogEnable, 0);
    d->setRenderState(RenderState::ZWriteEnable, 0);
    d->setRenderState(RenderState::FillMode, kFillSolid);
    d->setRenderState(RenderState::CullMode, kCullCcw);
    d->setRenderState(RenderState::Lighting, 0);
    // For the gradient, stage 0 passes on the vertex colour and ignores any texture; stage 1 is
    // off, so nothing is blended in after it.
    d->setTextureStageState(0, TextureStageState::ColorOp, kTopSelectArg2);
    d->setTextureStageState(0, TextureStageState::ColorArg2, kTaDiffuse);
    d->setTextureStageState(0, TextureStageState::AlphaOp, kTopSelectArg1);
    d->setTextureStageState(0, TextureStageState::AlphaArg1, kTaDiffuse);
    d->setTextureStageState(1, TextureStageState::ColorOp, kTopDisable);
    d->setTextureStageState(1, TextureStageState::AlphaOp, kTopDisable);

    // A gradient whose four corners are fully transparent changes no pixel:
    // it is not drawn (over a background texture it was a whole extra layer).
    bool anyAlpha = (m_colorTopLeft | m_colorTopRight | m_colorBottomLeft | m_colorBottomRight) >> 24;
    if (anyAlpha && background)
        RenderGradient();

    // From here on stage 0 multiplies texture and vertex colour, which is what the controls need;
    // set earlier, it would also tint the gradient with a texture.
    d->setTextureStageState(0, TextureStageState::ColorOp, kTopModulate);
    d->setTextureStageState(0, TextureStageState::ColorArg1, kTaTexture);
    d->setTextureStageState(0, TextureStageState::ColorArg2, kTaDiffuse);
    d->setTextureStageState(0, TextureStageState::AlphaOp, kTopModulate);
    d->setTextureStageState(0, TextureStageState::AlphaArg1, kTaTexture);
    d->setTextureStageState(0, TextureStageState::AlphaArg2, kTaDiffuse);
    d->setSamplerState(0, SamplerState::MinFilter, kFilterLinear);
    UITextureNode* node0 = GetTexture(0);
    d->setTexture(0, node0 ? node0->Texture : nullptr);

    GfxSprite* sprite = m_pManager->GetSprite();
    // One batch spans all controls. DrawSprite and DrawText see isDrawing and so neither begin nor
    // end one of their own.
    if (sprite)
        sprite->begin(kSpriteAlphaBlend);
    CuControl* focus = OwnsControl(s_pControlFocus) ? s_pControlFocus : nullptr;
    size_t index = 1; // item 0 is the background
    auto render = [&](CuControl* c) {
        // The number advances before any test, so skipped controls count too and the others keep
        // their item numbers.
        const size_t i = index++;
        if (i < from || i >= to)
            return;
        CuRect box;
        // A control without a draw box may draw anywhere, so it is never culled. A culled one
        // misses Render, and with it that frame's step of its fade.
        if (cull && c->GetDrawBox(box)) {
            box.Offset(m_x, m_y);
            if (!touches(box))
                return;
        }
        c->Render(elapsedSeconds);
    };
    for (auto& c : m_Controls)
        if (c.get() != focus)
            render(c.get());
    if (focus)
        render(focus);
    if (sprite)
        sprite->end();
    if (block)
        block->apply();
    // A fade under way is drawn on, one step per frame, until it ends.
    if (IsAnimating())
        RequestFrame();
    return S_OK;
}

HRESULT CuDialog::DrawSprite(CuDlgElement* element, const CuRect* destination)
{
    if (!element || !destination)
        return E_INVALIDARG;
    // Only an alpha of exactly 0 ends here; a nearly faded colour is still drawn. The test
    // precedes the index checks, so an invisible element returns S_OK even without a texture.
    if (element->TextureColor.Current.a == 0.0f)
        return S_OK;
    CuRect dest = *destination;
    dest.Offset(m_x, m_y);
    if (element->TextureIndex < 0 || static_cast<size_t>(element->TextureIndex) >= m_TextureCache.size())
        return E_FAIL;
    UITextureNode* node = m_pManager ? m_pManager->GetTextureNode(m_TextureCache[element->TextureIndex]) : nullptr;
    GfxSprite* sprite = m_pManager ? m_pManager->GetSprite() : nullptr;
    if (!node || !sprite)
        return E_FAIL;
    // An empty piece of texture, or an empty destination, draws nothing.
    const CuRect& src = element->TextureRect;
    if (src.Width() <= 0 || src.Height() <= 0 || dest.Width() <= 0 || dest.Height() <= 0 || !node->Texture)
        return S_OK;
    // The texture piece is stretched to the destination: 50x20 texels on a 100x40 box give factors
    // of 2 and 2. The size test above keeps these divisions from meeting a zero.
    float sx = static_cast<float>(dest.Width()) / static_cast<float>(src.Width());
    float sy = static_cast<float>(dest.Height()) / static_cast<float>(src.Height());
    sprite->setTransform(matrixScaling(sx, sy, 1.0f));
    Rect r{src.left, src.top, src.right, src.bottom};
    // The transform scales the position as well, so it is divided first: a left edge of 100 with
    // sx = 2 is passed as 50 and lands on 100 again.
    Vec3 pos{static_cast<float>(dest.left) / sx, static_cast<float>(dest.top) / sy, 0.0f};
    // Outside RenderItems no batch may be open; then one is begun for this draw alone and ended
    // below.
    bool own = !sprite->isDrawing();
    if (own)
        sprite->begin(kSpriteAlphaBlend);
    GfxResult result = sprite->draw(node->Texture, &r, nullptr, &pos, element->TextureColor.CurrentArgb());
    if (own)
        sprite->end();
    return result;
}

HRESULT CuDialog::DrawText(const char16_t* text, CuDlgElement* element, const CuRect* destination, bool shadow,
                           int32_t count)
{
    if (!element || !destination)
        return E_INVALIDARG;
    if (element->FontColor.Current.a == 0.0f)
        return S_OK;
    CuRect dest = *destination;
    dest.Offset(m_x, m_y);
    GfxSprite* sprite = m_pManager ? m_pManager->GetSprite() : nullptr;
    UIFontNode* node = m_pManager ? m_pManager->GetFontNode(GetFontNodeIndex(element->FontIndex)) : nullptr;
    // An element whose font index names no font has nothing to draw with.
    if (!node || !node->Font)
        return E_FAIL;
    bool own = sprite && !sprite->isDrawing();
    if (own)
        sprite->begin(kSpriteAlphaBlend);
    // DrawSprite leaves its scale on the shared sprite, so the transform is reset here; without
    // that the text would be stretched and shifted.
    if (sprite)
        sprite->setTransform(Matrix{});
    HRESULT result = S_OK;
    if (shadow) {
        // The shadow is the same text one pixel right and down, in black with the text's own
        // alpha: 0.5 gives 127, or 0x7F000000. It is drawn first so the text lies over it.
        Rect r{dest.left + 1, dest.top + 1, dest.right + 1, dest.bottom + 1};
        uint32_t alpha = static_cast<uint32_t>(element->FontColor.Current.a * 255.0f);
        // A result of zero counts as failure only if there was text to draw, since empty text may
        // well have no height. After a failure the main text is left out, but the batch is still
        // closed.
        if (!node->Font->drawText(sprite, text, count, &r, element->TextFormat, alpha << 24) && text && *text)
            result = E_FAIL;
    }
    if (cuSucceeded(result)) {
        Rect r{dest.left, dest.top, dest.right, dest.bottom};
        node->Font->drawText(sprite, text, count, &r, element->TextFormat, element->FontColor.CurrentArgb());
    }
    if (own)
        sprite->end();
    return result;
}

#pragma once
// A dialog of the toolkit: a rectangle of a device view that owns controls,
// draws them every frame through its view's resource manager, routes the
// view's window messages to them, keeps the process's one keyboard focus and
// reports control events to its sink. It also keeps 50 timers that the view's
// frame handler drives with CheckTimers().
//
// Order of use: construct; Init(manager) once the view's manager exists;
// SetCallback, fonts, textures and controls; then every frame CheckTimers()
// and OnRender() between the device's beginScene and endScene; every window
// message of the view goes to MsgProc (true: handled).
//
// Drawing on demand: the view draws the dialog only when it changed. Every
// setter of the dialog and of its controls that changes what they show calls
// Invalidate() (a setter given the value already there does nothing), and
// OnRender asks the view for another frame while a control's colours still
// fade. Code that draws more inside a dialog (a game's cards, marks, clocks)
// calls Invalidate() whenever what it draws changes, and RequestFrame() for
// each step of an animation of its own. A timer whose handler changes
// nothing draws nothing.
//
// UI thread. OnRender runs inside the view's device lock; it saves the device
// states it changes and puts them back.

#include "platform/gfx/IGfxDevice.h"
#include "ui/controls/CuDlgElement.h"
#include "ui/controls/CuTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CuButton;
class CuControl;
class CuDlgResourceManager;
class CuPanel;
class CuStatic;
class IuGUIControlsEvent;
struct UITextureNode;

namespace platform::window {
class Window;
}

struct DialogTimerSlot {
    uint32_t id = 0;
    uint32_t interval = 0;
    uint32_t lastTick = 0;
    bool active = false;
};

// One draw of a dialog, as a kept layer sees it: what draws (the dialog's
// background, or a control), the change stamp its picture was drawn at, and
// the rectangle it draws in (view coordinates; boxed false: anywhere).
struct CuRenderItem {
    const void* key = nullptr;
    uint64_t stamp = 0;
    CuRect box;
    bool boxed = false;
    bool operator==(const CuRenderItem&) const = default;
};

struct CuDefaultElementRecord {
    uint32_t controlType = 0;
    uint32_t elementIndex = 0;
    CuDlgElement element;
};

class CuDialog {
public:
    static constexpr size_t kTimerCount = 50;

    CuDialog();
    virtual ~CuDialog();
    CuDialog(const CuDialog&) = delete;
    CuDialog& operator=(const CuDialog&) = delete;

    virtual bool MsgProc(platform::window::Window* window, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    virtual bool OnInit() { return true; }
    virtual void OnResize(int32_t width, int32_t height) { (void)width, (void)height; }
    virtual void OnTimer(uint32_t timerId) { (void)timerId; }

    // Set-up.
    void Init(CuDlgResourceManager* manager, bool registerDialog = true);
    void SetCallback(IuGUIControlsEvent* sink, void* userContext = nullptr);
    void SetBackgroundColors(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight);
    void SetBackgroundColors(uint32_t all) { SetBackgroundColors(all, all, all, all); }
    HRESULT SetFont(uint32_t index, const std::u16string& face, int32_t height, uint32_t weight, bool italic = false);
    HRESULT SetTexture(uint32_t index, const std::u16string& fileName);
    HRESULT SetTexture(uint32_t index, platform::gfx::TexturePtr texture, const CuSize* size);
    UITextureNode* GetTexture(uint32_t index) const;
    HRESULT SetDefaultElement(uint32_t controlType, uint32_t elementIndex, const CuDlgElement* element);
    const CuDlgElement* GetDefaultElement(uint32_t controlType, uint32_t elementIndex) const;
    // The window of the manager's device, or null.
    platform::window::Window* GetHWND() const;
    CuDlgResourceManager* GetManager() const { return m_pManager; }
    // Font node index of dialog font index, -1 when unset.
    int32_t GetFontNodeIndex(uint32_t index) const;
    int32_t GetTextureNodeIndex(uint32_t index) const;

    // Controls. Each add stores the new control (or null) into out first.
    HRESULT AddStatic(int32_t id, const std::u16string& text, int32_t x, int32_t y, int32_t width, int32_t height,
                      bool isDefault = false, CuStatic** out = nullptr);
    HRESULT AddButton(int32_t id, const std::u16string& text, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t hotkey = 0, bool isDefault = false, CuButton** out = nullptr);
    HRESULT AddPanel(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t textureIndex,
                     uint8_t alpha = 255, CuPanel** out = nullptr);
    CuControl* GetControl(int32_t id) const;
    CuControl* GetControl(int32_t id, uint32_t controlType) const;
    CuStatic* GetStatic(int32_t id) const;
    CuButton* GetButton(int32_t id) const;
    CuControl* GetControlAtPoint(CuPoint pt) const;
    void RemoveControl(int32_t id);
    void RemoveAllControls();
    size_t GetControlCount() const { return m_Controls.size(); }
    void RequestFocus(CuControl* control);
    static void ClearFocus();
    static CuControl* GetFocusControl() { return s_pControlFocus; }
    CuControl* GetMouseOverControl() const { return m_pControlMouseOver; }
    void SendEvent(uint32_t event, CuControl* control);

    // Timers.
    void SetTimer(uint32_t id, uint32_t intervalMs);
    void KillTimer(uint32_t id);
    void CheckTimers();
    const DialogTimerSlot& GetTimerSlot(size_t i) const { return m_timers[i]; }
    // Milliseconds until the first active timer falls due (0: one is due
    // now), leaving out the timers skip names; kNoTimerDue when none runs.
    static constexpr uint32_t kNoTimerDue = 0xFFFFFFFF;
    uint32_t MsUntilNextTimer(const std::function<bool(uint32_t id)>& skip = {}) const;
    // The millisecond clock of the timers (the window system's by default).
    void SetClock(std::function<uint32_t()> clock) { m_clock = std::move(clock); }

    // Drawing and input.
    // Has the view draw again at once (by its next paint); nothing before Init
    // or without a device. What changed is not known: every draw of the
    // dialog counts as changed.
    void Invalidate();
    // The same for a change inside rect (the dialog's coordinates) only.
    void InvalidateRect(const CuRect& rect);
    // For the dialog's controls, which keep their own change stamps: the
    // view draws again (all of it, or rect only), the dialog's other draws
    // unchanged.
    void InvalidateView();
    void InvalidateViewRect(const CuRect& rect);
    // The draws of OnRender in order: the background (and gradient) first,
    // then each control (the focused one last), for a kept layer; and the
    // draws [from, to) of that list, leaving out boxed ones that miss cull
    // (view coordinates; null: none left out).
    void CollectRenderItems(std::vector<CuRenderItem>& out);
    HRESULT RenderItems(float elapsedSeconds, size_t from, size_t to, const CuRect* cull);
    // Has the view draw once more at its next frame (one animation step).
    void RequestFrame();
    // Whether a visible control's colours are still fading.
    bool IsAnimating() const;
    HRESULT OnRender(float elapsedSeconds);
    bool OnMouseMove(CuPoint pt);
    HRESULT DrawSprite(CuDlgElement* element, const CuRect* destination);
    HRESULT DrawText(const char16_t* text, CuDlgElement* element, const CuRect* destination, bool shadow = false,
                     int32_t count = -1);

    // Geometry and look.
    void SetLocation(int32_t x, int32_t y);
    void SetSize(int32_t width, int32_t height);
    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    void SetVisible(bool visible);
    bool GetVisible() const { return m_bVisible; }
    void EnableMouseInput(bool on) { m_bMouseInput = on; }
    void SetBackgroundTexture(int32_t textureIndex);

    CuDialog* GetNextDialog() const { return m_pNextDialog; }
    CuDialog* GetPrevDialog() const { return m_pPrevDialog; }

protected:
    bool m_bMouseInput = true;
    int32_t m_nBackgroundTexture = -1;
    CuControl* m_pControlMouseOver = nullptr;
    bool m_bVisible = true;
    int32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    uint32_t m_colorTopLeft = 0, m_colorTopRight = 0, m_colorBottomLeft = 0, m_colorBottomRight = 0;

private:
    friend class CuDlgResourceManager;

    HRESULT SetDefaultTexture();
    HRESULT InitDefaultElements();
    HRESULT InitControl(CuControl* control);
    HRESULT AddControl(std::unique_ptr<CuControl> control, int32_t id, const std::u16string* text, int32_t x, int32_t y,
                       int32_t width, int32_t height);
    bool OwnsControl(const CuControl* control) const;
    bool FocusIsMineAndEnabled() const;
    uint32_t Now() const;
    void RenderBackgroundTexture();
    void RenderGradient();

    CuDlgResourceManager* m_pManager = nullptr;
    IuGUIControlsEvent* m_pCallbackEvent = nullptr;
    void* m_pCallbackEventUserContext = nullptr;
    DialogTimerSlot m_timers[kTimerCount];
    std::vector<int32_t> m_TextureCache;
    std::vector<int32_t> m_FontCache;
    std::vector<std::unique_ptr<CuControl>> m_Controls;
    std::vector<std::unique_ptr<CuDefaultElementRecord>> m_DefaultElements;
    CuDialog* m_pNextDialog;
    CuDialog* m_pPrevDialog;
    std::function<uint32_t()> m_clock;
    // The change stamp of the dialog's own look (background, place, fonts,
    // textures) and of changes made without naming a control.
    uint64_t m_lookStamp = 0;

    static CuControl* s_pControlFocus;
};

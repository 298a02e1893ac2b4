#pragma once
// The base of every dialog a card client draws in its view: the table dialog
// and the overlays it owns. Dialogs form a tree under the table dialog; one
// dialog of the tree at a time is modal and alone receives input. The tree is
// initialised and drawn from its root.
//
// UI thread only.

#include "ui/controls/CuDialog.h"
#include "ui/controls/CuKeptLayer.h"
#include "ui/controls/IuGUIControlsEvent.h"

#include <vector>

namespace platform::window {
class Window;
}

namespace cardgame {

class CBaseView;

class CUiDialog : public CuDialog, public IuGUIControlsEvent {
public:
    CUiDialog() = default;

    // Only the modal dialog handles the message; never reports it handled.
    bool MsgProc(platform::window::Window* window, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // Forwarded to the modal children.
    void OnResize(int32_t width, int32_t height) override;
    virtual void OnClick(int32_t x, int32_t y) { (void)x, (void)y; }
    virtual void OnRightClick(int32_t x, int32_t y) { (void)x, (void)y; }
    virtual void OnDrag(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { (void)x1, (void)y1, (void)x2, (void)y2; }
    // Draws the tree; a game of the later build overrides it to draw over it.
    virtual void renderHook() { renderTree(); }
    // When modal, hands input back to the parent; always hides the dialog.
    virtual void closeModal();

    void OnGUIEvent(uint32_t, int32_t, CuControl*, void*) override {}

    void setParentDialog(CUiDialog* parent);
    void attach(CBaseView* view, platform::window::Window* frame);
    void initTree(CuDlgResourceManager* manager);
    // This dialog, then its direct children (one level), over the tree's
    // kept layer (the draws that did not change lately, kept by the device).
    void renderTree();
    const CuKeptLayer& keptLayer() const { return m_layer; }
    void showModal();
    void clearModalTree();
    // The modal dialog of this dialog's subtree, or null.
    CUiDialog* modalDialog();

    bool isModal() const { return m_modal != 0; }
    void setModal(bool on) { m_modal = on ? 1 : 0; }
    CBaseView* view() const { return m_view; }
    platform::window::Window* frame() const { return m_frame; }
    CUiDialog* parentDialog() const { return m_parent; }
    const std::vector<CUiDialog*>& children() const { return m_children; }

protected:
    CUiDialog* root();

    CBaseView* m_view = nullptr;
    platform::window::Window* m_frame = nullptr;
    uint8_t m_modal = 0;
    CUiDialog* m_parent = nullptr;
    std::vector<CUiDialog*> m_children;
    CuKeptLayer m_layer;
};

}

/*
 * Routes messages, size changes and drawing through a tree of dialogs linked by m_parent and
 * m_children. The modal mark decides where a message stops: showModal() takes it from the whole
 * tree, and closeModal() hands it up to the parent. View and frame pointers are copied down one
 * level at a time, by setParentDialog() when a child joins and by attach() for the direct
 * children.
 */
#include "cardgame/client/CUiDialog.h"

#include "cardgame/client/CBaseView.h"
#include "ui/controls/CuDlgResourceManager.h"

namespace cardgame {

bool CUiDialog::MsgProc(platform::window::Window* window, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (m_modal) {
        CuDialog::MsgProc(window, msg, wParam, lParam);
        // A paint draws the view itself; a tick here would draw it twice.
        if (m_view && msg != platform::window::MsgPaint)
            m_view->tickShown();
        return false;
    }
    // A dialog that is not modal only passes the message down, so it reaches a modal dialog at any
    // depth below.
    for (CUiDialog* child : m_children)
        child->MsgProc(window, msg, wParam, lParam);
    return false;
}

void CUiDialog::OnResize(int32_t width, int32_t height)
{
    // A child skipped here gets its size later, when showModal() calls its OnResize().
    for (CUiDialog* child : m_children)
        if (child->m_modal)
            child->OnResize(width, height);
}

void CUiDialog::closeModal()
{
    if (m_modal) {
        m_modal = 0;
        if (m_parent)
            m_parent->m_modal = 1;
    }
    SetVisible(false);
}

void CUiDialog::setParentDialog(CUiDialog* parent)
{
    m_parent = parent;
    if (!parent)
        return;
    m_view = parent->m_view;
    m_frame = parent->m_frame;
    parent->m_children.push_back(this);
}

void CUiDialog::attach(CBaseView* view, platform::window::Window* frame)
{
    m_view = view;
    m_frame = frame;
    for (CUiDialog* child : m_children) {
        child->m_view = view;
        child->m_frame = frame;
    }
}

void CUiDialog::initTree(CuDlgResourceManager* manager)
{
    Init(manager, true);
    for (CUiDialog* child : m_children)
        child->initTree(manager);
}

void CUiDialog::renderTree()
{
    std::vector<CuDialog*> tree{this};
    tree.insert(tree.end(), m_children.begin(), m_children.end());
    CuDlgResourceManager* manager = GetManager();
    // A view that leaves the clear to the tree has it cleared where the layer does not cover.
    const platform::gfx::Color clear = m_view ? m_view->getClearColor() : 0;
    const bool clears = m_view && m_view->frameClearFlags() == 0;
    if (m_layer.Render(manager ? manager->GetD3D9Device() : nullptr, tree, 1.0f, clears ? &clear : nullptr) && m_view
        && m_view->mainDialog()) {
        // A whole frame soon, to keep the layer again.
        RequestFrame();
        m_view->mainDialog()->markChanged();
    }
}

CUiDialog* CUiDialog::root()
{
    CUiDialog* d = this;
    while (d->m_parent)
        d = d->m_parent;
    return d;
}

void CUiDialog::clearModalTree()
{
    m_modal = 0;
    for (CUiDialog* child : m_children)
        child->clearModalTree();
}

CUiDialog* CUiDialog::modalDialog()
{
    if (m_modal)
        return this;
    for (CUiDialog* child : m_children)
        if (CUiDialog* d = child->modalDialog())
            return d;
    return nullptr;
}

void CUiDialog::showModal()
{
    // Wiped from the root before the mark is set; the other way round, the new mark would be
    // cleared as well.
    root()->clearModalTree();
    m_modal = 1;
    SetVisible(true);
    // Centred in the parent: a dialog 300 wide in a parent 800 wide goes to x = (800 - 300) / 2 =
    // 250. Without a parent both offsets come out as 0.
    int32_t pw = m_parent ? m_parent->GetWidth() : GetWidth();
    int32_t ph = m_parent ? m_parent->GetHeight() : GetHeight();
    SetLocation((pw - GetWidth()) / 2, (ph - GetHeight()) / 2);
    OnResize(pw, ph);
}

}
